#pragma once
// One-bit host images in eight orientations, clipped in whole rows and whole bytes.
#include <cstdint>

#include "platform/far_ptr.h"

namespace gm720 {

void DrawBitmap(FarPtr bits, uint16_t height, uint16_t widthBytes, int16_t dx, int16_t dy,
                uint16_t srcMaxX, uint16_t srcMaxY, uint8_t orientation);

}  // namespace gm720
