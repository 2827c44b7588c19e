#include "world/clipped_lines.h"

#include "frame/driver_state.h"
#include "frame/word_math.h"
#include "raster/pixel_line.h"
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
  return OnScreen(out.a) && OnScreen(out.b);
}

bool SamePoint(ScreenPoint p, ScreenPoint q) { return p.x == q.x && p.y == q.y; }

void DrawSolidSegment(const WorldSegment& s) {
  ScreenSegment m;
  if (!MapSegment(s, m)) return;
  if (SamePoint(m.a, m.b)) {
    PutPixel(m.a.x, m.a.y);
    return;
  }
  // The vertical and horizontal runs of DrawScreenLine need their ends ordered.
  if ((m.a.x == m.b.x && m.a.y > m.b.y) || (m.a.y == m.b.y && m.a.x > m.b.x)) {
    const ScreenPoint t = m.a;
    m.a = m.b;
    m.b = t;
  }
  DrawScreenLine(m.a.x, m.a.y, m.b.x, m.b.y);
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
  const ClipWindow w = CurrentClipWindow();
  if (dx == 0) {  // vertical, or a single point: two tests and two clamps
    if (s.x1 < w.xMin || s.x1 > w.xMax) return;
    const int16_t lo = Min16(s.y1, s.y2);
    const int16_t hi = Max16(s.y1, s.y2);
    if (lo > w.yMax || hi < w.yMin) return;
    s = WorldSegment{s.x1, Max16(lo, w.yMin), s.x1, Min16(hi, w.yMax)};
  } else if (dy == 0) {
    if (s.y1 < w.yMin || s.y1 > w.yMax) return;
    const int16_t lo = Min16(s.x1, s.x2);
    const int16_t hi = Max16(s.x1, s.x2);
    if (lo > w.xMax || hi < w.xMin) return;
    s = WorldSegment{Max16(lo, w.xMin), s.y1, Min16(hi, w.xMax), s.y1};
  } else if (!ClipSegment(s, w)) {
    return;
  }
  DrawSolidSegment(s);
}

void DrawDashedLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  state.posX = x1;
  state.posY = y1;
  DrawDashedLineRel(Sub16(x2, x1), Sub16(y2, y1));
}

// Every dashed line goes through the general clipper; the dashed rasteriser orders its ends
// itself, so they go in as the clipper left them.
void DrawDashedLineRel(int16_t dx, int16_t dy) {
  WorldSegment s = StartRelative(dx, dy);
  if (!ClipSegment(s, CurrentClipWindow())) return;
  ScreenSegment m;
  if (!MapSegment(s, m)) return;
  if (SamePoint(m.a, m.b)) {
    PutPixel(m.a.x, m.a.y);
    return;
  }
  DrawDashedScreenLine(m.a.x, m.a.y, m.b.x, m.b.y);
}

}  // namespace gm720
