#include "shapes/oblong.h"

#include "shapes/filled_circle.h"
#include "shapes/midpoint_jump.h"
#include "shapes/track.h"
#include "state/driver_state.h"
#include "state/word_math.h"
#include "world/clipped_lines.h"

namespace gm720 {

void PlotOctantPoints(OblongKind kind, int16_t straightHalfLength, int16_t a, int16_t b) {
  // The spread follows the sign written in front of a or b, so at a = 0 the two halves of
  // an oblong still get two points each.
  const int16_t hs = kind == OblongKind::HorizontalOblong ? straightHalfLength : 0;
  const int16_t vs = kind == OblongKind::VerticalOblong ? straightHalfLength : 0;
  const int16_t na = Sub16(0, a), nb = Sub16(0, b);
  const int16_t nhs = Sub16(0, hs), nvs = Sub16(0, vs);
  // With a = 0, b = 5 and hs = 3, the top and bottom points fall at x = 3 and x = -3, where the
  // straight sides end.
  PlotRelativePoint(Add16(a, hs), Add16(b, vs));
  PlotRelativePoint(Add16(b, hs), Add16(a, vs));
  PlotRelativePoint(Add16(b, hs), Add16(na, nvs));
  PlotRelativePoint(Add16(nb, nhs), Add16(na, nvs));
  PlotRelativePoint(Add16(nb, nhs), Add16(a, vs));
  PlotRelativePoint(Add16(a, hs), Add16(nb, nvs));
  PlotRelativePoint(Add16(na, nhs), Add16(nb, nvs));
  PlotRelativePoint(Add16(na, nhs), Add16(b, vs));
}

namespace {

PassSpan Intersect(PassSpan a, PassSpan b) { return PassSpan{Max32(a.from, b.from), Min32(a.to, b.to)}; }

// The offsets t for which centre + t + spread or centre - t - spread lies in lo..hi.
struct Offsets {
  PassSpan plus, minus;
};

Offsets OffsetsWithin(int32_t centre, int32_t spread, int32_t lo, int32_t hi) {
  return Offsets{PassSpan{lo - centre - spread, hi - centre - spread},
                 PassSpan{centre - spread - hi, centre - spread - lo}};
}

// The passes whose eight points can fall in the window. Points 1, 6, 7 and 8 take their
// column from x and their row from y, points 2 to 5 the other way round: a pass can plot only
// if x puts a column in the window while y puts a row there, or x a row while y a column.
PassSpans ArcPasses(int16_t cx, int16_t cy, int16_t r, int16_t hs, int16_t vs) {
  const Offsets c = OffsetsWithin(cx, hs, state.clipXMin, state.clipXMax);
  const Offsets w = OffsetsWithin(cy, vs, state.clipYMin, state.clipYMax);
  const PassSpan cols[2] = {c.plus, c.minus}, rows[2] = {w.plus, w.minus};
  PassSpans spans;
  for (const PassSpan& col : cols)
    for (const PassSpan& row : rows) {
      spans.Add(Intersect(col, PassesWithY(r, row.from, row.to)));  // x a column, y a row
      spans.Add(Intersect(row, PassesWithY(r, col.from, col.to)));  // x a row, y a column
    }
  return spans;
}

}  // namespace

void DrawOblong(int16_t cx, int16_t cy, int16_t rx, int16_t ry, uint8_t filled) {
  state.posX = cx;
  state.posY = cy;
  if (int32_t{cx} - rx > state.clipXMax || int32_t{cx} + rx < state.clipXMin ||
      int32_t{cy} - ry > state.clipYMax || int32_t{cy} + ry < state.clipYMin)
    return;
  if (rx <= 0 || ry <= 0) return;  // a zero radius draws nothing; a negative one is refused

  const OblongKind kind = rx == ry  ? OblongKind::Circle
                          : rx > ry ? OblongKind::HorizontalOblong
                                    : OblongKind::VerticalOblong;
  const int16_t r = kind == OblongKind::HorizontalOblong ? ry : rx;
  const int16_t s = kind == OblongKind::HorizontalOblong ? Sub16(rx, ry) : Sub16(ry, rx);

  if (filled != 0) {
    if (kind == OblongKind::Circle) {
      FillCircle(cx, cy, r);
      return;
    }
    const auto width = static_cast<uint16_t>(2 * r + 1);
    if (kind == OblongKind::HorizontalOblong) DrawTrackOfWidth(Sub16(cx, s), cy, Add16(cx, s), cy, width, 2);
    else DrawTrackOfWidth(cx, Sub16(cy, s), cx, Add16(cy, s), width, 2);
    return;
  }

  if (kind == OblongKind::HorizontalOblong) {
    DrawLine(Sub16(cx, s), Add16(cy, r), Add16(cx, s), Add16(cy, r));
    DrawLine(Sub16(cx, s), Sub16(cy, r), Add16(cx, s), Sub16(cy, r));
  } else if (kind == OblongKind::VerticalOblong) {
    DrawLine(Add16(cx, r), Sub16(cy, s), Add16(cx, r), Add16(cy, s));
    DrawLine(Sub16(cx, r), Sub16(cy, s), Sub16(cx, r), Add16(cy, s));
  }
  // The arc points are placed around the centre.
  state.posX = cx;
  state.posY = cy;
  // An arc larger than the window runs only the passes that can plot in it; one whose points
  // would wrap past 16 bits (beyond the limits) runs them all.
  const int16_t hs = kind == OblongKind::HorizontalOblong ? s : 0;
  const int16_t vs = kind == OblongKind::VerticalOblong ? s : 0;
  const int32_t reachX = int32_t{r} + hs, reachY = int32_t{r} + vs;
  const bool wraps = int32_t{cx} - reachX < INT16_MIN || int32_t{cx} + reachX > INT16_MAX ||
                     int32_t{cy} - reachY < INT16_MIN || int32_t{cy} + reachY > INT16_MAX;
  const bool inside = int32_t{cx} - reachX >= state.clipXMin && int32_t{cx} + reachX <= state.clipXMax &&
                      int32_t{cy} - reachY >= state.clipYMin && int32_t{cy} + reachY <= state.clipYMax;
  // (A lambda each: shared, the image's size-first code would call it for every pass.)
  if (wraps || inside) MidpointPasses(r, [&](int16_t a, int16_t b) { PlotOctantPoints(kind, s, a, b); });
  else
    MidpointPassesWithin(
        r, ArcPasses(cx, cy, r, hs, vs), [&](int16_t a, int16_t b) { PlotOctantPoints(kind, s, a, b); },
        NoLoweringWork{});
}

void DrawOblongRel(int16_t dx, int16_t dy, int16_t rx, int16_t ry, uint8_t filled) {
  DrawOblong(Add16(state.posX, dx), Add16(state.posY, dy), rx, ry, filled);
}

}  // namespace gm720
