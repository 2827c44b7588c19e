#pragma once
// Small pictures put on the screen in the current colour under the current RasterOp.
#include <cstdint>

#include "platform/far_ptr.h"

namespace gm720 {

// One Font8x8 character; (x, y) is the lower-left pixel of its cell. Bit 7 of the code
// adds an overbar on row y - 9.
void DrawGlyph(uint8_t code, int16_t x, int16_t y);

// `rows` rows of `widthBytes` bytes of one-bit pixels from `bits`, top-left at (x, y).
void DrawBitmapRows(FarPtr bits, uint16_t rows, uint8_t widthBytes, int16_t x, int16_t y);

}  // namespace gm720
