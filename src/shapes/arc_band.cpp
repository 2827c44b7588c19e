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

void EnterStraightEdge(const BandTable& t, BandPoint p0, BandPoint p1) {
  const StraightEdge e = MakeStraightEdge(p0, p1);
  for (int32_t k = 0; k <= e.steps; ++k) {
    const BandPoint p = StraightEdgePoint(e, k);
    t.Enter(p.x, p.y);
  }
}

// One point per row from the one corner's row to the other's. Rows that cannot reach the
// table are left out: they would be ignored anyway, and each costs a square root.
void EnterArcEdge(const BandTable& t, int16_t ya, int16_t yb, int16_t rho, BandHalf half) {
  int32_t from = ya < yb ? ya : yb;
  int32_t to = ya < yb ? yb : ya;
  if (from < t.FirstRow()) from = t.FirstRow();
  if (to > t.LastRow()) to = t.LastRow();
  for (int32_t y = from; y <= to; ++y) t.Enter(ArcX(y, rho, half), y);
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
  const BandTable table{cx, cy, state.clipYMin, state.clipYMax, count, WorldRowsPerScreenRow()};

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
