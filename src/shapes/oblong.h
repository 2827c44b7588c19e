#pragma once
// Circles and oblong pads, as outlines or filled.
#include <cstdint>

namespace gm720 {

void DrawOblong(int16_t cx, int16_t cy, int16_t rx, int16_t ry, uint8_t filled);
void DrawOblongRel(int16_t dx, int16_t dy, int16_t rx, int16_t ry, uint8_t filled);

enum class OblongKind : uint8_t { Circle, HorizontalOblong, VerticalOblong };

// The eight symmetric points of one midpoint step around the current position, spread apart
// by the straight half length along the oblong's long axis.
void PlotOctantPoints(OblongKind kind, int16_t straightHalfLength, int16_t a, int16_t b);

}  // namespace gm720
