#pragma once
// Pixels, solid lines and dashed lines in screen coordinates (x 0..719, y 0..399), in the
// current colour under the current RasterOp.
#include <cstdint>

namespace gm720 {

// One dot; a dot off the screen is skipped.
void PutPixel(int16_t x, int16_t y);

void DrawScreenLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// DrawScreenLine(x1, y, x2, y) for the many runs of a span fill: the same pixels and the same
// bank write, without the line's case analysis. A run off the screen or backwards is refused.
void DrawScreenRun(int16_t x1, int16_t x2, int16_t y);
void DrawDashedScreenLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

}  // namespace gm720
