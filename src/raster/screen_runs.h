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
  explicit ScreenRuns(uint8_t pattern) {
    const uint32_t pattern4 = pattern * 0x01010101u;
    uint32_t masks;
    __builtin_memcpy(&masks, LeftEdgeMask, 4);
    masks &= pattern4;
    __builtin_memcpy(masks_.left, &masks, 4);
    __builtin_memcpy(&masks, RightEdgeMask, 4);
    masks &= pattern4;
    __builtin_memcpy(masks_.right, &masks, 4);
    masks_.pattern = static_cast<uint16_t>(pattern4);
  }

  // RunAlongRow's bytes: the first and the last by their edge masks, those between whole.
  [[gnu::always_inline]] void Draw(uint16_t x1, uint16_t x2, uint16_t y) const {
    const uint16_t rowStart = PixelAddress(0, y);
    if constexpr (std::is_same_v<Op, XorCombine>) platform::VideoXorSpan(rowStart, x1, x2, masks_);
    else platform::VideoOrSpan(rowStart, x1, x2, masks_);
  }

 private:
  // The edge masks with the pattern applied, once for all the runs.
  platform::RunMasks masks_;
};

// Runs body(runs) with the ScreenRuns of the current RasterOp and colour.
template <class Body>
[[gnu::always_inline]] inline void WithScreenRuns(Body&& body) {
  if (state.rasterOp == RasterOp::Xor) body(ScreenRuns<XorCombine>(state.drawPattern));
  else body(ScreenRuns<OrCombine>(state.drawPattern));
}

}  // namespace gm720
