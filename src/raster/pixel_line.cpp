#include "raster/pixel_line.h"

#include <utility>

#include "adapter/frame_buffer.h"
#include "raster/raster_ops.h"
#include "state/driver_state.h"
#include "state/word_math.h"

namespace gm720 {

namespace {

using raster::Combine;

// Indexed by dashPhase: two pixels on, two off.
constexpr uint8_t DashPattern[4] = {0xFF, 0xFF, 0x00, 0x00};

// y1 = y2, x1 <= x2: one row, a byte at a time.
template <class Op>
void HorizontalRun(uint16_t x1, uint16_t x2, uint16_t y, uint8_t pattern) {
  raster::RunAlongRow(raster::DrawBytes<Op>{pattern}, PixelAddress(x1, y), x1, x2);
}

// x1 = x2, y1 < y2: the same bit pair in every row, stepped down.
template <class Op>
void VerticalRun(uint16_t x, uint16_t y1, uint16_t y2, uint8_t pattern) {
  uint16_t offset = PixelAddress(x, y1);
  const uint8_t bits = static_cast<uint8_t>(PixelMask[x & 3] & pattern);
  for (uint16_t n = static_cast<uint16_t>(y2 - y1 + 1); n != 0; --n) {
    Combine<Op>(offset, bits);
    StepRowDown(offset);
  }
}

// |dx| = |dy|: one row down and one pixel across for every pixel, from the top end.
template <class Op>
void Diagonal(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t pattern) {
  if (y2 < y1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const bool rightwards = x2 > x1;
  uint16_t offset = PixelAddress(static_cast<uint16_t>(x1), static_cast<uint16_t>(y1));
  uint16_t index = x1 & 3;
  for (int n = y2 - y1 + 1; n != 0; --n) {
    Combine<Op>(offset, static_cast<uint8_t>(PixelMask[index] & pattern));
    StepRowDown(offset);
    if (rightwards) {
      if (++index == 4) index = 0, ++offset;
    } else {
      if (index-- == 0) index = 3, --offset;
    }
  }
}

// Bresenham along the major axis: x-major lines from their left end, y-major lines from
// their top end (the mirror image). Every pixel is addressed afresh and its bank written.
template <class Op, bool kDashed, bool kYMajor>
void Bresenham(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t pattern) {
  if (kYMajor) {  // walk the mirror image: swap the axes, and swap them back to plot
    std::swap(x1, y1);
    std::swap(x2, y2);
  }
  const int a = Abs32(x2 - x1), b = Abs32(y2 - y1);
  const int straight = 2 * b, diagonal = 2 * b - 2 * a;
  int d = 2 * b - a;
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int minorStep = y1 <= y2 ? 1 : -1;
  int major = x1, minor = y1;
  unsigned dashPhase = 0;
  for (;;) {
    const int x = kYMajor ? minor : major, y = kYMajor ? major : minor;
    const uint16_t offset = PixelAddress(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
    uint8_t bits = static_cast<uint8_t>(PixelMask[x & 3] & pattern);
    if constexpr (kDashed) {
      bits = static_cast<uint8_t>(bits & DashPattern[dashPhase]);
      dashPhase = (dashPhase + 1) & 3;
    }
    Combine<Op>(offset, bits);
    if (major >= x2) break;
    ++major;
    if (d > 0) {
      minor += minorStep;
      d += diagonal;
    } else {  // a tie stays on the row (or column)
      d += straight;
    }
  }
}

}  // namespace

void PutPixel(int16_t x, int16_t y) {
  if (!OnScreen(x, y)) return;  // skip a dot off the screen
  const uint16_t offset = PixelAddress(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
  const uint8_t bits = static_cast<uint8_t>(PixelMask[x & 3] & state.drawPattern);
  raster::WithRasterOp([&](auto op) { Combine<decltype(op)>(offset, bits); });
}

void DrawScreenLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  // A line with an end off the screen is refused: its ends bound every pixel it sets.
  if (!OnScreen(x1, y1) || !OnScreen(x2, y2)) return;
  const uint8_t pattern = state.drawPattern;
  raster::WithRasterOp([&](auto op) {
    using Op = decltype(op);
    if (y1 == y2) {
      if (x1 > x2) std::swap(x1, x2);  // a run given right to left sets the same pixels
      HorizontalRun<Op>(static_cast<uint16_t>(x1), static_cast<uint16_t>(x2), static_cast<uint16_t>(y1),
                        pattern);
      return;
    }
    if (x1 == x2) {
      if (y1 > y2) std::swap(y1, y2);  // likewise a run given bottom to top
      VerticalRun<Op>(static_cast<uint16_t>(x1), static_cast<uint16_t>(y1), static_cast<uint16_t>(y2),
                      pattern);
      return;
    }
    const int a = Abs32(x2 - x1), b = Abs32(y2 - y1);
    if (a == b) Diagonal<Op>(x1, y1, x2, y2, pattern);
    else if (a > b) Bresenham<Op, false, false>(x1, y1, x2, y2, pattern);
    else Bresenham<Op, false, true>(x1, y1, x2, y2, pattern);
  });
}

void DrawScreenRun(int16_t x1, int16_t x2, int16_t y) {
  if (!OnScreen(x1, y) || !OnScreen(x2, y) || x1 > x2) return;
  const uint8_t pattern = state.drawPattern;
  raster::WithRasterOp([&](auto op) {
    HorizontalRun<decltype(op)>(static_cast<uint16_t>(x1), static_cast<uint16_t>(x2),
                                static_cast<uint16_t>(y), pattern);
  });
}

void DrawDashedScreenLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (!OnScreen(x1, y1) || !OnScreen(x2, y2)) return;  // refused, as above
  const uint8_t pattern = state.drawPattern;
  raster::WithRasterOp([&](auto op) {
    using Op = decltype(op);
    if (Abs32(x2 - x1) >= Abs32(y2 - y1)) Bresenham<Op, true, false>(x1, y1, x2, y2, pattern);
    else Bresenham<Op, true, true>(x1, y1, x2, y2, pattern);
  });
}

}  // namespace gm720
