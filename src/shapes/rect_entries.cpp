#include "shapes/rect_entries.h"

#include "adapter/frame_buffer.h"
#include "raster/screen_rect.h"
#include "state/driver_state.h"
#include "state/word_math.h"
#include "world/coordinates.h"

namespace gm720 {

namespace {

// rectMode values: the primitive at index rectMode / 2 - 1 of RectPrimitiveTable.
constexpr uint16_t kRectErase = 2;
constexpr uint16_t kRectInvert = 4;
constexpr uint16_t kRectFill = 6;

using ScreenRectPrimitive = void (*)(int16_t, int16_t, int16_t, int16_t);
constexpr ScreenRectPrimitive RectPrimitiveTable[3] = {&EraseScreenRect, &InvertScreenRect, &FillScreenRect};

void RectBody(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (x1 > x2 || x1 > state.clipXMax || x2 < state.clipXMin) return;
  if (y1 > y2 || y1 > state.clipYMax || y2 < state.clipYMin) return;
  // Clamped to the window, the corners map as any point of it does.
  const ScreenPoint tl = MapToScreen(Max16(x1, state.clipXMin), Max16(y1, state.clipYMin));
  const ScreenPoint br = MapToScreen(Min16(x2, state.clipXMax), Min16(y2, state.clipYMax));
  // Settings outside their limits (an inverted window, an origin or table that throws the
  // window off the screen) can misplace or disorder the corners: such a rectangle is dropped.
  if (!OnScreen(tl.x, tl.y) || !OnScreen(br.x, br.y) || tl.x > br.x || tl.y > br.y) return;

  RectPrimitiveTable[state.rectMode / 2 - 1](tl.x, tl.y, br.x, br.y);
}

}  // namespace

void EraseRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  state.rectMode = kRectErase;
  RectBody(x1, y1, x2, y2);
}

void FillRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  state.rectMode = kRectFill;
  RectBody(x1, y1, x2, y2);
}

void InvertRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  state.rectMode = kRectInvert;
  RectBody(x1, y1, x2, y2);
}

}  // namespace gm720
