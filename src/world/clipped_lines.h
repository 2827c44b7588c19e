#pragma once
// World lines and points, clipped to the clip window and mapped to the screen: the driver's
// general line service. Each line leaves the current position at its end point, drawn or not.
#include <cstdint>

namespace gm720 {

void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void DrawLineRel(int16_t dx, int16_t dy);
void DrawDashedLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void DrawDashedLineRel(int16_t dx, int16_t dy);

// Plots the world point (posX + ox, posY + oy) if it lies inside the clip window; the
// position stays.
void PlotRelativePoint(int16_t ox, int16_t oy);

}  // namespace gm720
