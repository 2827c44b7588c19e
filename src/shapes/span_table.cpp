#include "shapes/span_table.h"

#include "platform/platform.h"
#include "raster/pixel_line.h"
#include "state/driver_state.h"
#include "state/word_math.h"

namespace gm720 {

namespace {

constexpr uint16_t kEntryBytes = 4;

FarPtr EntryAddress(int16_t index) {
  return FarAdd(info.scratchBuffer, static_cast<uint16_t>(index * kEntryBytes));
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
  // Rows no point can reach would only be set empty and read back empty.
  if (from < 0) from = 0;
  if (to >= count) to = count - 1;
  if (from > to) return rows.count;
  rows.first = static_cast<int16_t>(from);
  rows.end = static_cast<int16_t>(to + 1);
  for (int16_t i = rows.first; i < rows.end; ++i) {
    const FarPtr entry = EntryAddress(i);
    platform::FarWrite16(entry, static_cast<uint16_t>(emptyMin));
    platform::FarWrite16(FarAdd(entry, 2), static_cast<uint16_t>(emptyMax));
  }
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
  const FarPtr entry = EntryAddress(static_cast<int16_t>(index));
  if (x < static_cast<int16_t>(platform::FarRead16(entry)))
    platform::FarWrite16(entry, static_cast<uint16_t>(x));
  const FarPtr maxEntry = FarAdd(entry, 2);
  if (x > static_cast<int16_t>(platform::FarRead16(maxEntry)))
    platform::FarWrite16(maxEntry, static_cast<uint16_t>(x));
}

Span ReadSpan(int16_t index) {
  const SpanRows& rows = state.spanRows;
  if (index < rows.first || index >= rows.end || !TableLive()) return Span{rows.emptyMin, rows.emptyMax};
  const FarPtr entry = EntryAddress(index);
  return Span{static_cast<int16_t>(platform::FarRead16(entry)),
              static_cast<int16_t>(platform::FarRead16(FarAdd(entry, 2)))};
}

// Flattened, as FillSpanRows is: the walk, its points and their far words in one loop, since
// the image's size-first code would otherwise call through three lambdas for every point.
[[gnu::flatten]] void WalkEdge(int16_t xa, int16_t ya, int16_t xb, int16_t yb) {
  if (!TableLive()) return;
  // RecordSpanPoint inside the walk, with the table's bounds and address read once.
  const SpanRows& rows = state.spanRows;
  const int32_t firstRow = rows.firstRow, first = rows.first, end = rows.end;
  const FarPtr table = info.scratchBuffer;
  WalkEdgePoints(xa, ya, xb, yb, [&](int16_t x, int16_t y) {
    const int32_t index = int32_t{y} - firstRow;
    if (index < first || index >= end) return;
    const FarPtr entry = FarAdd(table, static_cast<uint16_t>(index * kEntryBytes));
    if (x < static_cast<int16_t>(platform::FarRead16(entry)))
      platform::FarWrite16(entry, static_cast<uint16_t>(x));
    const FarPtr maxEntry = FarAdd(entry, 2);
    if (x > static_cast<int16_t>(platform::FarRead16(maxEntry)))
      platform::FarWrite16(maxEntry, static_cast<uint16_t>(x));
  });
}

[[gnu::flatten]] void FillSpanRows() {
  const SpanEntries live = LiveSpanEntries();
  const int16_t xmin = state.clipXMin, xmax = state.clipXMax;
  for (int16_t i = live.first; i < live.end; ++i) {
    const Span span = ReadSpan(i);
    if (span.minX > xmax || span.maxX < xmin) continue;  // untouched, or beside the window
    const int16_t l = Max16(span.minX, xmin), r = Min16(span.maxX, xmax);
    DrawScreenSpan(int32_t{l} - xmin + state.originX, int32_t{r} - xmin + state.originX,
                   int32_t{state.originY} + i);
  }
}

void DrawScreenSpan(int32_t sl, int32_t sr, int32_t sy) {
  if (sl > info.maxX || sr < 0 || sy < 0 || sy > info.maxY) return;
  if (sl < 0) sl = 0;
  if (sr > info.maxX) sr = info.maxX;
  DrawScreenRun(static_cast<int16_t>(sl), static_cast<int16_t>(sr), static_cast<int16_t>(sy));
}

}  // namespace gm720
