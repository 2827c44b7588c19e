#include "world/clipped_lines.h"

#include "adapter/frame_buffer.h"
#include "raster/pixel_line.h"
#include "state/driver_state.h"
#include "state/word_math.h"
#include "world/clipper.h"
#include "world/coordinates.h"

namespace gm720 {

namespace {

struct ScreenSegment {
  ScreenPoint a, b;
};

// Maps both ends of a clipped segment; false when a setting outside its limits throws an
// end off the screen, in which case the line is dropped rather than drawn in part.
bool MapSegment(const WorldSegment& s, ScreenSegment& out) {
  out = ScreenSegment{MapToScreen(s.x1, s.y1), MapToScreen(s.x2, s.y2)};
  return OnScreen(out.a.x, out.a.y) && OnScreen(out.b.x, out.b.y);
}

bool SamePoint(ScreenPoint p, ScreenPoint q) { return p.x == q.x && p.y == q.y; }

// A clipped segment on the screen: a single dot where both ends map to one pixel, otherwise
// the screen line, whose rasteriser orders the ends itself.
template <void (*ScreenLine)(int16_t, int16_t, int16_t, int16_t)>
void DrawMappedSegment(const WorldSegment& s) {
  ScreenSegment m;
  if (!MapSegment(s, m)) return;
  if (SamePoint(m.a, m.b)) {
    PutPixel(m.a.x, m.a.y);
    return;
  }
  ScreenLine(m.a.x, m.a.y, m.b.x, m.b.y);
}

// The start point of a relative line, and the position moved to its end before any test.
WorldSegment StartRelative(int16_t dx, int16_t dy) {
  const WorldSegment s{state.posX, state.posY, Add16(state.posX, dx), Add16(state.posY, dy)};
  state.posX = s.x2;
  state.posY = s.y2;
  return s;
}

}  // namespace

void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  state.posX = x1;
  state.posY = y1;
  DrawLineRel(Sub16(x2, x1), Sub16(y2, y1));
}

void DrawLineRel(int16_t dx, int16_t dy) {
  WorldSegment s = StartRelative(dx, dy);
  if (ClipLine(s, CurrentClipWindow())) DrawMappedSegment<&DrawScreenLine>(s);
}

void PlotRelativePoint(int16_t ox, int16_t oy) {
  const int16_t x = Add16(state.posX, ox), y = Add16(state.posY, oy);
  if (x > state.clipXMax || y > state.clipYMax || x < state.clipXMin || y < state.clipYMin) return;
  const ScreenPoint p = MapToScreen(x, y);
  PutPixel(p.x, p.y);  // drops a point a broken origin or zoom throws off the screen
}

void DrawDashedLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  state.posX = x1;
  state.posY = y1;
  DrawDashedLineRel(Sub16(x2, x1), Sub16(y2, y1));
}

// Every dashed line goes through the general clipper, its ends as the clipper left them.
void DrawDashedLineRel(int16_t dx, int16_t dy) {
  WorldSegment s = StartRelative(dx, dy);
  if (ClipSegment(s, CurrentClipWindow())) DrawMappedSegment<&DrawDashedScreenLine>(s);
}

}  // namespace gm720
