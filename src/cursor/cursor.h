#pragma once
// The host's cursor: an arrow sprite over a saved background, or an inverted crosshair.
#include <cstdint>

namespace gm720 {

void UpdateCursor(uint8_t visible, int16_t x, int16_t y);
void SetCursorStyle(uint8_t style, int16_t size);

// The arrow in the frame buffer's layout: 15 rows of 2 bytes (pixels 0-3, then 4-7). A
// byte under it becomes (old AND andMask) OR orMask.
inline constexpr int kSpriteRows = 15;
struct SpriteMasks {
  uint8_t andMask[kSpriteRows][2];
  uint8_t orMask[kSpriteRows][2];
};
extern const SpriteMasks CursorSprite;

// Screen terms; the caller keeps the 8 x rows box on the screen and rows at 1..15.
void DrawCursorSprite(uint8_t rows, uint16_t sx, uint16_t sy);
void EraseCursorSprite();
// World terms, through InvertRect: a second call with the same arguments removes it.
void DrawCrosshair(int16_t x, int16_t y, int16_t size);

}  // namespace gm720
