#include "world/wide_lines.h"

#include "adapter/frame_buffer.h"
#include "platform/platform.h"
#include "raster/pixel_line.h"
#include "state/driver_state.h"
#include "state/word_math.h"
#include "world/clipped_lines.h"

namespace gm720 {

namespace {

struct WideOffset {
  int16_t x, y;
};

// The two companion lines of a sloped wide line: first line's start and end offsets, then
// the second line's. Start offsets go on the line's start, end offsets on its end.
struct WideLineGroup {
  WideOffset start1, end1, start2, end2;
};

constexpr WideLineGroup WideLineOffsets[8] = {
    {{0, -1}, {0, -1}, {0, 1}, {0, 1}},  // 0 flat, zoom 1
    {{-1, 0}, {-1, 0}, {1, 0}, {1, 0}},  // 1 steep
    {{-1, 0}, {0, -1}, {0, 1}, {1, 0}},  // 2 45 degrees, dx and dy of opposite signs
    {{0, -1}, {1, 0}, {-1, 0}, {0, 1}},  // 3 45 degrees, the same sign
    {{0, -2}, {0, -2}, {0, 2}, {0, 2}},  // 4 flat, zoom 2
    {{-2, 0}, {-2, 0}, {2, 0}, {2, 0}},  // 5 steep
    {{-2, 0}, {0, -2}, {0, 2}, {2, 0}},  // 6 45 degrees, opposite signs
    {{0, -2}, {2, 0}, {-2, 0}, {0, 2}},  // 7 45 degrees, the same sign
};

int WideLineClass(int16_t dx, int16_t dy) {
  const int32_t adx = Abs32(dx), ady = Abs32(dy);
  if (adx > ady) return 0;
  if (adx < ady) return 1;
  return (dx < 0) != (dy < 0) ? 2 : 3;
}

void DrawOffsetLine(int16_t x, int16_t y, int16_t dx, int16_t dy, WideOffset s, WideOffset e) {
  DrawLine(Add16(x, s.x), Add16(y, s.y), Add16(Add16(x, dx), e.x), Add16(Add16(y, dy), e.y));
}

// Indexes first..last of an axis's dots that land on screen positions 0..limit, for dots at
// start + i * step (step at least 1), i below dots. Empty when first > last.
struct DotRange {
  int32_t first, last;
};

DotRange VisibleDots(int32_t start, uint16_t step, uint32_t dots, int32_t limit) {
  if (start > limit) return DotRange{1, 0};
  const int32_t first = start < 0 ? (-start + step - 1) / step : 0;
  int32_t last = (limit - start) / step;
  if (last > static_cast<int32_t>(dots) - 1) last = static_cast<int32_t>(dots) - 1;
  return DotRange{first, last};
}

}  // namespace

void DrawWideLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  MoveTo(x1, y1);
  DrawWideLineRel(Sub16(x2, x1), Sub16(y2, y1));
}

void DrawWideLineRel(int16_t dx, int16_t dy) {
  const uint16_t z = state.zoom;
  // Past zoom 2 a pixel's neighbours are no longer whole world units apart: a plain line.
  if (z > 2) {
    DrawLineRel(dx, dy);
    return;
  }
  const int16_t x = state.posX, y = state.posY;
  const int16_t step = static_cast<int16_t>(z);
  if (dx == 0) {
    MoveTo(Sub16(x, step), y);
    DrawLineRel(0, dy);
    MoveTo(Add16(x, step), Add16(y, dy));
    DrawLineRel(0, Sub16(0, dy));
    MoveTo(x, y);
    DrawLineRel(0, dy);
    return;
  }
  if (dy == 0) {
    MoveTo(x, Sub16(y, step));
    DrawLineRel(dx, 0);
    MoveTo(Add16(x, dx), Add16(y, step));
    DrawLineRel(Sub16(0, dx), 0);
    MoveTo(x, y);
    DrawLineRel(dx, 0);
    return;
  }
  const WideLineGroup& g = WideLineOffsets[WideLineClass(dx, dy) + (z == 1 ? 0 : 4)];
  DrawOffsetLine(x, y, dx, dy, g.start1, g.end1);
  DrawOffsetLine(x, y, dx, dy, g.start2, g.end2);
  DrawLine(x, y, Add16(x, dx), Add16(y, dy));
}

void DrawPointList(int16_t count, FarPtr points) {
  const int16_t savedX = state.posX, savedY = state.posY;
  MoveTo(static_cast<int16_t>(platform::FarRead16(points)),
         static_cast<int16_t>(platform::FarRead16(FarAdd(points, 2))));
  PlotRelativePoint(0, 0);
  // A count running past the end of the list's segment stops there rather than wrapping
  // round to the segment's start.
  const int32_t pairsInSegment = (0x10000 - int32_t{points.offset}) / 4;
  const int32_t last = count < pairsInSegment ? count : pairsInSegment;
  for (int32_t k = 1; k < last; ++k) {
    const FarPtr pair = FarAdd(points, static_cast<uint16_t>(4 * k));
    const int16_t ox = static_cast<int16_t>(platform::FarRead16(pair));
    const int16_t oy = static_cast<int16_t>(platform::FarRead16(FarAdd(pair, 2)));
    if (ox == 0 && oy == 0) break;
    PlotRelativePoint(ox, oy);
  }
  MoveTo(savedX, savedY);
}

void DrawGrid(uint16_t spacing) { DrawGridOffset(spacing, 0, 0); }

void DrawGridOffset(uint16_t spacing, int16_t xOffset, int16_t yOffset) {
  const uint16_t z = state.zoom;
  // A spacing or a zoom of 0 would divide by zero: no grid.
  if (spacing == 0 || z == 0) return;
  const int16_t w = Sub16(Sub16(state.clipXMax, state.clipXMin), xOffset);
  const int16_t h = Sub16(Sub16(state.clipYMax, state.clipYMin), yOffset);
  if (w < 0 || h < 0) return;
  const uint32_t columns = static_cast<uint16_t>(w) / spacing + 1u;
  const uint32_t rows = static_cast<uint16_t>(h) / spacing + 1u;

  const uint16_t step = spacing / z;
  const int32_t firstX = int32_t{state.originX} + static_cast<uint16_t>(xOffset) / z;
  const int32_t firstY = int32_t{state.originY} + static_cast<uint16_t>(yOffset) / z;
  // PutPixel does not clip: dots off the screen, which only broken settings produce, are
  // left out.
  constexpr int32_t kLastX = kScreenWidth - 1, kLastY = kScreenHeight - 1;

  if (step == 0) {
    // Every dot lands on the first: one under Or, the parity of their number under Xor.
    if (firstX < 0 || firstX > kLastX || firstY < 0 || firstY > kLastY) return;
    const bool plot = state.rasterOp == RasterOp::Or || ((columns * rows) & 1) != 0;
    if (plot) PutPixel(static_cast<int16_t>(firstX), static_cast<int16_t>(firstY));
    return;
  }

  const DotRange across = VisibleDots(firstX, step, columns, kLastX);
  const DotRange down = VisibleDots(firstY, step, rows, kLastY);
  for (int32_t j = down.first; j <= down.last; ++j) {
    const int16_t y = static_cast<int16_t>(firstY + j * step);
    for (int32_t i = across.first; i <= across.last; ++i)
      PutPixel(static_cast<int16_t>(firstX + i * step), y);
  }
}

}  // namespace gm720
