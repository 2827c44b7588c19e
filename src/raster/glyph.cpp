#include "raster/glyph.h"

#include "adapter/frame_buffer.h"
#include "fonts/font8x8.h"
#include "raster/raster_ops.h"
#include "state/driver_state.h"

namespace gm720 {

namespace {

using raster::Combine;

// Four one-bit pixels (leftmost in bit 3) to four 2-bit pixels of value 3.
constexpr uint8_t BitExpandTable[16] = {0x00, 0x03, 0x0C, 0x0F, 0x30, 0x33, 0x3C, 0x3F,
                                        0xC0, 0xC3, 0xCC, 0xCF, 0xF0, 0xF3, 0xFC, 0xFF};

// Two bytes of 2-bit pixels at `offset`, shifted right by `shift` bits (2 per pixel) across
// three bytes when the cell does not start on a byte.
template <class Op>
void CombinePair(uint16_t offset, uint8_t a, uint8_t b, unsigned shift, uint8_t pattern) {
  if (shift == 0) {
    Combine<Op>(offset, static_cast<uint8_t>(a & pattern));
    Combine<Op>(static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(b & pattern));
    return;
  }
  Combine<Op>(offset, static_cast<uint8_t>((a >> shift) & pattern));
  Combine<Op>(static_cast<uint16_t>(offset + 1),
              static_cast<uint8_t>(((a << (8 - shift)) | (b >> shift)) & pattern));
  Combine<Op>(static_cast<uint16_t>(offset + 2), static_cast<uint8_t>((b << (8 - shift)) & pattern));
}

template <class Op>
void GlyphCell(const uint8_t* glyph, bool overbar, uint16_t x, uint16_t y, uint8_t pattern) {
  uint16_t offset = PixelAddress(x, y);
  const unsigned shift = 2 * (x & 3);
  for (int row = 0; row < 8; ++row) {  // bottom row first
    CombinePair<Op>(offset, glyph[2 * row], glyph[2 * row + 1], shift, pattern);
    if (row != 7) StepRowUp(offset);
  }
  if (!overbar || y < 9) return;  // the bar's row y - 9 would lie above row 0
  StepTwoRowsUp(offset);
  CombinePair<Op>(offset, 0xFF, 0xFF, shift, pattern);
}

template <class Op>
void BitmapRows(FarPtr bits, uint16_t rows, uint8_t widthBytes, uint16_t x, uint16_t y, uint8_t pattern) {
  uint16_t rowStart = PixelAddress(x, y);
  const unsigned s = x & 3;
  const unsigned carried = (1u << s) - 1;  // the low bits a source byte shifts out
  for (uint16_t r = rows; r != 0; --r) {
    uint16_t at = rowStart;
    unsigned previous = 0;
    for (uint8_t k = widthBytes; k != 0; --k) {
      const unsigned v = platform::FarRead8(bits);
      bits = FarAdd(bits, 1);
      const unsigned joined = (((previous & carried) << (8 - s)) | (v >> s)) & 0xFF;
      previous = v;
      Combine<Op>(at, static_cast<uint8_t>(BitExpandTable[joined >> 4] & pattern));
      Combine<Op>(static_cast<uint16_t>(at + 1), static_cast<uint8_t>(BitExpandTable[joined & 15] & pattern));
      at = static_cast<uint16_t>(at + 2);
    }
    if (s != 0) {  // what the last byte shifted out fills one more frame byte
      const unsigned tail = ((previous & carried) << (8 - s)) & 0xFF;
      Combine<Op>(at, static_cast<uint8_t>(BitExpandTable[tail >> 4] & pattern));
    }
    StepRowDown(rowStart);
  }
}

}  // namespace

void DrawGlyph(uint8_t code, int16_t x, int16_t y) {
  const uint8_t glyph = code & 0x7F;
  if (glyph < 0x20) return;
  // A cell not wholly on the screen is refused: text is drawn whole or not at all.
  if (x < 0 || x > kScreenWidth - 8 || y < 7 || y > kScreenHeight - 1) return;
  const uint8_t* bytes = &Font8x8[16 * (glyph - 0x20)];
  const bool overbar = (code & 0x80) != 0;
  const uint8_t pattern = state.drawPattern;
  raster::WithRasterOp([&](auto op) {
    GlyphCell<decltype(op)>(bytes, overbar, static_cast<uint16_t>(x), static_cast<uint16_t>(y), pattern);
  });
}

void DrawBitmapRows(FarPtr bits, uint16_t rows, uint8_t widthBytes, int16_t x, int16_t y) {
  // An image not wholly on the screen, or empty, is refused.
  if (rows == 0 || widthBytes == 0 || x < 0 || y < 0) return;
  if (x + 8 * widthBytes > kScreenWidth || y + rows > kScreenHeight) return;
  const uint8_t pattern = state.drawPattern;
  raster::WithRasterOp([&](auto op) {
    BitmapRows<decltype(op)>(bits, rows, widthBytes, static_cast<uint16_t>(x), static_cast<uint16_t>(y),
                             pattern);
  });
}

}  // namespace gm720
