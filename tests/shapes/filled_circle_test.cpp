#include "shapes/filled_circle.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "shapes/shape_screen.h"

namespace gm720 {
namespace {

using Pairs = std::vector<std::pair<int, int>>;

TEST(MidpointPasses, PassesAndTheStepsThatLowerY) {
  struct Case {
    int16_t r;
    Pairs passes, lowering;
  };
  const Case cases[] = {
      {1, {{0, 1}}, {{0, 1}}},
      {2, {{0, 2}, {1, 2}}, {{1, 2}}},
      {3, {{0, 3}, {1, 3}, {2, 2}}, {{1, 3}}},
      {5, {{0, 5}, {1, 5}, {2, 5}, {3, 4}}, {{2, 5}, {3, 4}}},
  };
  for (const Case& c : cases) {
    Pairs passes, lowering;
    MidpointPasses(
        c.r, [&](int16_t x, int16_t y) { passes.emplace_back(x, y); },
        [&](int16_t x, int16_t y) { lowering.emplace_back(x, y); });
    EXPECT_EQ(passes, c.passes) << "r " << c.r;
    EXPECT_EQ(lowering, c.lowering) << "r " << c.r;
  }
}

TEST(MidpointPasses, LargeRadiiKeepToTheCircle) {
  // 1 - 2r no longer fits 16 bits here; the last pass must still sit near 45 degrees.
  int16_t lastX = 0, lastY = 0;
  long passes = 0;
  MidpointPasses(30000, [&](int16_t x, int16_t y) {
    lastX = x;
    lastY = y;
    ++passes;
  });
  EXPECT_NEAR(lastX, 21213, 2);
  EXPECT_NEAR(lastY, 21213, 2);
  EXPECT_EQ(passes, lastX + 1);
}

class FillCircleTest : public testing::ShapeScreen {
 protected:
  void Fill(int16_t cx, int16_t cy, int16_t r) {
    pc.BeginDriverCall();
    FillCircle(cx, cy, r);
    pc.EndDriverCall();
  }
};

// Row offset from the centre and half width, for r = 1, 2, 3, 5.
struct DiscCase {
  int16_t r;
  std::vector<std::pair<int, int>> rows;  // (k, h) for k = 0..r
  std::pair<int, int> position;           // after FillCircle(100, 100, r)
};

const DiscCase kDiscs[] = {
    {1, {{0, 1}, {1, 0}}, {100, 99}},
    {2, {{0, 2}, {1, 2}, {2, 1}}, {101, 98}},
    {3, {{0, 3}, {1, 3}, {2, 2}, {3, 1}}, {102, 98}},
    {5, {{0, 5}, {1, 5}, {2, 5}, {3, 4}, {4, 3}, {5, 2}}, {103, 96}},
};

TEST_F(FillCircleTest, RowPairsCoverEachRowOnceAndTheCentreRowTwice) {
  for (const DiscCase& c : kDiscs) {
    ClearScreen();
    Fill(100, 100, c.r);
    EXPECT_EQ(Position(), c.position) << "r " << c.r;
    PixelSet expected;
    for (auto [k, h] : c.rows)
      for (int x = 100 - h; x <= 100 + h; ++x) {
        expected.emplace(x, 100 + k);
        expected.emplace(x, 100 - k);
      }
    EXPECT_EQ(SetPixels(), expected) << "r " << c.r;

    // Under Xor the twice-drawn centre row comes out blank, every other row inverted once.
    ClearScreen();
    Xor();
    Fill(100, 100, c.r);
    Call("SetNormalMode");
    PixelSet xored = expected;
    for (auto it = xored.begin(); it != xored.end();) it = it->second == 100 ? xored.erase(it) : ++it;
    EXPECT_EQ(SetPixels(), xored) << "r " << c.r;
  }
}

TEST_F(FillCircleTest, NothingForARadiusOfZeroOrADiscOutsideTheWindow) {
  struct Case {
    int16_t cx, cy, r;
  };
  for (const Case c : {Case{100, 100, 0}, Case{-4, 50, 3}, Case{100, 100, -3}, Case{723, 50, 3},
                       Case{50, -4, 3}, Case{50, 403, 3}}) {
    Fill(c.cx, c.cy, c.r);
    EXPECT_EQ(Position(), (std::pair<int, int>{c.cx, c.cy}));
  }
  EXPECT_TRUE(SetPixels().empty());
}

// A disc that only touches the window keeps the pixels on that edge (a radius of 10 is
// flat over its 7 outermost rows or columns): discs outside are rejected strictly.
TEST_F(FillCircleTest, ADiscTouchingTheWindowEdgeKeepsThoseEdgePixels) {
  Clip(100, 50, 300, 350);
  Call("SetViewportOrigin", {100, 50});  // screen = world
  struct Case {
    int16_t cx, cy;
    int x0, y0, x1, y1;  // the run left inside the window
  };
  for (const Case& c : {Case{90, 200, 100, 197, 100, 203}, Case{310, 200, 300, 197, 300, 203},
                        Case{200, 40, 197, 50, 203, 50}, Case{200, 360, 197, 350, 203, 350}}) {
    ClearScreen();
    Fill(c.cx, c.cy, 10);
    PixelSet run;
    for (int y = c.y0; y <= c.y1; ++y)
      for (int x = c.x0; x <= c.x1; ++x) run.emplace(x, y);
    EXPECT_EQ(SetPixels(), run) << c.cx << "," << c.cy;
  }
}

TEST_F(FillCircleTest, ADiscAcrossTheWindowEdgeKeepsItsInsidePart) {
  Fill(-2, 50, 3);
  PixelSet expected;
  for (auto [k, h] : kDiscs[2].rows)
    for (int x = 0; x <= -2 + h; ++x) {
      expected.emplace(x, 50 + k);
      expected.emplace(x, 50 - k);
    }
  EXPECT_EQ(SetPixels(), expected);
}

TEST_F(FillCircleTest, RowsBeyondTheWindowStillLeaveThePositionOfTheLastPair) {
  Clip(0, 98, 719, 102);
  Fill(100, 100, 5);  // the last pair, rows 103 and 96, lies wholly outside
  EXPECT_EQ(Position(), kDiscs[3].position);
  PixelSet expected;
  for (auto [k, h] : kDiscs[3].rows)
    for (int y : {100 + k, 100 - k})
      for (int x = 100 - h; x <= 100 + h; ++x)
        if (y >= 98 && y <= 102) expected.emplace(x, y - 98);  // the window's top is row 0
  EXPECT_EQ(SetPixels(), expected);

  // The largest disc: every screen row once, full width, the centre row twice.
  Clip(0, 0, 719, 399);
  ClearScreen();
  Xor();
  Fill(0, 0, 32767);
  Call("SetNormalMode");
  const PixelSet lit = SetPixels();
  EXPECT_EQ(lit.size(), 720u * 399u);
  EXPECT_FALSE(lit.count({0, 0}));
}

TEST_F(FillCircleTest, ZoomedDiscFillsTheOutlineOnceARow) {
  for (int zoom : {2, 3}) {
    for (int16_t r : {1, 4, 9, 20, 37}) {
      Zoom(1);
      Fill(300, 200, r);
      const std::pair<int, int> positionAtZoomOne = Position();
      Zoom(zoom);
      ClearScreen();
      Oblong(300, 200, r, r, 0);
      const PixelSet outline = SetPixels();
      ClearScreen();
      Fill(300, 200, r);
      const PixelSet body = SetPixels();
      EXPECT_EQ(body, Solid(Extents(outline))) << "zoom " << zoom << " r " << r;
      EXPECT_EQ(Position(), positionAtZoomOne) << "zoom " << zoom << " r " << r;

      // Each screen row once: Xor gives the same picture as Or.
      ClearScreen();
      Xor();
      Fill(300, 200, r);
      Call("SetNormalMode");
      EXPECT_EQ(SetPixels(), body) << "zoom " << zoom << " r " << r;
    }
  }
}

}  // namespace
}  // namespace gm720
