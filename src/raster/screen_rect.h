#pragma once
// Rectangles in screen coordinates, both corners inclusive, (x1, y1) the top-left.
#include <cstdint>

namespace gm720 {

void EraseScreenRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2);   // pixels become 0
void InvertScreenRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2);  // v becomes v ^ 3
void FillScreenRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2);    // colour under RasterOp

}  // namespace gm720
