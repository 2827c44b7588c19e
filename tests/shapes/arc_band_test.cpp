// Arc bands: the integer geometry of the ring, then the filled band on the screen.
#include "shapes/arc_band.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "state/driver_state.h"
#include "world/world_fixture.h"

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
  for (uint32_t n = 200000; n < kLast - 7919; n += 7919) ASSERT_TRUE(IsRoundedRoot(n, IntegerSqrt(n))) << n;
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
  for (const Case c : {Case{-17, 20, 20, -17}, Case{-17, 30, 20, -26}, Case{17, 30, 20, 26}, Case{1, 1, 2, 1},
                       Case{-1, 1, 2, -1},  // 0.5 rounds away from zero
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
  for (const Case c : {Case{1, 0, 0, 5, H::Right}, Case{1, 0, 3, 0, H::Right}, Case{1, 0, -1, 0, H::None},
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

// ---- the band on the screen ------------------------------------------------------------

// Per screen row, the leftmost and rightmost lit pixel; a row that is not one run fails.
using Rows = std::map<int, std::pair<int, int>>;

Rows RowRuns(const PixelSet& lit) {
  Rows rows;
  std::map<int, int> counts;
  for (const auto& [x, y] : lit) {
    auto [it, fresh] = rows.try_emplace(y, x, x);
    if (!fresh) {
      it->second.first = std::min(it->second.first, x);
      it->second.second = std::max(it->second.second, x);
    }
    ++counts[y];
  }
  for (const auto& [y, run] : rows)
    EXPECT_EQ(counts[y], run.second - run.first + 1) << "row " << y << " is not one run";
  return rows;
}

class ArcBandTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    ASSERT_EQ(Open(16), 0);
    Window(0, 0, 719, 399);
  }

  void Band(int cx, int cy, int x1, int y1, int x2, int y2, int r, int w) {
    Call("FillArcBand", {W(cx), W(cy), W(x1), W(y1), W(x2), W(y2), W(r), W(w)});
  }
  void MovePos(int x, int y) { Call("MoveTo", {W(x), W(y)}); }
};

TEST_F(ArcBandTest, Ring20Width11RowsAndSpans) {
  Band(100, 100, 110, 83, 110, 117, 20, 11);
  const Rows rows = RowRuns(Lit());
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.begin()->first, 74);
  EXPECT_EQ(rows.rbegin()->first, 126);
  EXPECT_EQ(rows.size(), 53u);
  EXPECT_EQ(rows.at(100), std::make_pair(120, 130));
  EXPECT_EQ(rows.at(80), std::make_pair(113, 122));
  EXPECT_EQ(rows.at(74), std::make_pair(115, 115));  // the outer corner's row: Aout alone
  // The position is the right end of the last span drawn.
  EXPECT_EQ(state.posX, rows.rbegin()->second.second);
  EXPECT_EQ(state.posY, 126);
}

TEST_F(ArcBandTest, EvenWidthsActAsTheNextOdd) {
  Band(300, 200, 250, 150, 200, 230, 40, 4);
  const PixelSet four = Lit();
  ClearScreen();
  Band(300, 200, 250, 150, 200, 230, 40, 5);
  EXPECT_EQ(Lit(), four);
  EXPECT_FALSE(four.empty());
}

// Width 0 is width 1: R = r, and each row of the sector holds its circle's one pixel.
TEST_F(ArcBandTest, WidthZeroIsOnePixelOfTheCirclePerRow) {
  Band(200, 200, 200, 100, 200, 300, 30, 0);  // up then down: the right half
  const Rows rows = RowRuns(Lit());
  EXPECT_EQ(rows.size(), 61u);
  for (const auto& [y, run] : rows) {
    const int want = 200 + IntegerSqrt(static_cast<uint32_t>(900 - (y - 200) * (y - 200)));
    EXPECT_EQ(run, std::make_pair(want, want)) << "row " << y;
  }
}

TEST_F(ArcBandTest, RejectedBandsDrawNothingAndKeepThePosition) {
  struct Case {
    const char* why;
    int cx, cy, x1, y1, x2, y2, r, w;
  };
  for (const Case c : {
           Case{"radius 0", 100, 100, 120, 90, 120, 110, 0, 9},
           Case{"negative radius", 100, 100, 120, 90, 120, 110, -4, 9},
           Case{"outer radius below 1", 100, 100, 120, 90, 120, 110, 3, -5},
           Case{"outer radius past 32767", 100, 100, 120, 90, 120, 110, 30000, 5001},
           Case{"first right, second left", 100, 100, 120, 90, 80, 110, 20, 9},
           Case{"first left, second right", 100, 100, 80, 90, 120, 110, 20, 9},
           Case{"left of the window", -40, 100, -30, 90, -30, 110, 20, 19},
           Case{"below the window", 100, 439, 110, 430, 110, 450, 20, 19},
       }) {
    MovePos(7, 9);
    Band(c.cx, c.cy, c.x1, c.y1, c.x2, c.y2, c.r, c.w);
    EXPECT_TRUE(Lit().empty()) << c.why;
    EXPECT_EQ(state.posX, 7) << c.why;
    EXPECT_EQ(state.posY, 9) << c.why;
  }
}

// A band whose extreme point lies exactly on an edge of the window is kept, and draws that
// point: rays along one row for the side edges, both rays straight down or up for the top
// and the bottom, where the arc's end is one column right of the centre.
TEST_F(ArcBandTest, ABandThatTouchesAWindowEdgeDrawsTheTouchingPoint) {
  Window(100, 50, 599, 299);  // screen 0..499, 0..249
  struct Case {
    const char* edge;
    int cx, cy, x1, y1, x2, y2;
    std::pair<int, int> pixel;
  };
  for (const Case& c : {Case{"left", 95, 150, 105, 150, 195, 150, {0, 100}},
                        Case{"right", 604, 150, 594, 150, 504, 150, {499, 100}},
                        Case{"top", 300, 45, 300, 55, 300, 65, {201, 0}},
                        Case{"bottom", 300, 304, 300, 284, 300, 294, {201, 249}}}) {
    ClearScreen();
    Band(c.cx, c.cy, c.x1, c.y1, c.x2, c.y2, 5, 1);
    EXPECT_EQ(Lit(), PixelSet{c.pixel}) << c.edge;
  }
}

// The largest outer radius, 32,767 (radius 1, width 32,767), around the screen's corner:
// the quarter ring covers every column but the centre's.
TEST_F(ArcBandTest, TheLargestOuterRadiusIsDrawn) {
  Band(0, 0, 10, 0, 0, 10, 1, 32767);
  const Rows rows = RowRuns(Lit());
  EXPECT_EQ(rows.size(), 400u);
  for (const auto& [y, run] : rows) EXPECT_EQ(run, std::make_pair(1, 719)) << "row " << y;
}

TEST_F(ArcBandTest, VerticalRaysFillTheHalfRingTheSectorSweeps) {
  Band(300, 200, 300, 150, 300, 260, 20, 11);  // up, then down: the right half
  const Rows right = RowRuns(Lit());
  EXPECT_EQ(right.begin()->first, 170);
  EXPECT_EQ(right.rbegin()->first, 230);
  for (const auto& [y, run] : right) EXPECT_GE(run.first, 300) << y;
  EXPECT_EQ(right.at(200), std::make_pair(320, 330));
  EXPECT_EQ(right.at(175), std::make_pair(301, 317));  // above the inner circle: from the axis
  ClearScreen();
  Band(300, 200, 300, 260, 300, 150, 20, 11);  // down, then up: the left half
  const Rows left = RowRuns(Lit());
  EXPECT_EQ(left.size(), 61u);
  for (const auto& [y, run] : left) EXPECT_LE(run.second, 300) << y;
  EXPECT_EQ(left.at(200), std::make_pair(270, 280));
}

TEST_F(ArcBandTest, RaysAlongOneRowGiveASingleRow) {
  Band(300, 200, 310, 200, 400, 200, 20, 11);
  EXPECT_EQ(RowRuns(Lit()), (Rows{{200, {320, 330}}}));
}

TEST_F(ArcBandTest, OnlyTheWindowsRowsAreFilled) {
  Window(0, 90, 719, 110);
  Band(100, 100, 110, 83, 110, 117, 20, 11);
  const Rows rows = RowRuns(Lit());
  // World rows 90..110 land on screen rows 0..20.
  EXPECT_EQ(rows.begin()->first, 0);
  EXPECT_EQ(rows.rbegin()->first, 20);
  EXPECT_EQ(rows.at(10), std::make_pair(120, 130));
}

// With the window's top at world row 1000 the table starts there, and ends at the window's
// bottom or 399 rows further down, whichever comes first.
TEST_F(ArcBandTest, TheTableFollowsTheWindowTop) {
  Window(0, 1000, 719, 1050);
  Band(100, 1100, 110, 1000, 110, 1200, 20, 61);  // R 80, corners on rows 1021 and 1179
  Rows rows = RowRuns(Lit());
  EXPECT_EQ(rows.begin()->first, 21);
  EXPECT_EQ(rows.rbegin()->first, 50);
  ClearScreen();
  Window(0, 1000, 719, 3000);
  Band(100, 1390, 110, 1300, 110, 1480, 20, 11);  // rows 1360..1420
  rows = RowRuns(Lit());
  EXPECT_EQ(rows.begin()->first, 360);
  EXPECT_EQ(rows.rbegin()->first, 399);
}

// Each row is drawn once, so under Xor a band is its Or picture, and a second band takes
// it away again.
TEST_F(ArcBandTest, XorBandsAreCleanAndUndoThemselves) {
  for (int zoom : {1, 2, 3}) {
    Zoom(zoom);
    Window(0, 0, 720 * zoom - 1, 400 * zoom - 1);
    ClearScreen();
    Call("SetNormalMode");
    Band(300, 250, 380, 200, 340, 330, 35, 14);
    const PixelSet orPicture = Lit();
    ClearScreen();
    Call("SetXorMode");
    Band(300, 250, 380, 200, 340, 330, 35, 14);
    EXPECT_EQ(Lit(), orPicture) << "zoom " << zoom;
    Band(300, 250, 380, 200, 340, 330, 35, 14);
    EXPECT_TRUE(Lit().empty()) << "zoom " << zoom;
  }
}

// Zoomed out, each screen row shows every world row that lands on it: the run from the
// leftmost to the rightmost mapped pixel of the band's world rows. The band low in the
// window (world rows 520..680) is drawn whole even though it lies more than 400 world rows
// below the window's top.
TEST_F(ArcBandTest, ZoomedBandsShowEveryWorldRowOnceAndWhole) {
  struct Case {
    int cx, cy, x1, y1, x2, y2, r, w;
  };
  // The third at zoom 16: the screen row of the centre holds world rows -8 to 7 of it, where
  // the ring reaches x 33; only the centre row itself reaches 34, the next screen column.
  for (const Case c : {Case{300, 200, 380, 150, 340, 280, 35, 14}, Case{300, 600, 220, 560, 290, 690, 50, 31},
                       Case{302, 200, 382, 150, 342, 280, 20, 15}}) {
    // The world picture, drawn at zoom 1 through the window of 400 rows that holds the band.
    const int top = c.cy < 400 ? 0 : 400;
    Window(0, top, 719, top + 399);
    ClearScreen();
    Band(c.cx, c.cy, c.x1, c.y1, c.x2, c.y2, c.r, c.w);
    PixelSet world;
    for (const auto& [x, y] : Lit()) world.insert({x, y + top});
    ASSERT_FALSE(world.empty());
    for (int zoom : {2, 3, 16}) {
      Rows want;
      for (const auto& [x, y] : world) {
        auto [it, fresh] = want.try_emplace(y / zoom, x / zoom, x / zoom);
        it->second.first = std::min(it->second.first, x / zoom);
        it->second.second = std::max(it->second.second, x / zoom);
      }
      Zoom(zoom);
      Window(0, 0, 720 * zoom - 1, 400 * zoom - 1);
      ClearScreen();
      Band(c.cx, c.cy, c.x1, c.y1, c.x2, c.y2, c.r, c.w);
      EXPECT_EQ(RowRuns(Lit()), want) << "zoom " << zoom << " centre y " << c.cy;
      Zoom(1);
    }
  }
}

// RestoreState brings back a zoom without rebuilding the ZoomTable; lines then map by the
// table as built, and the band's rows follow the same mapping.
TEST_F(ArcBandTest, ARestoredZoomDrawsWithItsOwnTable) {
  Window(0, 0, 1439, 799);
  Zoom(3);
  Band(600, 500, 700, 420, 640, 610, 60, 25);
  const PixelSet zoom3 = Lit();
  ASSERT_FALSE(zoom3.empty());
  Call("SaveState");
  Zoom(2);
  Call("RestoreState");
  ASSERT_EQ(state.zoom, 3);
  ClearScreen();
  Band(600, 500, 700, 420, 640, 610, 60, 25);
  EXPECT_EQ(Lit(), zoom3);
}

TEST_F(ArcBandTest, BrokenLimitsStayInsideTheScreenAndTheScratchBuffer) {
  // An origin far above the screen would want a table longer than the ScratchBuffer.
  Window(0, 0, 719, 9000);
  Origin(0, -8000);
  Band(100, 8100, 110, 8000, 110, 8200, 20, 11);
  Origin(0, 0);
  Window(-32768, -32768, 32767, 32767);
  // The largest ring, directions far past 32767 units, a centre at the range's end.
  Band(0, 0, 1, -32767, 1, 32767, 1, 32767);
  Band(32767, -32768, -32768, 32767, -32768, -32768, 100, 301);
  Window(0, 0, 719, 399);
  state.zoom = 0;
  Band(100, 100, 110, 83, 110, 117, 20, 11);
  state.zoom = 1;
  // No ScratchBuffer: nothing is drawn.
  Call("FreeBuffers");
  ClearScreen();
  Band(100, 100, 110, 83, 110, 117, 20, 11);
  EXPECT_TRUE(Lit().empty());
}

}  // namespace
}  // namespace gm720::testing
