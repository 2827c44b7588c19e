#pragma once
// Host colours, the byte patterns they draw with, and the raster operation that combines
// them into the frame buffer.
#include <cstdint>

namespace gm720 {

// Internal colour index 0..6 to the byte holding its pixel value in all four pixel fields.
inline constexpr uint8_t FillPattern[7] = {0x00, 0x55, 0x55, 0xAA, 0xAA, 0xFF, 0xFF};

// The two combine operations. Primitives are written once over a combine type, and pick the
// instance for the RasterOp once per call, never per pixel.
struct OrCombine {
  static uint8_t Apply(uint8_t frame, uint8_t bits) { return static_cast<uint8_t>(frame | bits); }
};
struct XorCombine {
  static uint8_t Apply(uint8_t frame, uint8_t bits) { return static_cast<uint8_t>(frame ^ bits); }
};

void SetColor(uint8_t color);
uint8_t GetColor();
void SetNormalMode();
void SetXorMode();
void SetXorHighlightMode();

}  // namespace gm720
