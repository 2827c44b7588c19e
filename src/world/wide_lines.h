#pragma once
// Bus-width lines, point lists and dot grids.
#include <cstdint>

#include "platform/far_ptr.h"

namespace gm720 {

void DrawWideLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void DrawWideLineRel(int16_t dx, int16_t dy);
void DrawPointList(int16_t count, FarPtr points);
void DrawGrid(uint16_t spacing);
void DrawGridOffset(uint16_t spacing, int16_t xOffset, int16_t yOffset);

}  // namespace gm720
