#pragma once
// The SpanTable: per world row from clipYMin to the row limit, the leftmost and rightmost x
// an outline reached, kept at the start of the ScratchBuffer. Filled tracks and arc bands
// enter their outlines here and then draw one span per row.
#include <cstdint>

namespace gm720 {

// The ScratchBuffer's 16 KB hold this many four-byte entries; a table never grows past it.
inline constexpr int16_t kSpanTableEntries = 4096;

// clipYMin + min(clipYMax - clipYMin, maxY - originY): the last world row entered.
int16_t SpanRowLimit();

// Sets the table up for the rows clipYMin..SpanRowLimit(), every entry empty; returns the
// row count (0 or less: nothing to fill). Without a ScratchBuffer the count is 0 and every
// point is ignored.
int16_t BeginSpanTable();
void RecordSpanPoint(int16_t x, int16_t y);

struct Span {
  int16_t minX;
  int16_t maxX;  // below minX while no point reached the row
};

// The entry of world row clipYMin + index. Outside the table: an empty span.
Span ReadSpan(int16_t index);
void WalkEdge(int16_t xa, int16_t ya, int16_t xb, int16_t yb);

// Draws the table's rows as screen runs, mapped as at zoom 1, cut to the clip window and the
// screen.
void FillSpanRows();

// The same store set up for other rows: `count` rows from firstRow, each starting as
// (emptyMin, emptyMax); returns the count actually held (cut to the ScratchBuffer).
// RecordSpanPoint and ReadSpan then work on these rows.
int16_t BeginSpanRows(int16_t firstRow, int32_t count, int16_t emptyMin, int16_t emptyMax);

// The points of the straight edge (xa, ya)-(xb, yb), stepped as DrawScreenLine steps its
// sloped lines (so a line and its reverse give the same points), each handed to visit(x, y).
template <typename Visit>
void WalkEdgePoints(int16_t xa, int16_t ya, int16_t xb, int16_t yb, Visit&& visit) {
  // 32-bit working values: the ends may lie anywhere in the 16-bit range.
  int32_t x0 = xa, y0 = ya, x1 = xb, y1 = yb;
  const int32_t a = x1 > x0 ? x1 - x0 : x0 - x1;
  const int32_t b = y1 > y0 ? y1 - y0 : y0 - y1;
  if (a == b) {
    const int32_t xstep = (x1 - x0 == y1 - y0) ? 1 : -1;
    if (y1 < y0) {
      int32_t t = x0; x0 = x1; x1 = t;
      t = y0; y0 = y1; y1 = t;
    }
    for (int32_t y = y0, x = x0; y <= y1; ++y, x += xstep)
      visit(static_cast<int16_t>(x), static_cast<int16_t>(y));
    return;
  }
  if (a > b) {
    if (x0 > x1) {
      int32_t t = x0; x0 = x1; x1 = t;
      t = y0; y0 = y1; y1 = t;
    }
    const int32_t ystep = y0 <= y1 ? 1 : -1;
    int32_t d = 2 * b - a;
    for (int32_t x = x0, y = y0;; ++x) {
      visit(static_cast<int16_t>(x), static_cast<int16_t>(y));
      if (x >= x1) return;
      if (d > 0) {
        y += ystep;
        d += 2 * b - 2 * a;
      } else {
        d += 2 * b;
      }
    }
  }
  if (y0 > y1) {
    int32_t t = x0; x0 = x1; x1 = t;
    t = y0; y0 = y1; y1 = t;
  }
  const int32_t xstep = x0 <= x1 ? 1 : -1;
  int32_t d = 2 * a - b;
  for (int32_t y = y0, x = x0;; ++y) {
    visit(static_cast<int16_t>(x), static_cast<int16_t>(y));
    if (y >= y1) return;
    if (d > 0) {
      x += xstep;
      d += 2 * a - 2 * b;
    } else {
      d += 2 * a;
    }
  }
}

}  // namespace gm720
