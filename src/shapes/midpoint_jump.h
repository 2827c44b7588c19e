#pragma once
// The midpoint recurrence's pass at any x, computed rather than stepped to, so that a circle
// far larger than the window runs only the passes whose rows or points can reach it. At the
// pass of x the recurrence holds the largest y with y(y - 1) < r² - x², and d, E and SE
// follow from x and y alone; a jump there lands exactly where the steps would have.
#include <cstdint>

namespace gm720 {

struct MidpointPass {
  int32_t x, y, d, e, se;
};

// The pass at x, for 0 <= x <= LastJumpPass(r).
MidpointPass MidpointPassAt(int16_t r, int32_t x);

// A pass near the end that is not the last: a jump goes no further, so that the last passes
// (and their effect on the current position) are always stepped.
int32_t LastJumpPass(int16_t r);

// Passes from..to, inclusive; empty when from > to.
struct PassSpan {
  int32_t from, to;
};

// The passes whose y lies within ylo..yhi.
PassSpan PassesWithY(int16_t r, int32_t ylo, int32_t yhi);

// The passes whose work may draw, as a few spans of x, kept in ascending order and merged.
class PassSpans {
 public:
  void Add(PassSpan s);
  int count() const { return count_; }
  const PassSpan& operator[](int i) const { return spans_[i]; }

 private:
  static constexpr int kMax = 16;
  PassSpan spans_[kMax]{};
  int count_ = 0;
};

// The recurrence of MidpointPasses (filled_circle.h), leaving out passes that cannot draw:
// next(x, y), at the pass (x, y), gives the first pass from x on whose work may draw
// (INT32_MAX for none). pass(x, y) and lowering(x, y) run exactly as there for every pass
// next names, and the last passes always run.
template <typename Next, typename Pass, typename Lowering>
void MidpointPassesFrom(int16_t r, Next&& next, Pass&& pass, Lowering&& lowering) {
  MidpointPass m{0, r, 1 - int32_t{r}, 1, 1 - 2 * int32_t{r}};
  const int32_t lastJump = LastJumpPass(r);
  for (;;) {
    if (m.x < lastJump) {
      const int32_t to = next(m.x, m.y);
      if (to > m.x) m = MidpointPassAt(r, to < lastJump ? to : lastJump);
    }
    pass(static_cast<int16_t>(m.x), static_cast<int16_t>(m.y));
    m.e += 2;
    if (m.d < 0) {
      m.se += 2;
      m.d += m.e;
    } else {
      lowering(static_cast<int16_t>(m.x), static_cast<int16_t>(m.y));
      m.se += 4;
      m.d += m.se;
      --m.y;
    }
    ++m.x;
    if (m.x < m.y) continue;
    if (m.x == m.y) pass(static_cast<int16_t>(m.x), static_cast<int16_t>(m.y));
    return;
  }
}

// The same, running the passes within `spans`.
template <typename Pass, typename Lowering>
void MidpointPassesWithin(int16_t r, const PassSpans& spans, Pass&& pass, Lowering&& lowering) {
  int i = 0;
  MidpointPassesFrom(
      r,
      [&](int32_t x, int32_t) {
        while (i < spans.count() && spans[i].to < x) ++i;
        return i < spans.count() ? (spans[i].from > x ? spans[i].from : x) : INT32_MAX;
      },
      pass, lowering);
}

// The last pass whose y is at least yMin: -1 if none, INT32_MAX for a yMin no pass goes below.
int32_t LastPassWithYAtLeast(int16_t r, int32_t yMin);

}  // namespace gm720
