#pragma once
// The host's cursor: an arrow sprite over a saved background, or an inverted crosshair.
#include <cstdint>

namespace gm720 {

void UpdateCursor(uint8_t visible, int16_t x, int16_t y);
void SetCursorStyle(uint8_t style, int16_t size);

}  // namespace gm720
