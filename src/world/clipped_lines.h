#pragma once
// World lines, clipped to the clip window and mapped to the screen: the driver's general
// line service. Each leaves the current position at the line's end point, drawn or not.
#include <cstdint>

namespace gm720 {

void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void DrawLineRel(int16_t dx, int16_t dy);
void DrawDashedLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void DrawDashedLineRel(int16_t dx, int16_t dy);

}  // namespace gm720
