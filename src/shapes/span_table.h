#pragma once
// The SpanTable: per world row from clipYMin to the row limit, the leftmost and rightmost x
// an outline reached, kept at the start of the ScratchBuffer. Filled tracks and arc bands
// enter their outlines here and then draw one span per row.
#include <cstdint>

namespace gm720 {

// clipYMin + min(clipYMax - clipYMin, maxY - originY): the last world row entered.
int16_t SpanRowLimit();

// Sets the table up for the rows clipYMin..SpanRowLimit(), every entry empty; returns the
// row count (0 or less: nothing to fill).
int16_t BeginSpanTable();
void RecordSpanPoint(int16_t x, int16_t y);

struct Span {
  int16_t minX;
  int16_t maxX;  // below minX while no point reached the row
};

// The entry of world row clipYMin + index.
Span ReadSpan(int16_t index);
void WalkEdge(int16_t xa, int16_t ya, int16_t xb, int16_t yb);

}  // namespace gm720
