#pragma once
// Filled annular sectors in one half of a ring.
//
// The band's geometry (square roots, corners, edges) is plain integer arithmetic, kept here
// as constexpr helpers so that it can be checked on its own; FillArcBand enters it into the
// SpanTable and draws the rows.
#include <cstdint>

#include "state/word_math.h"

namespace gm720 {

void FillArcBand(int16_t cx, int16_t cy, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t radius,
                 int16_t width);

// The g >= 1 with g(g - 1) <= n < g(g + 1), for n below 32767 * 32768; so IntegerSqrt(0) is
// 1 and IntegerSqrt(2) is 2. Larger n still ends, without dividing by zero.
constexpr uint16_t IntegerSqrt(uint32_t n) {
  uint16_t g;
  if (n >= 65536) {
    g = 32768;
  } else {
    // The guess reads n as a signed word, so 32768..65535 start from 2.
    const int16_t s = static_cast<int16_t>(static_cast<uint16_t>(n));
    g = s >= 0x4000 ? 128 : s >= 0x400 ? 32 : s >= 0x40 ? 8 : 2;
  }
  uint16_t next = g;
  for (int round = 0; round < 14; ++round) {
    // The quotient and the sum are words, as the 16-bit divide leaves them.
    const uint16_t sum = static_cast<uint16_t>(static_cast<uint16_t>(n / g) + g + 1);
    next = static_cast<uint16_t>(sum / 2);
    if (next == 0) next = 1;
    if (next == g) break;
    g = next;
  }
  return next;
}

// Component v of a direction of length len, scaled to radius rho: the magnitude rounded half
// up, the sign of v kept.
constexpr int32_t ScaleToRadius(int16_t v, int16_t rho, uint16_t len) {
  const uint32_t mag = static_cast<uint32_t>(Abs32(v));
  const uint32_t q = (2 * mag * static_cast<uint32_t>(rho)) / (len == 0 ? 1u : len);
  const int32_t half = static_cast<int32_t>((q + 1) / 2);
  return v < 0 ? -half : half;
}

enum class BandHalf : uint8_t { Right, Left, None };

// Which half of the ring both rays lie in, from the directions a and b; None when they lie
// in opposite halves. Two vertical rays take the half the sector sweeps clockwise on the
// screen from a to b: down then up is the left half, anything else the right.
constexpr BandHalf ChooseBandHalf(int16_t ax, int16_t ay, int16_t bx, int16_t by) {
  if (ax > 0) return bx >= 0 ? BandHalf::Right : BandHalf::None;
  if (ax < 0) return bx <= 0 ? BandHalf::Left : BandHalf::None;
  if (bx > 0) return BandHalf::Right;
  if (bx < 0) return BandHalf::Left;
  return ay > by ? BandHalf::Left : BandHalf::Right;
}

// The circle's x on row y at radius rho (rho at most 32767), in the band's half. Rows
// beyond the circle, which only a broken length can produce, give the circle's end.
constexpr int16_t ArcX(int32_t y, int16_t rho, BandHalf half) {
  int32_t inside = int32_t{rho} * rho - y * y;
  if (inside < 0) inside = 0;
  const int16_t x = static_cast<int16_t>(IntegerSqrt(static_cast<uint32_t>(inside)));
  return half == BandHalf::Left ? static_cast<int16_t>(-x) : x;
}

// A point relative to the band's centre.
struct BandPoint {
  int16_t x;
  int16_t y;
  constexpr bool operator==(const BandPoint&) const = default;
};

struct BandCorners {
  BandPoint ain, bin, aout, bout;
};

// The corner of a ray of direction (vx, vy), length len, on the circle of radius rho.
constexpr BandPoint RayCorner(int16_t vy, uint16_t len, int16_t rho, BandHalf half) {
  int32_t y = ScaleToRadius(vy, rho, len);
  // Only a direction longer than the limit gives a row off the circle; keep it on.
  if (y > rho) y = rho;
  if (y < -rho) y = -rho;
  return BandPoint{ArcX(y, rho, half), static_cast<int16_t>(y)};
}

// ax..by are the directions of the two rays, r and outer the two radii (1..32767).
constexpr BandCorners ComputeBandCorners(int16_t ax, int16_t ay, int16_t bx, int16_t by, int16_t r,
                                         int16_t outer, BandHalf half) {
  const auto square = [](int16_t v) { return static_cast<uint32_t>(int32_t{v} * v); };
  const uint16_t lenA = IntegerSqrt(square(ax) + square(ay));
  const uint16_t lenB = IntegerSqrt(square(bx) + square(by));
  return BandCorners{RayCorner(ay, lenA, r, half), RayCorner(by, lenB, r, half),
                     RayCorner(ay, lenA, outer, half), RayCorner(by, lenB, outer, half)};
}

// A straight band edge, walked one point per row when it is steep or diagonal and one point
// per column when it is flat; StraightEdgePoint gives step k of 0..steps.
struct StraightEdge {
  BandPoint start;  // the end with the smaller y (steep) or the smaller x (flat)
  int32_t dx;
  int32_t dy;
  bool steep;
  int32_t steps;
};

// p0 and p1 lie on one ray, so each coordinate differs by at most 32767 and k * dx stays
// within 32 bits.
constexpr StraightEdge MakeStraightEdge(BandPoint p0, BandPoint p1) {
  const int32_t ex = int32_t{p1.x} - p0.x, ey = int32_t{p1.y} - p0.y;
  const bool steep = Abs32(ex) <= Abs32(ey);
  const bool swap = steep ? p1.y < p0.y : p1.x < p0.x;
  const BandPoint s = swap ? p1 : p0;
  const int32_t dx = swap ? -ex : ex, dy = swap ? -ey : ey;
  return StraightEdge{s, dx, dy, steep, steep ? dy : dx};
}

constexpr BandPoint StraightEdgePoint(const StraightEdge& e, int32_t k) {
  // C++ division truncates toward zero, as the edge needs for negative numerators too.
  if (e.steep) {
    const int32_t dy = e.dy == 0 ? 1 : e.dy;
    return BandPoint{static_cast<int16_t>(e.start.x + (k * e.dx + dy / 2) / dy),
                     static_cast<int16_t>(e.start.y + k)};
  }
  return BandPoint{static_cast<int16_t>(e.start.x + k),
                   static_cast<int16_t>(e.start.y + (k * e.dy + e.dx / 2) / e.dx)};
}

}  // namespace gm720
