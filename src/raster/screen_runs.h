#pragma once
// Many horizontal screen runs in one go: the inner loop of the span fills, which draw one
// short run on each of a shape's rows. Each run is DrawScreenRun's, with its pixels and its
// bank write; only the RasterOp is decided once for all of them, and nothing is called per run.
#include <cstdint>

#include "adapter/frame_buffer.h"
#include "raster/raster_ops.h"
#include "state/driver_state.h"

namespace gm720 {

// Screen coordinates read unsigned: a negative one is as far off the screen as a large one.
struct ScreenRun {
  uint16_t x1, x2, y;
};

template <class Op, class Next>
[[gnu::always_inline]] inline void DrawScreenRunsWith(Next& next, uint8_t pattern) {
  for (ScreenRun run; next(run);) {
    // x1 <= x2 < 720 puts x1 on the screen too.
    const uint16_t x1 = run.x1, x2 = run.x2, y = run.y;
    if (x1 > x2 || x2 >= kScreenWidth || y >= kScreenHeight) continue;
    // RunAlongRow's bytes: the first and the last by their edge masks, those between whole.
    const uint16_t first = PixelAddress(x1, y);
    const uint16_t between = static_cast<uint16_t>((x2 >> 2) - (x1 >> 2));
    const uint8_t left = static_cast<uint8_t>(LeftEdgeMask[x1 & 3] & pattern);
    const uint8_t right = static_cast<uint8_t>(RightEdgeMask[x2 & 3] & pattern);
    if (between == 0) {
      raster::Combine<Op>(first, static_cast<uint8_t>(left & right));
      continue;
    }
    raster::Combine<Op>(first, left);
    if (between > 1)
      raster::CombineRun<Op>(static_cast<uint16_t>(first + 1), static_cast<uint16_t>(between - 1), pattern);
    raster::Combine<Op>(static_cast<uint16_t>(first + between), right);
  }
}

// Draws every run next(run) hands out until it returns false. A run off the screen or
// backwards is refused, as DrawScreenRun refuses it.
template <class Next>
[[gnu::always_inline]] inline void DrawScreenRuns(Next&& next) {
  if (state.rasterOp == RasterOp::Xor) DrawScreenRunsWith<XorCombine>(next, state.drawPattern);
  else DrawScreenRunsWith<OrCombine>(next, state.drawPattern);
}

}  // namespace gm720
