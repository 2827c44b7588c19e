#include "raster/screen_rect.h"

#include "adapter/frame_buffer.h"
#include "raster/pixel_line.h"
#include "raster/raster_ops.h"
#include "state/driver_state.h"

namespace gm720 {

namespace {

// Corners off the screen are clamped to it; corners in the wrong order draw nothing.
bool ClampToScreen(int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2) {
  if (x1 < 0) x1 = 0;
  if (y1 < 0) y1 = 0;
  if (x2 > kScreenWidth - 1) x2 = kScreenWidth - 1;
  if (y2 > kScreenHeight - 1) y2 = kScreenHeight - 1;
  return x1 <= x2 && y1 <= y2;
}

// One pixel wide: the column's bit pair in every row, stepped down.
template <class Bytes>
void ColumnWalk(const Bytes& bytes, uint16_t x, uint16_t y1, uint16_t y2) {
  uint16_t offset = PixelAddress(x, y1);
  const uint8_t mask = PixelMask[x & 3];
  for (uint16_t n = static_cast<uint16_t>(y2 - y1 + 1); n != 0; --n) {
    bytes.Mask(offset, mask);
    StepRowDown(offset);
  }
}

// Wider: each row from its start byte, rows top to bottom.
template <class Bytes>
void RowWalk(const Bytes& bytes, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
  uint16_t offset = PixelAddress(x1, y1);
  for (uint16_t y = y1;;) {
    raster::RunAlongRow(bytes, offset, x1, x2);
    if (++y > y2) break;
    StepRowDown(offset);
  }
}

template <class Bytes>
void ApplyToRect(const Bytes& bytes, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const uint16_t left = static_cast<uint16_t>(x1), top = static_cast<uint16_t>(y1);
  const uint16_t right = static_cast<uint16_t>(x2), bottom = static_cast<uint16_t>(y2);
  if (left == right) ColumnWalk(bytes, left, top, bottom);
  else RowWalk(bytes, left, top, right, bottom);
}

}  // namespace

void EraseScreenRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (!ClampToScreen(x1, y1, x2, y2)) return;
  ApplyToRect(raster::EraseBytes{}, x1, y1, x2, y2);
}

void InvertScreenRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (!ClampToScreen(x1, y1, x2, y2)) return;
  ApplyToRect(raster::InvertBytes{}, x1, y1, x2, y2);
}

void FillScreenRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (!ClampToScreen(x1, y1, x2, y2)) return;
  if (x1 == x2) {  // the vertical run of the line rasteriser sets the same pixels
    DrawScreenLine(x1, y1, x2, y2);
    return;
  }
  const uint8_t pattern = state.drawPattern;
  raster::WithRasterOp([&](auto op) {
    RowWalk(raster::DrawBytes<decltype(op)>{pattern}, static_cast<uint16_t>(x1), static_cast<uint16_t>(y1),
            static_cast<uint16_t>(x2), static_cast<uint16_t>(y2));
  });
}

}  // namespace gm720
