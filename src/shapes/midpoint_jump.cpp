#include "shapes/midpoint_jump.h"

namespace gm720 {

namespace {

// floor(sqrt(n)), digit by digit: no division, which the image's 386 code would pay for.
uint32_t FloorSqrt(uint32_t n) {
  uint32_t root = 0, bit = uint32_t{1} << 30;
  while (bit > n) bit >>= 2;
  while (bit != 0) {
    if (n >= root + bit) {
      n -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
    bit >>= 2;
  }
  return root;
}

uint32_t Square(int32_t v) { return static_cast<uint32_t>(v) * static_cast<uint32_t>(v); }

// The largest y with y(y - 1) < n, n >= 1: 2y - 1 <= sqrt(4n - 3), which 32 bits hold for
// n up to 32767².
int32_t LargestYBelow(uint32_t n) { return static_cast<int32_t>((FloorSqrt(4 * n - 3) + 1) / 2); }

}  // namespace

// y(x) >= yMin exactly when x² < r² - yMin(yMin - 1).
int32_t LastPassWithYAtLeast(int16_t r, int32_t yMin) {
  if (yMin <= 1) return INT32_MAX;
  if (yMin > r) return -1;
  const uint32_t below = Square(r) - static_cast<uint32_t>(yMin) * static_cast<uint32_t>(yMin - 1);
  return static_cast<int32_t>(FloorSqrt(below - 1));
}

MidpointPass MidpointPassAt(int16_t r, int32_t x) {
  const int32_t y = LargestYBelow(Square(r) - Square(x));
  const int32_t d = static_cast<int32_t>(Square(x + 1) + Square(y) - static_cast<uint32_t>(y) - Square(r));
  return MidpointPass{x, y, d, 2 * x + 1, 2 * (x - y) + 1};
}

int32_t LastJumpPass(int16_t r) {
  // Passes end where x meets y, near r / sqrt 2; two below that are still passes with x < y.
  int32_t x = static_cast<int32_t>(FloorSqrt(Square(r) / 2));
  while (x > 0 && x + 1 >= MidpointPassAt(r, x).y) --x;
  return x;
}

PassSpan PassesWithY(int16_t r, int32_t ylo, int32_t yhi) {
  if (ylo > yhi || yhi < 0 || ylo > r) return PassSpan{1, 0};
  const int32_t last = LastPassWithYAtLeast(r, ylo);
  const int32_t beforeFirst = LastPassWithYAtLeast(r, yhi + 1);  // y above yhi up to here
  return PassSpan{beforeFirst == INT32_MAX ? INT32_MAX : beforeFirst + 1, last};
}

void PassSpans::Add(PassSpan s) {
  if (s.from < 0) s.from = 0;
  if (s.from > s.to) return;
  if (count_ == kMax) {  // never with the callers' few spans: one span over all stays a superset
    for (int k = 0; k < count_; ++k) {
      if (spans_[k].from < s.from) s.from = spans_[k].from;
      if (spans_[k].to > s.to) s.to = spans_[k].to;
    }
    spans_[0] = s;
    count_ = 1;
    return;
  }
  // Insert in order of start, then merge what overlaps or touches.
  int at = count_++;
  while (at > 0 && spans_[at - 1].from > s.from) {
    spans_[at] = spans_[at - 1];
    --at;
  }
  spans_[at] = s;
  int out = 0;
  for (int k = 1; k < count_; ++k) {
    if (spans_[out].to == INT32_MAX || spans_[k].from <= spans_[out].to + 1) {
      if (spans_[k].to > spans_[out].to) spans_[out].to = spans_[k].to;
    } else {
      spans_[++out] = spans_[k];
    }
  }
  count_ = out + 1;
}

}  // namespace gm720
