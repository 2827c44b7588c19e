#include "shapes/arc_band.h"

#include "shapes/span_table.h"
#include "state/driver_state.h"
#include "state/word_math.h"
#include "world/clipped_lines.h"
#include "world/coordinates.h"

namespace gm720 {

namespace {

int32_t Clamp32(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// World rows per screen row under the mapping in force: the first offset the ZoomTable
// sends to screen row 1. That is the zoom, unless RestoreState brought back a zoom the
// table was not built for; then the table's own, which is what DrawLine maps by.
uint16_t WorldRowsPerScreenRow() {
  for (uint16_t v = 1; v < 32768; ++v)
    if (ZoomLookup(v) != 0) return v;
  return 1;
}

// The band's outline goes into the SpanTable by the screen row each world row lands on,
// entry i holding screen row originY + i. At zoom 1 that is the world row clipYMin + i, as
// ever; at larger zooms the several world rows of one screen row share an entry, so the
// whole visible band fits in at most maxY + 1 entries and each screen row is drawn once,
// which keeps Xor bands clean.
struct BandTable {
  int16_t cx, cy;
  int16_t ymin, ymax;
  int16_t count;
  uint16_t zoom;  // world rows per entry
  bool exact;     // entry k holds world rows ymin + k zoom and the zoom - 1 after it

  // The world rows, relative to the centre, that can land in an entry.
  int32_t FirstRow() const { return int32_t{ymin} - cy; }
  int32_t LastRow() const {
    const int32_t last = int32_t{ymin} + int32_t{count} * zoom - 1;
    return (last < ymax ? last : ymax) - int32_t{cy};
  }

  void Enter(int16_t x, int32_t y) const {
    const int32_t row = int32_t{cy} + y;
    if (row < ymin || row > ymax) return;
    const uint16_t entry = ZoomLookup(static_cast<uint16_t>(row - ymin));
    if (entry >= count) return;
    RecordSpanPoint(Add16(cx, x), Wrap16(int32_t{ymin} + entry));
  }

  // The world row whose span is drawn for entry i: the first that maps to its screen row.
  int16_t DrawRow(int16_t i) const { return Wrap16(int32_t{ymin} + int32_t{i} * zoom); }
};

// The first k of lo..hi for which below(k) is false, below being true up to some k and false
// after it; hi + 1 if none.
template <typename Below>
int32_t FirstNotBelow(int32_t lo, int32_t hi, Below&& below) {
  int32_t end = hi + 1;
  while (lo < end) {
    const int32_t mid = lo + (end - lo) / 2;
    if (below(mid)) lo = mid + 1;
    else end = mid;
  }
  return lo;
}

// The points of the edge whose rows can reach the table: an edge's rows rise or fall with
// its steps, so those of the table's rows are one run of steps, found by halving rather than
// walked to (a band of outer radius 32,767 has edges that long).
void EnterStraightEdge(const BandTable& t, BandPoint p0, BandPoint p1) {
  const StraightEdge e = MakeStraightEdge(p0, p1);
  const int32_t first = t.FirstRow(), last = t.LastRow();
  const auto row = [&e](int32_t k) { return int32_t{StraightEdgePoint(e, k).y}; };
  const int32_t y0 = row(0), y1 = row(e.steps);
  int32_t from = 0, to = e.steps;
  if (Min32(y0, y1) < first || Max32(y0, y1) > last) {
    // Steps whose row lies before the table's rows come first on a rising edge, after them
    // on a falling one.
    const bool rising = y1 >= y0;
    from = rising ? FirstNotBelow(0, e.steps, [&](int32_t k) { return row(k) < first; })
                  : FirstNotBelow(0, e.steps, [&](int32_t k) { return row(k) > last; });
    to = rising ? FirstNotBelow(from, e.steps, [&](int32_t k) { return row(k) <= last; }) - 1
                : FirstNotBelow(from, e.steps, [&](int32_t k) { return row(k) >= first; }) - 1;
  }
  for (int32_t k = from; k <= to; ++k) {
    const BandPoint p = StraightEdgePoint(e, k);
    t.Enter(p.x, p.y);
  }
}

// One point per row from the one corner's row to the other's. Rows that cannot reach the
// table are left out: they would be ignored anyway, and each costs a square root. Where an
// entry holds several world rows, the arc's x on them rises or falls with the distance from
// the centre row, so only the entry's first and last rows (and the centre row, where the arc
// is widest) can hold its extremes.
void EnterArcEdge(const BandTable& t, int16_t ya, int16_t yb, int16_t rho, BandHalf half) {
  int32_t from = ya < yb ? ya : yb;
  int32_t to = ya < yb ? yb : ya;
  if (from < t.FirstRow()) from = t.FirstRow();
  if (to > t.LastRow()) to = t.LastRow();
  const bool sharedEntries = t.exact && t.zoom != 1;
  for (int32_t y = from; y <= to;) {
    int32_t end = y;
    if (sharedEntries) {
      const int32_t offset = int32_t{t.cy} + y - t.ymin;  // within the window, not negative
      end = Min32(to, (offset / t.zoom + 1) * t.zoom - 1 - offset + y);
    }
    // The entry's first row, the centre row if the entry holds it, its last row.
    for (int32_t at = y;;) {
      t.Enter(ArcX(at, rho, half), at);
      if (at == end) break;
      at = at < 0 && end > 0 ? 0 : end;
    }
    y = end + 1;
  }
}

}  // namespace

void FillArcBand(int16_t cx, int16_t cy, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t radius,
                 int16_t width) {
  const int16_t w = static_cast<int16_t>(width | 1);
  if (radius <= 0) return;
  const int32_t outer = int32_t{radius} + w - 1;
  // An outer radius past 32767 would wrap negative in a word: nothing either way.
  if (outer <= 0 || outer > 32767) return;
  const int16_t r = radius, R = static_cast<int16_t>(outer);

  if (int32_t{cx} - R > state.clipXMax || int32_t{cx} + R < state.clipXMin ||
      int32_t{cy} - R > state.clipYMax || int32_t{cy} + R < state.clipYMin)
    return;

  const int16_t ax = Sub16(x1, cx), ay = Sub16(y1, cy);
  const int16_t bx = Sub16(x2, cx), by = Sub16(y2, cy);
  const BandHalf half = ChooseBandHalf(ax, ay, bx, by);
  if (half == BandHalf::None) return;

  // Zoom 0 maps nothing sensibly: draw nothing.
  if (state.zoom == 0) return;

  const BandCorners c = ComputeBandCorners(ax, ay, bx, by, r, R, half);

  // The table is cut to the ScratchBuffer, and is empty without one. Only the entries of
  // the rows between the band's highest and lowest corner are set up and read.
  const int16_t top = Min16(Min16(c.ain.y, c.aout.y), Min16(c.bin.y, c.bout.y));
  const int16_t bottom = Max16(Max16(c.ain.y, c.aout.y), Max16(c.bin.y, c.bout.y));
  const int32_t first = Clamp32(int32_t{cy} + top, state.clipYMin, state.clipYMax);
  const int32_t last = Clamp32(int32_t{cy} + bottom, state.clipYMin, state.clipYMax);
  const auto entry = [](int32_t row) {
    return int32_t{ZoomLookup(static_cast<uint16_t>(row - state.clipYMin))};
  };
  const int16_t count = int32_t{cy} + top > state.clipYMax || int32_t{cy} + bottom < state.clipYMin
                            ? BeginSpanTable(1, 0)
                            : BeginSpanTable(entry(first), entry(last));
  if (count <= 0) return;
  // The ZoomTable as the last SetZoom built it for the whole window, or no table at all.
  const uint16_t perEntry = WorldRowsPerScreenRow();
  const bool exact = state.zoom == 1 ||
                     (state.zoom == state.builtZoom && perEntry == state.zoom &&
                      int32_t{state.clipYMax} - state.clipYMin < int32_t{ZoomTableSteps(state.zoom)} * state.zoom);
  const BandTable table{cx, cy, state.clipYMin, state.clipYMax, count, perEntry, exact};

  EnterStraightEdge(table, c.ain, c.aout);
  EnterStraightEdge(table, c.bin, c.bout);
  EnterArcEdge(table, c.ain.y, c.bin.y, r, half);
  EnterArcEdge(table, c.aout.y, c.bout.y, R, half);

  const SpanEntries live = LiveSpanEntries();
  for (int16_t i = live.first; i < live.end; ++i) {
    const Span s = ReadSpan(i);
    if (s.minX > state.clipXMax || s.maxX < state.clipXMin) continue;
    const int16_t y = table.DrawRow(i);
    DrawLine(s.minX, y, s.maxX, y);
  }
}

}  // namespace gm720
