#include "shapes/filled_circle.h"

#include "adapter/frame_buffer.h"
#include "raster/pixel_line.h"
#include "shapes/midpoint_jump.h"
#include "state/driver_state.h"
#include "state/word_math.h"
#include "world/clipped_lines.h"
#include "world/coordinates.h"

namespace gm720 {

namespace {

bool RowInWindow(int32_t row) { return row >= state.clipYMin && row <= state.clipYMax; }

// At a zoom above 1 several world rows land on one screen row. Only the one nearest the
// centre is drawn, the widest of them, so that each screen row of the disc is written once
// (Xor inverts the disc cleanly) and still reaches the outline's extreme points on that row.
// towardCentre is the neighbouring world row one step nearer the centre.
bool NearestOfItsScreenRow(int32_t row, int32_t towardCentre) {
  if (!RowInWindow(row)) return false;  // DrawLine would drop it anyway
  if (!RowInWindow(towardCentre)) return true;
  const int32_t ymin = state.clipYMin;
  return ZoomLookup(static_cast<uint16_t>(row - ymin)) !=
         ZoomLookup(static_cast<uint16_t>(towardCentre - ymin));
}

// At zoom 1 a row is the one screen run DrawLine(left, row, right, row) would draw, made here
// with the same decisions: a row outside the window, or a run mapped off the screen, is left
// out whole (a disc of a radius near 32767 keeps to the rows on the screen instead of some
// 65000 empty lines); a run is cut at the window's sides.
void RowAtZoomOne(int16_t left, int16_t right, int16_t row) {
  if (!RowInWindow(row)) return;
  const int16_t lo = Min16(left, right), hi = Max16(left, right);
  if (lo > state.clipXMax || hi < state.clipXMin) return;
  const int16_t xmin = state.clipXMin;
  const int16_t sl = Add16(state.originX, Sub16(Max16(lo, xmin), xmin));
  const int16_t sr = Add16(state.originX, Sub16(Min16(hi, state.clipXMax), xmin));
  const int16_t sy = Add16(state.originY, Sub16(row, state.clipYMin));
  if (!OnScreen(sl, sy) || !OnScreen(sr, sy)) return;
  DrawScreenRun(Min16(sl, sr), Max16(sl, sr), sy);
}

}  // namespace

void DrawRowPair(int16_t cx, int16_t cy, int16_t k, int16_t h) {
  const int16_t left = Sub16(cx, h), right = Add16(cx, h);
  const int16_t below = Add16(cy, k), above = Sub16(cy, k);
  if (state.zoom == 1) {
    RowAtZoomOne(left, right, below);
    RowAtZoomOne(left, right, above);
  } else {
    const bool drawBelow = k == 0 || NearestOfItsScreenRow(below, int32_t{below} - 1);
    const bool drawAbove = k != 0 && NearestOfItsScreenRow(above, int32_t{above} + 1);
    if (drawBelow) DrawLine(left, below, right, below);
    if (drawAbove) DrawLine(left, above, right, above);
  }
  // Where the pair's last line leaves the position, whichever rows were drawn.
  state.posX = right;
  state.posY = above;
}

namespace {

// The world rows a row pair of a disc from row top to row bottom can draw on: those of the
// window that map onto the screen. At zoom 1 that is RowAtZoomOne's sum with originY, which
// wraps at 16 bits, so that a window of tens of thousands of rows may meet the screen twice.
struct DrawableRows {
  PassSpan rows[4];
  int count = 0;
};

DrawableRows RowsThatCanDraw(int32_t top, int32_t bottom) {
  DrawableRows d;
  const int32_t ymin = state.clipYMin, ymax = state.clipYMax;
  if (state.zoom != 1) {
    // The disc's rows in the window; where they are many more than the screen's, only
    // those from the first to the last the ZoomTable maps onto the screen (a window beyond
    // the built table maps most of them below it).
    const int32_t lo = Max32(ymin, top), hi = Min32(ymax, bottom);
    if (lo > hi) return d;
    if (hi - lo < 2 * kScreenHeight) {
      d.rows[d.count++] = PassSpan{lo, hi};
      return d;
    }
    const OffsetRange on = OffsetsOnScreenRows(lo - ymin, hi - ymin);
    if (on.first <= on.last) d.rows[d.count++] = PassSpan{ymin + on.first, ymin + on.last};
    return d;
  }
  const int32_t base = ymin - state.originY;  // the row that lands on screen row 0
  for (int32_t wrap = -0x20000; wrap <= 0x20000; wrap += 0x10000) {
    const int32_t lo = Max32(ymin, base + wrap), hi = Min32(ymax, base + wrap + kScreenHeight - 1);
    if (lo <= hi && d.count < 4) d.rows[d.count++] = PassSpan{lo, hi};
  }
  return d;
}

// The passes of a disc of radius r centred on row cy whose row pairs can draw: those whose
// rows cy + x, cy - x (the pass's pair) or cy + y, cy - y (the pair of a step that lowers y)
// lie in a drawable row.
PassSpans DiscPasses(int16_t cy, int16_t r, const DrawableRows& d) {
  PassSpans spans;
  for (int k = 0; k < d.count; ++k) {
    const int32_t lo = d.rows[k].from, hi = d.rows[k].to;
    spans.Add(PassSpan{lo - cy, hi - cy});
    spans.Add(PassSpan{cy - hi, cy - lo});
    spans.Add(PassesWithY(r, lo - cy, hi - cy));
    spans.Add(PassesWithY(r, cy - hi, cy - lo));
  }
  return spans;
}

int32_t Mod(int32_t a, int32_t z) {
  const int32_t m = a % z;
  return m < 0 ? m + z : m;
}

// At a zoom the ZoomTable was built for, world row w lies on screen row (w - ymin) div z, and
// of the z rows of a screen row a pair draws only the one nearest the centre: a row below the
// centre when it is the first of its screen row (or the centre row), a row above it when it is
// the last (or the window's last row). The next pass from x whose pair (cy + x, cy - x) or
// whose lowering step's pair (cy + y, cy - y) holds such a row in the window: about one pass
// in z.
struct ZoomedDiscPasses {
  int16_t r;
  int32_t cy, ymin, ymax, z;

