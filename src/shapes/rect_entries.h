#pragma once
// World rectangles, clamped to the clip window and mapped to the screen.
#include <cstdint>

namespace gm720 {

void EraseRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void FillRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void InvertRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

}  // namespace gm720
