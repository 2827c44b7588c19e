// Arc bands: the integer geometry of the ring, then the filled band on the screen.
#include "shapes/arc_band.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace gm720::testing {
namespace {

// ---- geometry -------------------------------------------------------------------------

bool IsRoundedRoot(uint32_t n, uint32_t g) {
  return g >= 1 && uint64_t{g} * (g - 1) <= n && n < uint64_t{g} * (g + 1);
}

TEST(IntegerSqrtTest, NamedValues) {
  static_assert(IntegerSqrt(0) == 1);
  static_assert(IntegerSqrt(2) == 2);
  static_assert(IntegerSqrt(12) == 4);
  EXPECT_EQ(IntegerSqrt(1), 1);
  EXPECT_EQ(IntegerSqrt(400), 20);
  EXPECT_EQ(IntegerSqrt(900), 30);
  EXPECT_EQ(IntegerSqrt(111), 11);
  EXPECT_EQ(IntegerSqrt(224), 15);
  EXPECT_EQ(IntegerSqrt(32767u * 32767u), 32767);
}

// Every start of the guess (2, 8, 32, 128, the negative word, 32768) and the ends of the
// range land on the rounded root.
TEST(IntegerSqrtTest, EveryGuessClassAndEveryNUpTo200000) {
  for (uint32_t n = 0; n <= 200000; ++n) ASSERT_TRUE(IsRoundedRoot(n, IntegerSqrt(n))) << n;
  const uint32_t kLast = 32767u * 32768u - 1;
  for (uint32_t n = 200000; n < kLast - 7919; n += 7919)
    ASSERT_TRUE(IsRoundedRoot(n, IntegerSqrt(n))) << n;
  for (uint32_t n : {0x3FFFu, 0x4000u, 0x7FFFu, 0x8000u, 0xFFFFu, 0x10000u, kLast})
    EXPECT_TRUE(IsRoundedRoot(n, IntegerSqrt(n))) << n;
}

TEST(IntegerSqrtTest, BeyondTheRangeStillEnds) {
  // No exactness promised here, only an answer of at least 1.
  for (uint32_t n : {32767u * 32768u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu})
    EXPECT_GE(IntegerSqrt(n), 1) << n;
}

TEST(ScaleToRadiusTest, RoundsHalfUpSymmetrically) {
  struct Case {
    int16_t v, rho;
    uint16_t len;
    int32_t want;
  };
  for (const Case c : {Case{-17, 20, 20, -17}, Case{-17, 30, 20, -26}, Case{17, 30, 20, 26},
                       Case{1, 1, 2, 1}, Case{-1, 1, 2, -1},  // 0.5 rounds away from zero
                       Case{1, 1, 3, 0}, Case{0, 30, 20, 0}, Case{5, 7, 5, 7},
                       Case{32767, 32767, 32767, 32767}, Case{3, 10, 0, 30}})  // len 0 as 1
    EXPECT_EQ(ScaleToRadius(c.v, c.rho, c.len), c.want) << c.v << " " << c.rho << " " << c.len;
}

TEST(BandHalfTest, TheHalfTable) {
  using H = BandHalf;
  struct Case {
    int16_t ax, ay, bx, by;
    H want;
  };
  for (const Case c : {
           Case{1, 0, 0, 5, H::Right}, Case{1, 0, 3, 0, H::Right}, Case{1, 0, -1, 0, H::None},
           Case{-1, 0, 0, 5, H::Left}, Case{-1, 0, -4, 2, H::Left}, Case{-1, 0, 1, 0, H::None},
           Case{0, 3, 2, 0, H::Right}, Case{0, 3, -2, 0, H::Left},
           Case{0, -5, 0, 5, H::Right},  // up then down: clockwise through the right
           Case{0, 5, 0, -5, H::Left},   // down then up: through the left
           Case{0, 4, 0, 4, H::Right}, Case{0, 0, 0, 0, H::Right}}) {
    EXPECT_EQ(ChooseBandHalf(c.ax, c.ay, c.bx, c.by), c.want)
        << c.ax << "," << c.ay << " " << c.bx << "," << c.by;
  }
}

TEST(BandCornersTest, TheRing20Width11Example) {
  // Centre (100, 100), points (110, 83) and (110, 117): r 20, R 30.
  const BandCorners c = ComputeBandCorners(10, -17, 10, 17, 20, 30, BandHalf::Right);
  EXPECT_EQ(c.ain, (BandPoint{11, -17}));
  EXPECT_EQ(c.bin, (BandPoint{11, 17}));
  EXPECT_EQ(c.aout, (BandPoint{15, -26}));
  EXPECT_EQ(c.bout, (BandPoint{15, 26}));
  const BandCorners left = ComputeBandCorners(-10, -17, -10, 17, 20, 30, BandHalf::Left);
  EXPECT_EQ(left.aout, (BandPoint{-15, -26}));
}

TEST(BandCornersTest, ArcEndsAreOneNotZero) {
  EXPECT_EQ(ArcX(20, 20, BandHalf::Right), 1);
  EXPECT_EQ(ArcX(-20, 20, BandHalf::Left), -1);
  EXPECT_EQ(ArcX(0, 30, BandHalf::Left), -30);
  // A ray straight up puts both corners at the top of their circles.
  const BandCorners c = ComputeBandCorners(0, -9, 0, 9, 5, 7, BandHalf::Right);
  EXPECT_EQ(c.ain, (BandPoint{1, -5}));
  EXPECT_EQ(c.bout, (BandPoint{1, 7}));
}

TEST(BandCornersTest, OverlongDirectionsKeepTheCornersOnTheirCircles) {
  // Directions far past 32767 units give lengths with no meaning, but no row off the circle.
  const BandCorners c = ComputeBandCorners(-32768, -32768, -32768, 32767, 100, 32767, BandHalf::Left);
  for (const BandPoint p : {c.ain, c.bin}) EXPECT_LE(p.y < 0 ? -p.y : p.y, 100);
  for (const BandPoint p : {c.aout, c.bout}) EXPECT_LE(p.x, 0);
}

std::vector<BandPoint> EdgePoints(BandPoint p0, BandPoint p1) {
  const StraightEdge e = MakeStraightEdge(p0, p1);
  std::vector<BandPoint> points;
  for (int32_t k = 0; k <= e.steps; ++k) points.push_back(StraightEdgePoint(e, k));
  return points;
}

TEST(StraightEdgeTest, OnePointPerRowOrColumnRoundedTowardZero) {
  using P = BandPoint;
  // Steep with a negative slope: the quotients truncate toward zero.
  EXPECT_EQ(EdgePoints({0, 0}, {-3, 4}), (std::vector<P>{{0, 0}, {0, 1}, {-1, 2}, {-1, 3}, {-2, 4}}));
  // The ends in either order give the same points, walked from the top.
  EXPECT_EQ(EdgePoints({-3, 4}, {0, 0}), EdgePoints({0, 0}, {-3, 4}));
  // Flat: one point per column, walked from the left.
  EXPECT_EQ(EdgePoints({4, 1}, {0, 0}), (std::vector<P>{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}));
  // Diagonal counts as steep. Truncating a negative slope's quotients leaves the far end a
  // column short; the arc through that corner enters it on its row.
  EXPECT_EQ(EdgePoints({0, 0}, {2, -2}), (std::vector<P>{{2, -2}, {2, -1}, {1, 0}}));
  EXPECT_EQ(EdgePoints({0, 0}, {2, 2}), (std::vector<P>{{0, 0}, {1, 1}, {2, 2}}));
  // A single point is one row.
  EXPECT_EQ(EdgePoints({7, 7}, {7, 7}), (std::vector<P>{{7, 7}}));
  // The example's first edge, Aout (15, -26) to Ain (11, -17), reaches row -20 at x 13.
  EXPECT_EQ(EdgePoints({11, -17}, {15, -26})[6], (P{13, -20}));
}

}  // namespace
}  // namespace gm720::testing
