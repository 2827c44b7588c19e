#pragma once
// Screen contents to and from the ScratchBuffer, in screen coordinates.
#include <cstdint>

#include "platform/far_ptr.h"

namespace gm720 {

void SaveScreenRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void RestoreScreenRect();
void ReadScreenRows(int16_t y, int16_t count, FarPtr desc);

}  // namespace gm720
