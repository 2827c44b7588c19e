/*
 * Draws circles and stadium-shaped pads, outlined or filled. DrawOblong rejects shapes outside the
 * clip window, then reduces the two radii to a cap radius r and a straight half length s. Filled
 * shapes are handed to FillCircle or DrawTrackOfWidth; outlines are two straight sides plus the
 * points PlotOctantPoints makes from each midpoint pass. Those points are relative to state.posX
 * and state.posY, so the centre must be stored there first.
 */
#include "shapes/oblong.h"

#include "shapes/filled_circle.h"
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

void DrawOblong(int16_t cx, int16_t cy, int16_t rx, int16_t ry, uint8_t filled) {
  // Set before any test, so a rejected shape still moves the position.
  state.posX = cx;
  state.posY = cy;
  // The sums are 32-bit so that a centre near the end of the 16-bit range cannot wrap and pass or
  // fail wrongly.
  if (int32_t{cx} - rx > state.clipXMax || int32_t{cx} + rx < state.clipXMin ||
      int32_t{cy} - ry > state.clipYMax || int32_t{cy} + ry < state.clipYMin)
    return;
  if (rx <= 0 || ry <= 0) return;  // a zero radius draws nothing; a negative one is refused

  const OblongKind kind = rx == ry  ? OblongKind::Circle
                          : rx > ry ? OblongKind::HorizontalOblong
                                    : OblongKind::VerticalOblong;
  const int16_t r = kind == OblongKind::HorizontalOblong ? ry : rx;
  // For rx = 30, ry = 10: r = 10 and s = 20, so the caps centred at cx - 20 and cx + 20 reach cx -
  // 30 and cx + 30. A circle gets s = 0.
  const int16_t s = kind == OblongKind::HorizontalOblong ? Sub16(rx, ry) : Sub16(ry, rx);

  if (filled != 0) {
    if (kind == OblongKind::Circle) {
      FillCircle(cx, cy, r);
      return;
    }
    // The centre row plus r on each side: 21 for r = 10. Here r is at most 32766, so the width
    // fits 16 unsigned bits.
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
  // DrawLine moves the position to the end of its line, so the centre has to be put back after the
  // sides.
  state.posY = cy;
  MidpointPasses(r, [&](int16_t a, int16_t b) { PlotOctantPoints(kind, s, a, b); });
}

void DrawOblongRel(int16_t dx, int16_t dy, int16_t rx, int16_t ry, uint8_t filled) {
  DrawOblong(Add16(state.posX, dx), Add16(state.posY, dy), rx, ry, filled);
}

}  // namespace gm720
