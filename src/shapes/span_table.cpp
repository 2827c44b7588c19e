#include "shapes/span_table.h"

#include "platform/platform.h"
#include "raster/pixel_line.h"
#include "raster/screen_runs.h"
#include "state/driver_state.h"
#include "state/word_math.h"

namespace gm720 {

namespace {

constexpr uint16_t kEntryBytes = 4;

// Entry `index` of the table in `segment`. The table starts the ScratchBuffer, a DOS block
// and so at offset 0 of its segment, and holds at most kSpanTableEntries entries: every entry
// lies in the block's first 16 KB. The mask changes no index in range; it tells the compiler
// so, which spares each far word of an entry the test for the end of the segment.
FarPtr Entry(uint16_t segment, int32_t index) {
  constexpr uint16_t kLastEntryOffset = (kSpanTableEntries - 1) * kEntryBytes;
  static_assert((kLastEntryOffset & (kLastEntryOffset + kEntryBytes)) == 0, "the offsets form a mask");
  return FarPtr{static_cast<uint16_t>((index * kEntryBytes) & kLastEntryOffset), segment};
}

int32_t RowLimit32() {
  const int32_t extent = int32_t{state.clipYMax} - state.clipYMin;
  const int32_t onScreen = int32_t{info.maxY} - state.originY;
  return int32_t{state.clipYMin} + (extent < onScreen ? extent : onScreen);
}

// A table still bound to the block it was built in: after FreeBuffers nothing is written.
bool TableLive() {
  const SpanRows& rows = state.spanRows;
  return rows.segment != 0 && rows.segment == info.scratchBuffer.segment;
}

int16_t Saturate16(int32_t v) {
  if (v > INT16_MAX) return INT16_MAX;
  if (v < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(v);
}

}  // namespace

int16_t SpanRowLimit() { return Wrap16(RowLimit32()); }

int16_t BeginSpanRows(int16_t firstRow, int32_t count, int16_t emptyMin, int16_t emptyMax, int32_t from,
                      int32_t to) {
  SpanRows& rows = state.spanRows;
  rows = SpanRows{0, firstRow, 0, 0, 0, emptyMin, emptyMax};
  if (info.scratchBuffer.segment == 0 || count <= 0) return 0;  // no block: nothing to fill
  if (count > kSpanTableEntries) count = kSpanTableEntries;     // never past the block's end
  rows.segment = info.scratchBuffer.segment;
  rows.count = static_cast<int16_t>(count);
  // Every entry of the table starts empty, whatever rows the shape reaches: a host that
  // restores a saved area after a fill gets back the empty entries, not its saved picture.
  platform::FarFill32(
      Entry(rows.segment, 0), static_cast<uint16_t>(rows.count),
      static_cast<uint32_t>(static_cast<uint16_t>(emptyMax)) << 16 | static_cast<uint16_t>(emptyMin));
  // Rows no point can reach are left out of the walks and of the fill: they read as empty.
  if (from < 0) from = 0;
  if (to >= count) to = count - 1;
  if (from > to) return rows.count;
  rows.first = static_cast<int16_t>(from);
  rows.end = static_cast<int16_t>(to + 1);
  return rows.count;
}

int16_t BeginSpanTable(int32_t from, int32_t to) {
  // xmax + 2 and xmin - 2, held at the ends of the 16-bit range so that a window there
  // still leaves its empty rows with min x > max x.
  return BeginSpanRows(state.clipYMin, RowLimit32() - state.clipYMin + 1,
                       Saturate16(int32_t{state.clipXMax} + 2), Saturate16(int32_t{state.clipXMin} - 2), from,
                       to);
}

SpanEntries LiveSpanEntries() { return SpanEntries{state.spanRows.first, state.spanRows.end}; }

void RecordSpanPoint(int16_t x, int16_t y) {
  const SpanRows& rows = state.spanRows;
  const int32_t index = int32_t{y} - rows.firstRow;
  if (index < rows.first || index >= rows.end || !TableLive()) return;
  platform::FarWiden16(Entry(rows.segment, index), x, x);
}

Span ReadSpan(int16_t index) {
  const SpanRows& rows = state.spanRows;
  if (index < rows.first || index >= rows.end || !TableLive()) return Span{rows.emptyMin, rows.emptyMax};
  const FarPtr entry = Entry(rows.segment, index);
  return Span{static_cast<int16_t>(platform::FarRead16(entry)),
              static_cast<int16_t>(platform::FarRead16(FarAdd(entry, 2)))};
}

namespace {

// The rows set up, for the walks' points: entries first..end - 1, world rows top..bottom,
// widened through one view of the table.
struct LiveRows {
  platform::FarView table;
  uint16_t base;  // the byte of row 0's entry, were there one: entry y - firstRow is at 4y - base
  int32_t top, bottom;

  LiveRows()
      : table(state.spanRows.segment),
        base(static_cast<uint16_t>(state.spanRows.firstRow * kEntryBytes)),
        top(int32_t{state.spanRows.firstRow} + state.spanRows.first),
        bottom(int32_t{state.spanRows.firstRow} + state.spanRows.end - 1) {}

