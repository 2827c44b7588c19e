#include "shapes/track.h"

#include "shapes/filled_circle.h"
#include "shapes/rect_entries.h"
#include "shapes/span_table.h"
#include "state/driver_state.h"
#include "state/word_math.h"
#include "world/clipped_lines.h"
#include "world/clipper.h"
#include "world/coordinates.h"

namespace gm720 {

uint32_t RoundDiv(uint32_t n, uint32_t d) {
  if (d == 0) d = 1;
  const uint32_t q = n / d, rem = n % d;
  return rem >= d - rem ? q + 1 : q;  // twice the remainder at least d, without overflow
}

uint16_t ApproximateLength(int16_t dx, int16_t dy) {
  const uint32_t ax = static_cast<uint32_t>(Abs32(dx));
  const uint32_t ay = static_cast<uint32_t>(Abs32(dy));
  const uint32_t s = ax * ax + ay * ay;
  // 32-bit estimates: L + q passes 16 bits once |dx| or |dy| is above 21845.
  uint32_t l = ax > ay ? ax : ay;
  for (int pass = 0; pass < 8; ++pass) {
    if (l == 0) l = 1;
    const uint32_t next = (l + RoundDiv(s, l)) >> 1;
    if (next == l) break;
    l = next;
  }
  if (l == 0) l = 1;
  return static_cast<uint16_t>(l);
}

namespace {

TrackShape Corners(TrackCase kind, uint16_t hw, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t ox,
                   int16_t oy) {
  return TrackShape{kind,
                    hw,
                    {Add16(x1, ox), Add16(y1, oy)},
                    {Sub16(x1, ox), Sub16(y1, oy)},
                    {Add16(x2, ox), Add16(y2, oy)},
                    {Sub16(x2, ox), Sub16(y2, oy)}};
}

int16_t Negated(int16_t v, bool negate) { return negate ? Sub16(0, v) : v; }

}  // namespace

TrackShape ShapeTrack(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t width) {
  // Read unsigned: a width past 32767 (a filled oblong of a huge radius) stays a width.
  const uint16_t w = static_cast<uint16_t>(static_cast<uint16_t>(width) | 1);
  const uint16_t hw = static_cast<uint16_t>(w >> 1);
  const int16_t h = static_cast<int16_t>(hw);
  const int16_t dx = Sub16(x2, x1), dy = Sub16(y2, y1);
  if (dy == 0)
    return TrackShape{TrackCase::Horizontal, hw, {x1, Add16(y1, h)}, {x1, Sub16(y1, h)}, {x2, Add16(y1, h)},
                      {x2, Sub16(y1, h)}};
  if (dx == 0)
    return TrackShape{TrackCase::Vertical, hw, {Sub16(x1, h), y1}, {Add16(x1, h), y1}, {Sub16(x1, h), y2},
                      {Add16(x1, h), y2}};
  const uint32_t adx = static_cast<uint32_t>(Abs32(dx));
  const uint32_t ady = static_cast<uint32_t>(Abs32(dy));
  if (adx == ady) {
    const int16_t off = static_cast<int16_t>(((uint32_t{w} * 7071 + 5000) / 10000) >> 1);
    return Corners(TrackCase::Diagonal, hw, x1, y1, x2, y2, Negated(off, dy < 0), Negated(off, dx >= 0));
  }
  const uint16_t l = ApproximateLength(dx, dy);
  const int16_t ox = static_cast<int16_t>(RoundDiv(uint32_t{w} * ady, l) >> 1);
  const int16_t oy = static_cast<int16_t>(RoundDiv(uint32_t{w} * adx, l) >> 1);
  return Corners(TrackCase::General, hw, x1, y1, x2, y2, Negated(ox, dy < 0), Negated(oy, dx > 0));
}

namespace {

void Line(TrackCorner p, TrackCorner q) { DrawLine(p.x, p.y, q.x, q.y); }

// The smallest and largest corner y: the rows the outline reaches.
struct CornerRows {
  int16_t top, bottom;
};

CornerRows RowsOf(const TrackShape& t) {
  return CornerRows{Min16(Min16(t.a1.y, t.b1.y), Min16(t.a2.y, t.b2.y)),
                    Max16(Max16(t.a1.y, t.b1.y), Max16(t.a2.y, t.b2.y))};
}

// Diagonal and general tracks whose corners all lie beyond one edge are dropped whole. At
// zoom 1 the bottom is the SpanTable's last row; at other zooms that limit counts world rows
// as screen rows and would drop tracks still in the window, so the window's bottom serves.
bool Rejected(const TrackShape& t) {
  const TrackCorner c[4] = {t.a1, t.b1, t.a2, t.b2};
  int16_t minX = c[0].x, maxX = c[0].x;
  for (const TrackCorner& p : c) {
    minX = Min16(minX, p.x);
    maxX = Max16(maxX, p.x);
  }
  const CornerRows rows = RowsOf(t);
  const int16_t bottom = state.zoom == 1 ? SpanRowLimit() : state.clipYMax;
  return minX > state.clipXMax || maxX < state.clipXMin || rows.top > bottom || rows.bottom < state.clipYMin;
}

// Floor and ceiling of n / k for k > 0, n of either sign.
int32_t FloorDiv(int32_t n, int32_t k) { return n >= 0 ? n / k : -((-n + k - 1) / k); }
int32_t CeilDiv(int32_t n, int32_t k) { return -FloorDiv(-n, k); }

// The passes p of 0..passes - 1 at which g0 + k p lies within lo..hi: first > last if none.
struct PassRange {
  int32_t first, last;
};

PassRange PassesWithin(int32_t g0, int32_t k, int32_t lo, int32_t hi, int32_t passes) {
  if (k < 0) return PassesWithin(-g0, -k, -hi, -lo, passes);
  PassRange r{0, passes - 1};
  if (k == 0) return g0 >= lo && g0 <= hi ? r : PassRange{1, 0};
  r.first = Max32(r.first, CeilDiv(lo - g0, k));
  r.last = Min32(r.last, FloorDiv(hi - g0, k));
  return r;
}

// A filled 45-degree track: parallel lines stepping in toward the centre line, with the
// diagonals between neighbours filled by the copies moved one unit back.
void FillDiagonal(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const TrackShape& t) {
  // A line with both ends beyond one edge of the window draws nothing. A track thousands of
  // units wide is mostly such lines, so they are left out here, where two outcodes decide,
  // rather than handed to DrawLine by the ten thousand; the track sets the position at its end.
  const ClipWindow w = CurrentClipWindow();
  const auto line = [&w](int16_t xa, int16_t ya, int16_t xb, int16_t yb) {
    if ((OutCode(xa, ya, w) & OutCode(xb, yb, w)) == 0) DrawLine(xa, ya, xb, yb);
  };
  const int16_t si0 = Sub16(t.a1.x, x1), di0 = Sub16(t.a1.y, y1);
  const int16_t sx = si0 > 0 ? -1 : si0 < 0 ? 1 : 0;
  const int16_t sy = di0 > 0 ? -1 : di0 < 0 ? 1 : 0;
  const int32_t passes = di0 == 0 ? 1 : Abs32(di0);  // di steps to 0, one unit a pass
  const auto pass = [&](int32_t p) {
    const int16_t si = Wrap16(si0 + p * sx), di = Wrap16(di0 + p * sy);
    line(Sub16(x1, si), Sub16(Sub16(y1, di), sy), Sub16(Sub16(x2, si), sx), Sub16(y2, di));
    line(Sub16(x1, si), Sub16(y1, di), Sub16(x2, si), Sub16(y2, di));
    line(Add16(Add16(x1, si), sx), Add16(y1, di), Add16(x2, si), Add16(Add16(y2, di), sy));
    line(Add16(x1, si), Add16(y1, di), Add16(x2, si), Add16(y2, di));
  };
  // The lines all run along the centre line, so x - y (or x + y across the other diagonal)
  // is the same at both ends of each, give or take the unit the in-between copies are moved
  // back, and it changes by 2 from pass to pass. The clipper's cut points stay within 4
  // units of the line in either axis, so a line whose value lies more than 8 beyond the
  // window's own draws nothing, and only the passes near the window are run: a band wider
  // than the screen costs what its lines across the screen cost. Lines whose ends wrap past
  // 16 bits are beyond the limits and keep the walk of every pass, as narrow bands do.
  constexpr int32_t kFewPasses = 16;  // a band no wider than this is walked whole
  const int32_t reach = Abs32(si0) + 1;  // the corners' offset and the copies' unit
  const bool unwrapped = Min32(Min32(x1, x2), Min32(y1, y2)) - reach >= INT16_MIN &&
                         Max32(Max32(x1, x2), Max32(y1, y2)) + reach <= INT16_MAX;
  if (!unwrapped || passes <= kFewPasses) {
    for (int32_t p = 0; p < passes; ++p) pass(p);
  } else {
    const int32_t s = Sub16(x2, x1) == Sub16(y2, y1) ? 1 : -1;  // x - y or x + y
    const auto along = [s](int32_t x, int32_t y) { return x - s * y; };
    constexpr int32_t kMargin = 16;  // the clipper's 8, the copies' unit, and to spare
    const int32_t lo = Min32(along(w.xMin, w.yMin), along(w.xMin, w.yMax)) - kMargin;
    const int32_t hi = Max32(along(w.xMax, w.yMin), along(w.xMax, w.yMax)) + kMargin;
    const int32_t k = s * sy - sx;  // the change a pass of the lines (x1 - si, y1 - di)
    const PassRange a = PassesWithin(along(x1 - si0, y1 - di0), k, lo, hi, passes);
    const PassRange b = PassesWithin(along(x1 + si0, y1 + di0), -k, lo, hi, passes);
    for (int32_t p = 0; p < passes; ++p) {
      if ((p < a.first || p > a.last) && (p < b.first || p > b.last)) {
        // On to the next pass of either range.
        int32_t next = passes;
        if (a.first <= a.last && a.first > p) next = Min32(next, a.first);
        if (b.first <= b.last && b.first > p) next = Min32(next, b.first);
        if (next >= passes) break;
        p = next;
      }
      pass(p);
    }
  }
  DrawLine(x1, y1, x2, y2);
}

// Zoom 1: the outline's world rows into the SpanTable, one screen run per row.
void FillGeneralAtZoomOne(const TrackShape& t) {
  const CornerRows reach = RowsOf(t);
  if (BeginSpanTable(int32_t{reach.top} - state.clipYMin, int32_t{reach.bottom} - state.clipYMin) <= 0)
    return;  // no rows on the screen, or no ScratchBuffer
  // Opposite sides are copies of each other, moved (B1 - A1 and A2 - A1) as long as no corner
  // wrapped round the 16-bit range: then each pair goes in as one walk.
  const int32_t acrossX = int32_t{t.b1.x} - t.a1.x, acrossY = int32_t{t.b1.y} - t.a1.y;
  const int32_t alongX = int32_t{t.a2.x} - t.a1.x, alongY = int32_t{t.a2.y} - t.a1.y;
  if (int32_t{t.b2.x} - t.a2.x == acrossX && int32_t{t.b2.y} - t.a2.y == acrossY) {
    WalkEdgeAndCopy(t.a1.x, t.a1.y, t.a2.x, t.a2.y, acrossX, acrossY);
    WalkEdgeAndCopy(t.a1.x, t.a1.y, t.b1.x, t.b1.y, alongX, alongY);
  } else {
    WalkEdge(t.a1.x, t.a1.y, t.a2.x, t.a2.y);
    WalkEdge(t.a1.x, t.a1.y, t.b1.x, t.b1.y);
    WalkEdge(t.b1.x, t.b1.y, t.b2.x, t.b2.y);
    WalkEdge(t.a2.x, t.a2.y, t.b2.x, t.b2.y);
  }
  FillSpanRows(Min16(Min16(t.a1.x, t.b1.x), Min16(t.a2.x, t.b2.x)), Max16(Max16(t.a1.x, t.b1.x), Max16(t.a2.x, t.b2.x)));
}

// Other zooms: a table by screen row (entry w is screen row originY + w, x as a screen
// offset from originX). Each edge goes in as the screen line the outline draws for it, so
// the body meets the outline pixel for pixel; the parts of the edges beyond the window's
// left and right edges mark their rows as reaching that edge, where the window cuts the body.
class MappedQuad {
 public:
  bool Begin(const TrackShape& t) {
    window_ = CurrentClipWindow();
    if (window_.xMax < window_.xMin || window_.yMax < window_.yMin) return false;
    lastColumn_ = static_cast<int16_t>(ZoomLookup(Offset(window_.xMax, window_.xMin)));
    const int32_t lastRow = ZoomLookup(Offset(window_.yMax, window_.yMin));
    const int32_t screenRows = int32_t{info.maxY} - state.originY;
    // Only the screen rows of the quad's own rows inside the window take points.
    const CornerRows reach = RowsOf(t);
    if (reach.top > window_.yMax || reach.bottom < window_.yMin) return false;
    const int32_t from = Row(Max16(reach.top, window_.yMin)), to = Row(Min16(reach.bottom, window_.yMax));
    rows_ =
        BeginSpanRows(0, (lastRow < screenRows ? lastRow : screenRows) + 1, INT16_MAX, INT16_MIN, from, to);
    return rows_ > 0;
  }

