#include "shapes/rect_entries.h"

#include "frame/driver_state.h"
#include "frame/word_math.h"
#include "raster/screen_rect.h"
#include "world/coordinates.h"

namespace gm720 {

namespace {

// rectMode values: the primitive at index rectMode / 2 - 1 of RectPrimitiveTable.
constexpr uint16_t kRectErase = 2;
constexpr uint16_t kRectInvert = 4;
constexpr uint16_t kRectFill = 6;

using ScreenRectPrimitive = void (*)(int16_t, int16_t, int16_t, int16_t);
constexpr ScreenRectPrimitive RectPrimitiveTable[3] = {&EraseScreenRect, &InvertScreenRect,
                                                        &FillScreenRect};

// Clamped offset of a rectangle's low edge from the window's: 0 when it starts before it.
uint16_t LowOffset(int16_t lo, int16_t windowMin) {
  return lo > windowMin ? static_cast<uint16_t>(Sub16(lo, windowMin)) : 0;
}

uint16_t HighOffset(int16_t hi, int16_t windowMin, int16_t windowMax) {
  return static_cast<uint16_t>(Sub16(Min16(hi, windowMax), windowMin));
}

void RectBody(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (x1 > x2 || x1 > state.clipXMax || x2 < state.clipXMin) return;
  const uint16_t ox1 = LowOffset(x1, state.clipXMin);
  const uint16_t ox2 = HighOffset(x2, state.clipXMin, state.clipXMax);
  if (y1 > y2 || y1 > state.clipYMax || y2 < state.clipYMin) return;
  const uint16_t oy1 = LowOffset(y1, state.clipYMin);
  const uint16_t oy2 = HighOffset(y2, state.clipYMin, state.clipYMax);

  const ScreenPoint tl{Add16(state.originX, Wrap16(ZoomLookup(ox1))),
                       Add16(state.originY, Wrap16(ZoomLookup(oy1)))};
  const ScreenPoint br{Add16(state.originX, Wrap16(ZoomLookup(ox2))),
                       Add16(state.originY, Wrap16(ZoomLookup(oy2)))};
  // Settings outside their limits (an inverted window, an origin or table that throws the
  // window off the screen) can misplace or disorder the corners: such a rectangle is dropped.
  if (!OnScreen(tl) || !OnScreen(br) || tl.x > br.x || tl.y > br.y) return;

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
