#pragma once
// The midpoint circle recurrence (MidpointPasses, a template defined here so that each
// caller's work is inlined into the loop), and the filled disc drawn from it as world row
// pairs.
#include <cstdint>

namespace gm720 {

void FillCircle(int16_t cx, int16_t cy, int16_t r);

// The rows cy + k and then cy - k of a disc centred on (cx, cy), each from cx - h to cx + h.
void DrawRowPair(int16_t cx, int16_t cy, int16_t k, int16_t h);

struct NoLoweringWork {
  void operator()(int16_t, int16_t) const {}
};

// Runs the recurrence for radius r: pass(x, y) once per pass, x from 0 up and y from r down,
// ending with the pass at x = y when it is reached. lowering(x, y) runs at the start of each
// step that lowers y, with the x and y of the pass just done.
template <typename Pass, typename Lowering = NoLoweringWork>
void MidpointPasses(int16_t r, Pass&& pass, Lowering&& lowering = Lowering{}) {
  // 32-bit decision and increments: 1 - 2r leaves 16 bits for radii above 16384.
  int32_t x = 0, y = r, d = 1 - int32_t{r}, e = 1, se = 1 - 2 * int32_t{r};
  for (;;) {
    pass(static_cast<int16_t>(x), static_cast<int16_t>(y));
    e += 2;
    if (d < 0) {
      se += 2;
      d += e;
    } else {
      lowering(static_cast<int16_t>(x), static_cast<int16_t>(y));
      se += 4;
      d += se;
      --y;
    }
    ++x;
    if (x < y) continue;
    if (x == y) pass(static_cast<int16_t>(x), static_cast<int16_t>(y));
    return;
  }
}

}  // namespace gm720
