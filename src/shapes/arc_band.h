#pragma once
// Filled annular sectors in one half of a ring.
#include <cstdint>

namespace gm720 {

void FillArcBand(int16_t cx, int16_t cy, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                 int16_t radius, int16_t width);

}  // namespace gm720
