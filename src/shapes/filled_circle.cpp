#include "shapes/filled_circle.h"

#include "state/driver_state.h"
#include "state/word_math.h"
#include "world/clipped_lines.h"
#include "world/coordinates.h"

namespace gm720 {

namespace {

bool RowInWindow(int32_t row) { return row >= state.clipYMin && row <= state.clipYMax; }

bool RowOnScreen(int16_t row) {
  if (!RowInWindow(row)) return false;
  const int16_t y = MapToScreen(state.clipXMin, row).y;
  return y >= 0 && y <= info.maxY;
}

// At a zoom above 1 several world rows land on one screen row. Only the one nearest the
// centre is drawn, the widest of them, so that each screen row of the disc is written once
// (Xor inverts the disc cleanly) and still reaches the outline's extreme points on that row.
// towardCentre is the neighbouring world row one step nearer the centre.
bool NearestOfItsScreenRow(int32_t row, int32_t towardCentre) {
  if (!RowInWindow(row)) return false;  // DrawLine would drop it anyway
  if (!RowInWindow(towardCentre)) return true;
  const int32_t ymin = state.clipYMin;
  return ZoomLookup(static_cast<uint16_t>(row - ymin)) !=
         ZoomLookup(static_cast<uint16_t>(towardCentre - ymin));
}

}  // namespace

void DrawRowPair(int16_t cx, int16_t cy, int16_t k, int16_t h) {
  const int16_t left = Sub16(cx, h), right = Add16(cx, h);
  const int16_t below = Add16(cy, k), above = Sub16(cy, k);
  bool drawBelow, drawAbove;
  if (state.zoom == 1) {
    // A row outside the window, or mapped off the screen, would be dropped whole by
    // DrawLine: leaving it out keeps a disc of a radius near 32767 to the rows on the
    // screen instead of some 65000 empty lines.
    drawBelow = RowOnScreen(below);
    drawAbove = RowOnScreen(above);
  } else {
    drawBelow = k == 0 || NearestOfItsScreenRow(below, int32_t{below} - 1);
    drawAbove = k != 0 && NearestOfItsScreenRow(above, int32_t{above} + 1);
  }
  if (drawBelow) DrawLine(left, below, right, below);
  if (drawAbove) DrawLine(left, above, right, above);
  // Where the pair's last line leaves the position, whichever rows were drawn.
  state.posX = right;
  state.posY = above;
}

void FillCircle(int16_t cx, int16_t cy, int16_t r) {
  state.posX = cx;
  state.posY = cy;
  if (int32_t{cx} - r > state.clipXMax || int32_t{cx} + r < state.clipXMin ||
      int32_t{cy} - r > state.clipYMax || int32_t{cy} + r < state.clipYMin)
    return;
  if (r <= 0) return;  // a negative radius is outside the limits: nothing, as for 0
  MidpointPasses(
      r, [cx, cy](int16_t x, int16_t y) { DrawRowPair(cx, cy, x, y); },
      [cx, cy](int16_t x, int16_t y) { DrawRowPair(cx, cy, y, x); });
}

}  // namespace gm720
