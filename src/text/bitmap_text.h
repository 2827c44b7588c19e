#pragma once
// Text in the 8 x 8 bitmap font, at zoom 1, and the driver banner.
#include <cstdint>

#include "platform/far_ptr.h"

namespace gm720 {

void DrawText(FarPtr text, int16_t x, int16_t y);
void DrawTextRel(FarPtr text, int16_t dx, int16_t dy);
void DrawZText(int16_t maxLen, FarPtr text, int16_t x, int16_t y);
void DrawZTextRel(int16_t maxLen, FarPtr text, int16_t dx, int16_t dy);
void ShowDriverBanner();

// A zero-terminated host string into the driver's TextBuffer, at most maxLen + 1 and at
// most 255 characters.
void ConvertZString(int16_t maxLen, FarPtr text);

}  // namespace gm720
