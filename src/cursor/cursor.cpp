#include "cursor/cursor.h"

#include "adapter/frame_buffer.h"
#include "platform/platform.h"
#include "shapes/rect_entries.h"
#include "state/driver_state.h"
#include "state/word_math.h"
#include "world/coordinates.h"

namespace gm720 {

namespace {

// X: value 3, o: value 0 (the outline), dot: the screen shows through. The tip is the hot
// spot.
// clang-format off
constexpr const char* kArrowPicture[kSpriteRows] = {
    "Xo......",
    "XXo.....",
    "XXXo....",
    "XXXXo...",
    "XXXXXo..",
    "XXXXXXo.",
    "XXXXXXXo",
    "XXXXoooo",
    "XXoXXo..",
    "XooXXo..",
    "o..oXXo.",
    "...oXXo.",
    "....oXXo",
    "....oXXo",
    "....oooo",
};
// clang-format on

constexpr SpriteMasks BuildSprite() {
  SpriteMasks m{};
  for (int r = 0; r < kSpriteRows; ++r) {
    for (int b = 0; b < 2; ++b) {
      uint8_t andByte = 0, orByte = 0;
      for (int p = 0; p < 4; ++p) {
        const char c = kArrowPicture[r][4 * b + p];
        const int shift = 6 - 2 * p;
        if (c == '.') andByte = static_cast<uint8_t>(andByte | (3 << shift));
        if (c == 'X') orByte = static_cast<uint8_t>(orByte | (3 << shift));
      }
      m.andMask[r][b] = andByte;
      m.orMask[r][b] = orByte;
    }
  }
  return m;
}

// The masks moved right by x & 3 pixels over three bytes, built for one drawing and gone
// with it: nothing of them outlives the call.
struct ShiftedMasks {
  uint8_t andMask[kSpriteRows][3];
  uint8_t orMask[kSpriteRows][3];
};

void BuildShiftedMasks(ShiftedMasks& shiftedMasks, uint8_t rows, unsigned s) {
  const unsigned t = 2 * s;
  for (uint8_t r = 0; r < rows; ++r) {
    const unsigned andL = CursorSprite.andMask[r][0], andR = CursorSprite.andMask[r][1];
    const unsigned orL = CursorSprite.orMask[r][0], orR = CursorSprite.orMask[r][1];
    // Outside the arrow the three bytes keep their pixels: AND 1s, OR 0s.
    shiftedMasks.andMask[r][0] = static_cast<uint8_t>((andL >> t) | (0xFFu << (8 - t)));
    shiftedMasks.andMask[r][1] = static_cast<uint8_t>((andL << (8 - t)) | (andR >> t));
    shiftedMasks.andMask[r][2] = static_cast<uint8_t>((andR << (8 - t)) | (0xFFu >> t));
    shiftedMasks.orMask[r][0] = static_cast<uint8_t>(orL >> t);
    shiftedMasks.orMask[r][1] = static_cast<uint8_t>((orL << (8 - t)) | (orR >> t));
    shiftedMasks.orMask[r][2] = static_cast<uint8_t>(orR << (8 - t));
  }
}

template <int kBytes>
void CombineRows(uint16_t offset, uint8_t rows, const uint8_t (*andMask)[kBytes],
                 const uint8_t (*orMask)[kBytes]) {
  uint8_t* saved = state.spriteBackground.saved;
  for (uint8_t r = 0; r < rows; ++r) {
    for (int i = 0; i < kBytes; ++i) {
      const uint16_t at = static_cast<uint16_t>(offset + i);
      const uint8_t old = platform::VideoRead(at);
      *saved++ = old;
      platform::VideoWrite(at, static_cast<uint8_t>((old & andMask[r][i]) | orMask[r][i]));
    }
    StepRowDown(offset);
  }
}

// The screen offset of world offset v on one axis, or -1 when the sprite is refused there.
int32_t SpriteOffset(int16_t v) {
  if (v < 0) return -1;
  if (state.zoom == 1) return v;
  // A missing or too short ZoomTable shows no cursor rather than read past its block.
  if (uint16_t(v) >= state.zoomTableEntries) return -1;
  // Past the steps SetZoom built the table keeps an earlier zoom's columns. Such an offset
  // lies at or beyond the right screen edge, so the arrow is not shown there rather than at
  // a stale column.
  const uint16_t steps = ZoomTableSteps(state.zoom);
  if (uint32_t(v) >= uint32_t{steps} * state.zoom) return -1;
  return ZoomLookup(uint16_t(v));
}

void UpdateSprite(uint8_t visible, int16_t x, int16_t y) {
  if (state.cursorShown != 0) {
    EraseCursorSprite();
    state.cursorShown = 0;
  }
  if (visible == 0) return;
  const int32_t ox = SpriteOffset(Sub16(x, state.clipXMin));
  if (ox < 0) return;
  const int32_t oy = SpriteOffset(Sub16(y, state.clipYMin));
  if (oy < 0) return;
  const int32_t sx = state.originX + ox;
  const int32_t sy = state.originY + oy;
  // All 8 columns must fit; the last row, 399, is never covered. A negative origin puts
  // the sprite off the top or left of the screen: not shown.
  if (sx + 7 > info.maxX || sy >= info.maxY || sx < 0 || sy < 0) return;
  const int32_t rows = Min16(kSpriteRows, static_cast<int16_t>(info.maxY - sy));
  DrawCursorSprite(static_cast<uint8_t>(rows), static_cast<uint16_t>(sx), static_cast<uint16_t>(sy));
  state.cursorShown = 1;
}

void UpdateCrosshair(uint8_t visible, int16_t x, int16_t y) {
  if (state.cursorShown != 0) {
    DrawCrosshair(state.cursorX, state.cursorY, state.cursorSize);
    state.cursorShown = 0;
  }
  if (visible == 0) return;
  state.cursorX = x;
  state.cursorY = y;
  DrawCrosshair(x, y, state.cursorSize);
  state.cursorShown = 1;
}

}  // namespace

constexpr SpriteMasks CursorSprite = BuildSprite();

void DrawCursorSprite(uint8_t rows, uint16_t sx, uint16_t sy) {
  SpriteBackground& bg = state.spriteBackground;
  const uint16_t offset = PixelAddress(sx, sy);
  bg.position = FarPtr{offset, platform::kVideoSegment};
  bg.bank = state.currentBank;
  bg.rows = rows;
  const unsigned s = sx & 3;
  if (s == 0) {
    bg.bytesPerRow = 2;
    CombineRows<2>(offset, rows, CursorSprite.andMask, CursorSprite.orMask);
  } else {
    bg.bytesPerRow = 3;
    ShiftedMasks shifted;
    BuildShiftedMasks(shifted, rows, s);
    CombineRows<3>(offset, rows, shifted.andMask, shifted.orMask);
  }
}

void EraseCursorSprite() {
  const SpriteBackground& bg = state.spriteBackground;
  SelectBank(bg.bank);
  uint16_t offset = bg.position.offset;
  const uint8_t* saved = bg.saved;
  for (uint8_t r = 0; r < bg.rows; ++r) {
    for (uint8_t i = 0; i < bg.bytesPerRow; ++i)
      platform::VideoWrite(static_cast<uint16_t>(offset + i), *saved++);
    StepRowDown(offset);
  }
}

void DrawCrosshair(int16_t x, int16_t y, int16_t size) {
  if (size == 0) return;
  InvertRect(x, Sub16(y, size), x, Add16(y, size));
  InvertRect(Sub16(x, size), y, Add16(x, size), y);
}

void UpdateCursor(uint8_t visible, int16_t x, int16_t y) {
  if (state.cursorStyle != 0) UpdateCrosshair(visible, x, y);
  else UpdateSprite(visible, x, y);
}

void SetCursorStyle(uint8_t style, int16_t size) {
  UpdateCursor(0, 0, 0);
  state.cursorStyle = style;
  state.cursorSize = size;
}

}  // namespace gm720
