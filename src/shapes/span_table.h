#pragma once
// The SpanTable: per world row from clipYMin to the row limit, the leftmost and rightmost x
// an outline reached, kept at the start of the ScratchBuffer. Filled tracks and arc bands
// enter their outlines here and then draw one span per row.
#include <cstdint>
#include <utility>

#include "state/driver_state.h"
#include "state/word_math.h"

namespace gm720 {

// The ScratchBuffer's 16 KB hold this many four-byte entries; a table never grows past it.
inline constexpr int16_t kSpanTableEntries = kScratchParagraphs * 16 / 4;

// clipYMin + min(clipYMax - clipYMin, maxY - originY): the last world row entered.
int16_t SpanRowLimit();

// Sets the table up for the rows clipYMin..SpanRowLimit(); returns the row count (0 or less:
// nothing to fill). Without a ScratchBuffer the count is 0 and every point is ignored.
// Every entry starts empty; only entries `from` to `to` (the rows the outline can reach)
// take points and are read back, the others reading as empty.
int16_t BeginSpanTable(int32_t from = 0, int32_t to = INT32_MAX);
void RecordSpanPoint(int16_t x, int16_t y);

// The entries set up by the last Begin: first to end - 1.
struct SpanEntries {
  int16_t first;
  int16_t end;
};
SpanEntries LiveSpanEntries();

struct Span {
  int16_t minX;
  int16_t maxX;  // below minX while no point reached the row
};

// The entry of world row clipYMin + index. Outside the table: an empty span.
Span ReadSpan(int16_t index);
void WalkEdge(int16_t xa, int16_t ya, int16_t xb, int16_t yb);
// WalkEdge for the edge and for its copy moved by (dx, dy), in one walk: a track's opposite
// sides. The copy's ends must be the edge's moved exactly, inside the 16-bit range.
void WalkEdgeAndCopy(int16_t xa, int16_t ya, int16_t xb, int16_t yb, int32_t dx, int32_t dy);

// Draws the table's rows as screen runs, mapped as at zoom 1, cut to the clip window and the
// screen. No point entered lies left of reachLeft or right of reachRight.
void FillSpanRows(int16_t reachLeft = INT16_MIN, int16_t reachRight = INT16_MAX);

// The screen run from sl to sr on row sy, left end first, cut to the screen; nothing when
// it misses the screen.
void DrawScreenSpan(int32_t sl, int32_t sr, int32_t sy);

// The same store set up for other rows: `count` rows from firstRow, every one starting as
// (emptyMin, emptyMax), entries `from` to `to` of them live; returns the count actually held
// (cut to the ScratchBuffer). RecordSpanPoint and ReadSpan then work on these rows.
int16_t BeginSpanRows(int16_t firstRow, int32_t count, int16_t emptyMin, int16_t emptyMax, int32_t from = 0,
                      int32_t to = INT32_MAX);

// One Bresenham walk from (u0, v0) to (u1, v1), u0 <= u1, one point per u: the flatter edges
// walk it directly, the steeper ones as their mirror image (u the row, v the column).
template <typename Emit>
void WalkMajorAxis(int32_t u0, int32_t v0, int32_t u1, int32_t v1, int32_t major, int32_t minor,
                   Emit&& emit) {
  const int32_t vstep = v0 <= v1 ? 1 : -1;
  int32_t d = 2 * minor - major;
  for (int32_t u = u0, v = v0;; ++u) {
    emit(static_cast<int16_t>(u), static_cast<int16_t>(v));
    if (u >= u1) return;
    if (d > 0) {  // a tie keeps to the row (or column)
      v += vstep;
      d += 2 * minor - 2 * major;
    } else {
      d += 2 * minor;
    }
  }
}

// The points of the straight edge (xa, ya)-(xb, yb), stepped as DrawScreenLine steps its
// sloped lines (so a line and its reverse give the same points), each handed to visit(x, y).
template <typename Visit>
void WalkEdgePoints(int16_t xa, int16_t ya, int16_t xb, int16_t yb, Visit&& visit) {
  // 32-bit working values: the ends may lie anywhere in the 16-bit range.
  int32_t x0 = xa, y0 = ya, x1 = xb, y1 = yb;
  const int32_t a = Abs32(x1 - x0), b = Abs32(y1 - y0);
  if (a == b) {
    const int32_t xstep = (x1 - x0 == y1 - y0) ? 1 : -1;
    if (y1 < y0) {
      std::swap(x0, x1);
      std::swap(y0, y1);
    }
    for (int32_t y = y0, x = x0; y <= y1; ++y, x += xstep)
      visit(static_cast<int16_t>(x), static_cast<int16_t>(y));
    return;
  }
  if (a > b) {
    if (x0 > x1) {
      std::swap(x0, x1);
      std::swap(y0, y1);
    }
    WalkMajorAxis(x0, y0, x1, y1, a, b, [&](int16_t x, int16_t y) { visit(x, y); });
    return;
  }
  if (y0 > y1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  WalkMajorAxis(y0, x0, y1, x1, b, a, [&](int16_t y, int16_t x) { visit(x, y); });
}

// The points of WalkEdgePoints gathered by row: visit(y, lo, hi) once for each row the edge
// crosses, with the leftmost and the rightmost of its points on that row, which is all a span
// takes from them. A flat edge has several points a row; a steep one has one.
template <typename Visit>
void WalkEdgeRows(int16_t xa, int16_t ya, int16_t xb, int16_t yb, Visit&& visit) {
  int32_t x0 = xa, y0 = ya, x1 = xb, y1 = yb;
  const int32_t a = Abs32(x1 - x0), b = Abs32(y1 - y0);
  if (a <= b) {
    WalkEdgePoints(xa, ya, xb, yb, [&](int16_t x, int16_t y) { visit(y, x, x); });
    return;
  }
  if (x0 > x1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  // WalkMajorAxis's steps, a row at a time: the row changes after a point where d > 0.
  const int16_t ystep = y0 <= y1 ? 1 : -1;
  const int32_t straight = 2 * b, diagonal = 2 * b - 2 * a;
  int32_t d = 2 * b - a;
  const int16_t xe = static_cast<int16_t>(x1);
  for (int16_t x = static_cast<int16_t>(x0), y = static_cast<int16_t>(y0);;
       y = static_cast<int16_t>(y + ystep)) {
    const int16_t lo = x;
    for (; d <= 0 && x < xe; ++x) d += straight;
    visit(y, lo, x);
    if (x >= xe) return;
    d += diagonal;
    ++x;
  }
}

}  // namespace gm720
