#pragma once
// Scalable text in the stroke font, drawn as clipped world lines.
#include <cstdint>

#include "platform/far_ptr.h"

namespace gm720 {

void DrawScaledText(FarPtr text, int16_t x, int16_t y, int16_t size);
void DrawScaledTextRel(FarPtr text, int16_t dx, int16_t dy, int16_t size);
void DrawScaledZText(int16_t maxLen, FarPtr text, int16_t x, int16_t y, int16_t size);
void DrawScaledZTextRel(int16_t maxLen, FarPtr text, int16_t dx, int16_t dy, int16_t size);

}  // namespace gm720
