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

// Where WalkMajorAxis stands at its point k (k steps from u0): m minor steps taken and the
// decision value d there. After k steps, m is the one integer with 2 major m within
// 2 minor k - major and 2 minor k + major (d stays within 2 minor - 2 major and 2 minor), so
// the walk's state at any point is computed rather than stepped to. Exact for a major axis
// up to 32767 long, which unsigned 32 bits hold.
struct MajorAxisStep {
  int32_t m, d;
};
inline constexpr int32_t kLongestComputedWalk = 32767;
constexpr MajorAxisStep MajorAxisAt(int32_t major, int32_t minor, int32_t k) {
  const uint32_t a = static_cast<uint32_t>(major), b = static_cast<uint32_t>(minor), n = static_cast<uint32_t>(k);
  const uint32_t m = (2 * b * n + a - 1) / (2 * a);
  return MajorAxisStep{static_cast<int32_t>(m), static_cast<int32_t>(2 * b * (n + 1) - a - 2 * a * m)};
}

// The points of WalkEdgePoints gathered by row: visit(y, lo, hi) once for each row the edge
// crosses from rowLo to rowHi, with the leftmost and the rightmost of its points on that row,
// which is all a span takes from them. A flat edge has several points a row; a steep one has
// one. The rows before rowLo are not walked but computed, and the walk stops after rowHi: an
// edge thousands of rows long costs the rows the table holds.
template <typename Visit>
void WalkEdgeRows(int16_t xa, int16_t ya, int16_t xb, int16_t yb, Visit&& visit, int32_t rowLo = -0x10000,
                  int32_t rowHi = 0x10000) {
  int32_t x0 = xa, y0 = ya, x1 = xb, y1 = yb;
  const int32_t a = Abs32(x1 - x0), b = Abs32(y1 - y0);
  if (a <= b) {
    // One point a row, top to bottom, as WalkEdgePoints steps it (a 45-degree edge is the
    // walk whose every step is a minor one).
    if (y0 > y1) {
      std::swap(x0, x1);
      std::swap(y0, y1);
    }
    const int32_t xstep = x0 <= x1 ? 1 : -1;
    int32_t k = Max32(0, rowLo - y0);
    const int32_t last = Min32(b, rowHi - y0);
    if (k > last) return;
    int32_t x = x0, d = 2 * a - b;
    if (k > 0) {
      if (b <= kLongestComputedWalk) {
        const MajorAxisStep at = MajorAxisAt(b, a, k);
        x = x0 + xstep * at.m;
        d = at.d;
      } else {
        for (int32_t j = 0; j < k; ++j) {
          if (d > 0) x += xstep, d += 2 * a - 2 * b;
          else d += 2 * a;
        }
      }
    }
    for (;; ++k) {
      visit(static_cast<int16_t>(y0 + k), static_cast<int16_t>(x), static_cast<int16_t>(x));
      if (k >= last) return;
      if (d > 0) {  // a tie keeps to the column
        x += xstep;
        d += 2 * a - 2 * b;
      } else {
        d += 2 * a;
      }
    }
  }
  if (x0 > x1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  // WalkMajorAxis's steps, a row at a time: the row changes after a point where d > 0.
  const int16_t ystep = y0 <= y1 ? 1 : -1;
  // The rows of interest as minor steps from y0.
  const int32_t mFirst = Max32(0, ystep > 0 ? rowLo - y0 : y0 - rowHi);
  const int32_t mLast = Min32(b, ystep > 0 ? rowHi - y0 : y0 - rowLo);
  if (mFirst > mLast) return;
  const int32_t straight = 2 * b, diagonal = 2 * b - 2 * a;
  int32_t d = 2 * b - a;
  int32_t x = x0;
  if (mFirst > 0) {  // b > 0 here: the first point of row mFirst
    if (a <= kLongestComputedWalk) {
      // The smallest k with 2 b k + a - 1 >= 2 a mFirst.
      const uint32_t k = (2 * static_cast<uint32_t>(a) * static_cast<uint32_t>(mFirst) - static_cast<uint32_t>(a) +
                          2 * static_cast<uint32_t>(b)) /
                         (2 * static_cast<uint32_t>(b));
      x = x0 + static_cast<int32_t>(k);
      d = MajorAxisAt(a, b, static_cast<int32_t>(k)).d;
    } else {
      for (int32_t m = 0; m < mFirst; ++x) {
        if (d > 0) ++m, d += diagonal;
        else d += straight;
      }
    }
  }
  const int16_t xe = static_cast<int16_t>(x1);
  int16_t xs = static_cast<int16_t>(x);
  for (int32_t m = mFirst;; ++m) {
    const int16_t lo = xs;
    for (; d <= 0 && xs < xe; ++xs) d += straight;
    visit(static_cast<int16_t>(y0 + ystep * m), lo, xs);
    if (xs >= xe || m >= mLast) return;
    d += diagonal;
    ++xs;
  }
}

}  // namespace gm720