  // The edge p-q, clipped as DrawLine(p, q) clips it.
  void Enter(TrackCorner p, TrackCorner q) const {
    WorldSegment s{p.x, p.y, q.x, q.y};
    if (ClipLine(s, window_)) WalkEdge(Column(s.x1), Row(s.y1), Column(s.x2), Row(s.y2));
    if (OutCode(p.x, p.y, window_) == 0 && OutCode(q.x, q.y, window_) == 0) return;
    // A point on the edge column counts too: the clipper's cut point may stop a row short of
    // the rows whose stepped points sit on that column.
    const int16_t beyondRight = Add16(lastColumn_, 1);
    WalkEdgePoints(p.x, p.y, q.x, q.y, [&](int16_t x, int16_t y) {
      if (y < window_.yMin || y > window_.yMax) return;
      if (x <= window_.xMin) RecordSpanPoint(-1, Row(y));
      else if (x >= window_.xMax) RecordSpanPoint(beyondRight, Row(y));
    });
  }

  void Fill() const {
    const SpanEntries live = LiveSpanEntries();
    for (int16_t w = live.first; w < live.end; ++w) {
      const Span span = ReadSpan(w);
      if (span.minX > span.maxX || span.maxX < 0 || span.minX > lastColumn_) continue;
      DrawScreenSpan(int32_t{state.originX} + Max16(span.minX, 0),
                     int32_t{state.originX} + Min16(span.maxX, lastColumn_), int32_t{state.originY} + w);
    }
  }