  int32_t operator()(int32_t x, int32_t y) const {
    int32_t best = INT32_MAX;
    // Rows below the centre: cy + x' at the top of its screen row, or the centre row itself.
    int32_t lo = Max32(x, ymin - cy);
    if (lo <= 0 && x <= 0 && cy <= ymax) return x;  // the centre row, drawn from pass 0
    lo = Max32(lo, 1);
    int32_t at = lo + Mod(ymin - cy - lo, z);
    if (at <= ymax - cy) best = at;
    // Rows above: cy - x' at the bottom of its screen row, or the window's last row.
    lo = Max32(Max32(x, 1), cy - ymax);
    at = lo == cy - ymax ? lo : lo + Mod(cy + 1 - ymin - lo, z);
    if (at <= cy - ymin && at < best) best = at;
    // The steps that lower y from such a row: the largest y' <= y of either kind.
    int32_t yLow = -1;
    const int32_t belowTop = Min32(y, ymax - cy);
    const int32_t yb = belowTop - Mod(belowTop - (ymin - cy), z);
    if (belowTop >= ymin - cy && yb >= ymin - cy) yLow = yb;
    const int32_t aboveTop = Min32(y, cy - ymin);
    if (aboveTop >= cy - ymax) {
      const int32_t ya = aboveTop - Mod(aboveTop - (cy + 1 - ymin), z);
      yLow = Max32(yLow, ya >= cy - ymax ? ya : cy - ymax);
    }
    if (yLow >= 1) {
      const int32_t lowering = LastPassWithYAtLeast(r, yLow);
      if (lowering >= x && lowering < best) best = lowering;
    }
    return best;
  }
};

}  // namespace

void FillCircle(int16_t cx, int16_t cy, int16_t r) {
  state.posX = cx;
  state.posY = cy;
  if (int32_t{cx} - r > state.clipXMax || int32_t{cx} + r < state.clipXMin ||
      int32_t{cy} - r > state.clipYMax || int32_t{cy} + r < state.clipYMin)
    return;
  if (r <= 0) return;  // a negative radius is outside the limits: nothing, as for 0
  // A disc whose rows all can draw walks every pass. One larger than the window or the
  // screen walks only the passes whose rows can: a radius of 16,000 on the screen costs its
  // 400 rows, not its 32,000. Rows that wrap past 16 bits (beyond the limits) are walked.
  // (A lambda each: shared, the image's size-first code would call them for every pass.)
  const int32_t top = int32_t{cy} - r, bottom = int32_t{cy} + r;
  const int32_t ymin = state.clipYMin;
  const bool onScreen = state.zoom != 1 || (state.originY + (top - ymin) >= 0 &&
                                           state.originY + (bottom - ymin) < kScreenHeight);
  const bool wraps = top < INT16_MIN || bottom > INT16_MAX;
  // At a zoom the table was built for, a disc of more rows than the screen has walks about
  // one pass in z: those of the rows each screen row draws.
  if (!wraps && state.zoom != 1 && r > kScreenHeight && ZoomTableBuiltFor(int32_t{state.clipYMax} - ymin)) {
    MidpointPassesFrom(
        r, ZoomedDiscPasses{r, cy, ymin, state.clipYMax, state.zoom},
        [cx, cy](int16_t x, int16_t y) { DrawRowPair(cx, cy, x, y); },
        [cx, cy](int16_t x, int16_t y) { DrawRowPair(cx, cy, y, x); });
    return;
  }
  if (wraps || (top >= ymin && bottom <= state.clipYMax && onScreen)) {
    MidpointPasses(
        r, [cx, cy](int16_t x, int16_t y) { DrawRowPair(cx, cy, x, y); },
        [cx, cy](int16_t x, int16_t y) { DrawRowPair(cx, cy, y, x); });
    return;
  }
  MidpointPassesWithin(
      r, DiscPasses(cy, r, RowsThatCanDraw(top, bottom)), [cx, cy](int16_t x, int16_t y) { DrawRowPair(cx, cy, x, y); },
      [cx, cy](int16_t x, int16_t y) { DrawRowPair(cx, cy, y, x); });
}

}  // namespace gm720
