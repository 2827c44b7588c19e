#pragma once
// One-bit host images in eight orientations, clipped in whole rows and whole bytes.
#include <cstdint>

#include "platform/far_ptr.h"

namespace gm720 {

void DrawBitmap(FarPtr bits, uint16_t height, uint16_t widthBytes, int16_t dx, int16_t dy, uint16_t srcMaxX,
                uint16_t srcMaxY, uint8_t orientation);

// Turns the source image (srcMaxY + 1 rows of (srcMaxX >> 3) + 1 bytes) by orientation 1..7
// into the ScratchBuffer and returns where the result starts: the lower half, or the upper
// half for code 6. Returns 0000:0000 and touches nothing when there is no ScratchBuffer,
// the code is not 1..7, or (srcMaxX + 9) * (srcMaxY + 9) exceeds 65527 (the result would
// not fit its half).
FarPtr TransformBitmap(FarPtr bits, uint16_t srcMaxX, uint16_t srcMaxY, uint8_t orientation);

}  // namespace gm720