  [[gnu::always_inline]] void Enter(int32_t y, int32_t lo, int32_t hi) const {
    if (y < top || y > bottom) return;
    table.Widen16(At(y), static_cast<int16_t>(lo), static_cast<int16_t>(hi));
  }
  // The byte of row y's entry, for y one of the rows set up: exact in 16 bits.
  uint16_t At(int32_t y) const { return static_cast<uint16_t>(static_cast<uint16_t>(y) * kEntryBytes - base); }
  bool HoldAll(int32_t y1, int32_t y2) const { return Min32(y1, y2) >= top && Max32(y1, y2) <= bottom; }
};

}  // namespace

// Flattened, as FillSpanRows is: the walk and its rows' far words in one loop, with the
// table's bounds read once, since the image's size-first code would otherwise call through
// the walk's lambdas for every point.
[[gnu::flatten]] void WalkEdge(int16_t xa, int16_t ya, int16_t xb, int16_t yb) {
  if (!TableLive()) return;
  const LiveRows rows;
  WalkEdgeRows(
      xa, ya, xb, yb, [&](int16_t y, int16_t lo, int16_t hi) { rows.Enter(y, lo, hi); }, rows.top, rows.bottom);
}

// The copy's points are the edge's moved by (dx, dy), since a walk depends on its ends'
// difference alone.
[[gnu::flatten]] void WalkEdgeAndCopy(int16_t xa, int16_t ya, int16_t xb, int16_t yb, int32_t dx,
                                      int32_t dy) {
  if (!TableLive()) return;
  const LiveRows rows;
  // A track wholly inside the rows set up, the usual case, needs no test for each point's row.
  if (rows.HoldAll(ya, yb) && rows.HoldAll(ya + dy, yb + dy)) {
    const uint16_t across = static_cast<uint16_t>(dy * kEntryBytes);
    WalkEdgeRows(xa, ya, xb, yb, [&](int16_t y, int16_t lo, int16_t hi) {
      rows.table.Widen16Pair(rows.At(y), across, lo, hi, static_cast<int16_t>(dx));
    });
    return;
  }
  // Otherwise the rows of the edge and those of its copy that the table holds, in two walks.
  WalkEdgeRows(
      xa, ya, xb, yb, [&](int16_t y, int16_t lo, int16_t hi) { rows.Enter(y, lo, hi); }, rows.top, rows.bottom);
  WalkEdgeRows(
      xa, ya, xb, yb, [&](int16_t y, int16_t lo, int16_t hi) { rows.Enter(y + dy, lo + dx, hi + dx); },
      rows.top - dy, rows.bottom - dy);
}

// The rows top to bottom, each as ReadSpan gives it, drawn as DrawScreenSpan draws it: cut to
// the window and then to the screen. Both cuts are made here at once, in world columns, and
// the rows that map off the screen are left out before the loop, so that each row is one read
// of its entry, two cuts and its run; no cuts at all when the outline lies within them.
[[gnu::flatten]] void FillSpanRows(int16_t reachLeft, int16_t reachRight) {
  if (!TableLive()) return;
  const SpanRows& rows = state.spanRows;
  const int32_t shift = int32_t{state.originX} - state.clipXMin;  // world column to screen
  // The screen's own extent bounds the cuts as well: no run reaches past the adapter's rows.
  const int32_t lastX = Min32(info.maxX, kScreenWidth - 1), lastY = Min32(info.maxY, kScreenHeight - 1);
  const int32_t left = Max32(state.clipXMin, -shift), right = Min32(state.clipXMax, lastX - shift);
  const int32_t first = Max32(rows.first, -int32_t{state.originY});
  const int32_t end = Min32(rows.end, lastY - state.originY + 1);
  // A window and a screen with no common column draw nothing; otherwise both bounds are
  // columns of the 16-bit range, and every run cut to them maps onto the screen.
  if (left > right || first >= end) return;
  // Entry i, shown on screen row originY + i, is at byte 4i: exact in 16 bits, since no
  // entry lies past kSpanTableEntries.
  platform::RowRuns runs{};
  runs.at = static_cast<uint16_t>(first * kEntryBytes);
  runs.y = static_cast<uint16_t>(state.originY + first);
  runs.yEnd = static_cast<uint16_t>(state.originY + end);
  runs.shift = static_cast<int16_t>(shift);
  runs.left = static_cast<int16_t>(left);
  runs.right = static_cast<int16_t>(right);
  DrawRowRuns(rows.segment, runs, !(reachLeft >= left && reachRight <= right));
}

void DrawScreenSpan(int32_t sl, int32_t sr, int32_t sy) {
  if (sl > info.maxX || sr < 0 || sy < 0 || sy > info.maxY) return;
  if (sl < 0) sl = 0;
  if (sr > info.maxX) sr = info.maxX;
  DrawScreenRun(static_cast<int16_t>(sl), static_cast<int16_t>(sr), static_cast<int16_t>(sy));
}

}  // namespace gm720
