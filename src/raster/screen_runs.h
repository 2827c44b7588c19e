#pragma once
// Many horizontal screen runs in one go: the inner loop of the span fills, which draw one
// short run on each of a shape's rows. Each run is DrawScreenRun's, with its pixels and its
// bank write; only the RasterOp is decided once for all of them, and nothing is called per run.
#include <cstdint>
#include <type_traits>

#include "adapter/frame_buffer.h"
#include "raster/raster_ops.h"
#include "state/driver_state.h"

namespace gm720 {

// Draws runs the caller has already cut to the screen: x1 <= x2 < 720 and y < 400, so that
// nothing is checked for each of them.
template <class Op>
class ScreenRuns {
 public:
  // The four masks of each table ANDed with the pattern at once, as one doubleword.
  explicit ScreenRuns(uint8_t pattern) : pattern_(pattern) {
    const uint32_t pattern4 = pattern * 0x01010101u;
    uint32_t masks;
    __builtin_memcpy(&masks, LeftEdgeMask, 4);
    masks &= pattern4;
    __builtin_memcpy(left_, &masks, 4);
    __builtin_memcpy(&masks, RightEdgeMask, 4);
    masks &= pattern4;
    __builtin_memcpy(right_, &masks, 4);
  }

  // RunAlongRow's bytes: the first and the last by their edge masks, those between whole.
  [[gnu::always_inline]] void Draw(uint16_t x1, uint16_t x2, uint16_t y) const {
    const uint16_t first = PixelAddress(x1, y);
    const uint16_t last = static_cast<uint16_t>((x2 >> 2) - (x1 >> 2));
    if constexpr (std::is_same_v<Op, XorCombine>)
      platform::VideoXorRow(first, last, left_[x1 & 3], right_[x2 & 3], pattern_);
    else platform::VideoOrRow(first, last, left_[x1 & 3], right_[x2 & 3], pattern_);
  }

 private:
  uint8_t pattern_;
  // The edge masks with the pattern applied, once for all the runs.
  uint8_t left_[4], right_[4];
};

// Runs body(runs) with the ScreenRuns of the current RasterOp and colour.
template <class Body>
[[gnu::always_inline]] inline void WithScreenRuns(Body&& body) {
  if (state.rasterOp == RasterOp::Xor) body(ScreenRuns<XorCombine>(state.drawPattern));
  else body(ScreenRuns<OrCombine>(state.drawPattern));
}

}  // namespace gm720