 private:
  static uint16_t Offset(int16_t v, int16_t min) { return static_cast<uint16_t>(Sub16(v, min)); }
  int16_t Column(int16_t x) const { return static_cast<int16_t>(ZoomLookup(Offset(x, window_.xMin))); }
  int16_t Row(int16_t y) const { return static_cast<int16_t>(ZoomLookup(Offset(y, window_.yMin))); }

  ClipWindow window_{};
  int16_t lastColumn_ = 0;
  int16_t rows_ = 0;
};

void FillGeneralZoomed(const TrackShape& t) {
  MappedQuad quad;
  if (!quad.Begin(t)) return;
  // The outline's four lines, in its order and directions.
  quad.Enter(t.a1, t.b1);
  quad.Enter(t.a1, t.a2);
  quad.Enter(t.b2, t.b1);
  quad.Enter(t.b2, t.a2);
  quad.Fill();
}

// A track from its shape, of any width.
void DrawShapedTrack(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const TrackShape& t, uint8_t mode) {
  const bool straight = t.kind == TrackCase::Horizontal || t.kind == TrackCase::Vertical;
  if (straight || !Rejected(t)) {
    if (mode == 0) {
      Line(t.a1, t.b1);
      Line(t.a1, t.a2);
      Line(t.b2, t.b1);
      Line(t.b2, t.a2);
    } else {
      switch (t.kind) {
        case TrackCase::Horizontal:
        case TrackCase::Vertical:
          FillRect(Min16(t.a1.x, t.b2.x), Min16(t.a1.y, t.b2.y), Max16(t.a1.x, t.b2.x),
                   Max16(t.a1.y, t.b2.y));
          break;
        case TrackCase::Diagonal: FillDiagonal(x1, y1, x2, y2, t); break;
        case TrackCase::General:
          if (state.zoom == 1) FillGeneralAtZoomOne(t);
          else FillGeneralZoomed(t);
          break;
      }
      if (mode == 2 && t.halfWidth >= 2) {
        const int16_t r = static_cast<int16_t>(t.halfWidth);
        FillCircle(x2, y2, r);
        FillCircle(x1, y1, r);
      }
    }
  }
  state.posX = x2;
  state.posY = y2;
}

// The host's limits for a track of a width that is not negative: corners within the 16-bit
// range, and for a sloped track ends no more than 21,845 apart in either axis.
bool WithinTrackLimits(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const TrackShape& t) {
  // Each corner lies less than 32,768 from its end, so the 16-bit difference is its offset.
  const auto fits = [](int16_t end, int16_t corner) {
    const int32_t c = int32_t{end} + Sub16(corner, end);
    return c >= INT16_MIN && c <= INT16_MAX;
  };
  if (!fits(x1, t.a1.x) || !fits(y1, t.a1.y) || !fits(x1, t.b1.x) || !fits(y1, t.b1.y) || !fits(x2, t.a2.x) ||
      !fits(y2, t.a2.y) || !fits(x2, t.b2.x) || !fits(y2, t.b2.y))
    return false;
  if (t.kind == TrackCase::Horizontal || t.kind == TrackCase::Vertical) return true;
  const int32_t dx = int32_t{x2} - x1, dy = int32_t{y2} - y1;
  return dx >= -21845 && dx <= 21845 && dy >= -21845 && dy <= 21845;
}

}  // namespace

void DrawTrack(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t width, uint8_t mode) {
  const TrackShape t = ShapeTrack(x1, y1, x2, y2, width);
  // Beyond the limits, the cheapest safe choice: nothing is drawn, and the position still
  // moves to the end. A negative width read unsigned (64,537 for -1000), or a 45-degree
  // band longer than any within the limits, made the costliest calls there were; corners
  // past 16 bits would wrap round to the far side of the world.
  if (width < 0 || !WithinTrackLimits(x1, y1, x2, y2, t)) {
    state.posX = x2;
    state.posY = y2;
    return;
  }
  DrawShapedTrack(x1, y1, x2, y2, t, mode);
}

void DrawTrackOfWidth(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t width, uint8_t mode) {
  DrawShapedTrack(x1, y1, x2, y2, ShapeTrack(x1, y1, x2, y2, static_cast<int16_t>(width)), mode);
}

void DrawTrackRel(int16_t dx, int16_t dy, int16_t width, uint8_t mode) {
  DrawTrack(state.posX, state.posY, Add16(state.posX, dx), Add16(state.posY, dy), width, mode);
}

}  // namespace gm720
