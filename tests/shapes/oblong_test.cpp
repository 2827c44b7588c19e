/*
 * Tests circle and oblong drawing through the driver calls, comparing the lit pixels and the final
 * position with hand-made sets or with the equivalent filled circle or track. An oblong is treated
 * as two half circles of the smaller radius joined by straight sides. Xor mode is used where the
 * number of times a pixel is written matters, since an even count leaves it blank.
 */
#include "shapes/oblong.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <utility>

#include "shapes/filled_circle.h"
#include "shapes/shape_screen.h"

namespace gm720 {
namespace {

class OblongTest : public testing::ShapeScreen {
 protected:
  // Offsets are relative to the centre, and repeated ones collapse because the result is a set.
  static PixelSet Around(int cx, int cy, std::initializer_list<std::pair<int, int>> offsets) {
    PixelSet s;
    for (auto [dx, dy] : offsets) s.emplace(cx + dx, cy + dy);
    return s;
  }
  static PixelSet Shifted(const PixelSet& s, int dx, int dy) {
    PixelSet out;
    for (auto [x, y] : s) out.emplace(x + dx, y + dy);
    return out;
  }
};

TEST_F(OblongTest, SmallCirclesPlotEveryOctantPoint) {
  Oblong(100, 100, 1, 1, 0);
  EXPECT_EQ(SetPixels(), Around(100, 100, {{1, 0}, {-1, 0}, {0, 1}, {0, -1}}));
  EXPECT_EQ(Position(), (std::pair<int, int>{100, 100}));

  ClearScreen();
  Oblong(100, 100, 2, 2, 0);
  // The pass (0,2) maps its eight octant points onto four pixels, so each is plotted twice; the
  // pass (1,2) gives eight distinct ones.
  const PixelSet twice = Around(100, 100, {{0, 2}, {2, 0}, {0, -2}, {-2, 0}});
  const PixelSet once =
      Around(100, 100, {{1, 2}, {2, 1}, {2, -1}, {-2, -1}, {-2, 1}, {1, -2}, {-1, -2}, {-1, 2}});
  PixelSet all = once;
  all.insert(twice.begin(), twice.end());
  EXPECT_EQ(SetPixels(), all);

  // Under Xor the points plotted twice come out unchanged.
  ClearScreen();
  Xor();
  Oblong(100, 100, 1, 1, 0);
  // A radius of 1 has the single pass (0,1), so all of its pixels are hit twice and vanish. The
  // screen is therefore blank again for the next circle without clearing it.
  EXPECT_TRUE(SetPixels().empty());
  Oblong(100, 100, 2, 2, 0);
  EXPECT_EQ(SetPixels(), once);
}

TEST_F(OblongTest, OblongOutlinesAreTwoSidesAndTwoHalfCircles) {
  Oblong(100, 100, 4, 2, 0);
  // Radii 4 and 2 give arcs of radius 2 centred 2 left and right of the middle, so the sides run
  // from x = 98 to 102.
  PixelSet expected = Around(
      100, 100, {{3, 2}, {3, -2}, {-3, 2}, {-3, -2}, {4, 0}, {-4, 0}, {4, 1}, {4, -1}, {-4, 1}, {-4, -1}});
  for (int x = 98; x <= 102; ++x) {
    expected.emplace(x, 102);
    expected.emplace(x, 98);
  }
  const PixelSet horizontal = SetPixels();
  EXPECT_EQ(horizontal, expected);
  EXPECT_EQ(Position(), (std::pair<int, int>{100, 100}));

  // The vertical oblong is the same figure turned on its side.
  ClearScreen();
  Oblong(100, 100, 2, 4, 0);
  PixelSet turned;
  // Swapping x and y turns the figure about its own centre only because that centre has equal
  // coordinates.
  for (auto [x, y] : horizontal) turned.emplace(y, x);
  EXPECT_EQ(SetPixels(), turned);
}

TEST_F(OblongTest, FilledShapesAreFilledCirclesAndTracks) {
  Oblong(100, 100, 2, 2, 1);
  const PixelSet disc = SetPixels();
  EXPECT_EQ(Position(), (std::pair<int, int>{101, 98}));
  ClearScreen();
  pc.BeginDriverCall();
  FillCircle(100, 100, 2);
  pc.EndDriverCall();
  EXPECT_EQ(SetPixels(), disc);

  // The track is 2 * min(rx, ry) + 1 wide and its ends lie |rx - ry| from the centre: 3 by 9 gives
  // width 7 and y = 94..106.
  for (auto [rx, ry, x1, y1, x2, y2, width] : {std::array<int, 7>{4, 2, 98, 100, 102, 100, 5},
                                               {3, 9, 100, 94, 100, 106, 7},
                                               {5, 1, 96, 100, 104, 100, 3}}) {
    ClearScreen();
    Xor();  // so that the order and count of the writes show too
    Oblong(100, 100, rx, ry, 1);
    const PixelSet oblong = SetPixels();
    const auto position = Position();
    ClearScreen();
    Track(x1, y1, x2, y2, width, 2);
    Call("SetNormalMode");
    EXPECT_EQ(oblong, SetPixels()) << rx << " x " << ry;
    EXPECT_EQ(position, (std::pair<int, int>{x2, y2})) << rx << " x " << ry;
  }
}

TEST_F(OblongTest, ClipAndRejectWithTheFullRadii) {
  Oblong(10, 50, 3, 3, 0);
  PixelSet inside;
  // Moves the full circle from x = 10 to x = -2 and cuts it at the left screen edge, giving the
  // expected clipped picture.
  for (auto [x, y] : Shifted(SetPixels(), -12, 0))
    if (x >= 0) inside.emplace(x, y);
  ClearScreen();
  Oblong(-2, 50, 3, 3, 0);
  EXPECT_EQ(SetPixels(), inside);

  ClearScreen();
  struct Case {
    int cx, cy, rx, ry, filled;
  };
  // The first shape ends at x = -1 and the last begins at 720, each one pixel outside. The others
  // have a zero or negative radius. All must still move the position to the centre.
  for (const Case c : {Case{-4, 50, 3, 3, 0}, Case{100, 100, 0, 5, 0}, Case{100, 100, 5, 0, 1},
                       Case{100, 100, -3, -3, 1}, Case{100, 100, -2, 6, 0}, Case{730, 50, 10, 4, 1}}) {
    Oblong(c.cx, c.cy, c.rx, c.ry, c.filled);
    EXPECT_EQ(Position(), (std::pair<int, int>{c.cx, c.cy}));
  }
  EXPECT_TRUE(SetPixels().empty());
}

// A shape whose extreme point lies exactly on an edge of the window is kept, and that
// point is all of it the window shows.
TEST_F(OblongTest, AnOutlineThatTouchesAWindowEdgeDrawsTheTouchingPoint) {
  Clip(100, 50, 599, 299);  // screen 0..499, 0..249
  struct Case {
    const char* edge;
    int cx, cy, rx, ry;
    std::pair<int, int> pixel;
  };
  // The arcs have radius 1, whose outermost row or column is a single pixel. For "right", 602 - 3
  // = 599 is the last column, shown at 599 - 100 = 499.
  for (const Case& c : {Case{"left", 99, 150, 1, 1, {0, 100}}, Case{"right", 602, 150, 3, 1, {499, 100}},
                        Case{"top", 300, 47, 1, 3, {200, 0}}, Case{"bottom", 300, 300, 1, 1, {200, 249}}}) {
    ClearScreen();
    Oblong(c.cx, c.cy, c.rx, c.ry, 0);
    EXPECT_EQ(SetPixels(), PixelSet{c.pixel}) << c.edge;
  }
}

TEST_F(OblongTest, RelativeShapesAreCentredFromThePosition) {
  Oblong(110, 100, 2, 2, 0);
  const PixelSet expected = SetPixels();
  ClearScreen();
  Call("MoveTo", {100, 100});
  Call("DrawOblongRel", {10, 0, 2, 2, 0});
  EXPECT_EQ(SetPixels(), expected);
  // The position ends at the new centre, 100 + 10, not back at the starting point.
  EXPECT_EQ(Position(), (std::pair<int, int>{110, 100}));
}

TEST_F(OblongTest, FilledPadsFillTheirOutlinesAtEveryZoom) {
  for (int zoom : {1, 2, 3}) {
    Zoom(zoom);
    for (auto [rx, ry] : {std::pair<int, int>{30, 30}, {45, 12}, {9, 40}}) {
      ClearScreen();
      Oblong(400, 300, rx, ry, 0);
      const PixelSet outline = SetPixels();
      ClearScreen();
      Oblong(400, 300, rx, ry, 1);
      // A fill must leave no gap inside its outline and light nothing beyond it, at reduced scales
      // too.
      EXPECT_EQ(SetPixels(), Solid(Extents(outline))) << "zoom " << zoom << " " << rx << " x " << ry;
    }
  }
}

// Makes no pixel checks; the calls only have to return normally. Radii 32767 by 20000 would need a
// track 40001 wide, more than a signed 16-bit value holds.
TEST_F(OblongTest, HostileRadiiStayOnTheScreen) {
  Oblong(0, 0, 32767, 32767, 0);
  Oblong(0, 0, 32767, 32767, 1);
  Oblong(0, 200, 32767, 20000, 1);
  Oblong(360, 200, 32767, 3, 0);
  state.zoom = 0;  // a zoom the host may not set
  Oblong(300, 200, 20, 10, 0);
  Oblong(300, 200, 20, 10, 1);
  state.zoom = 1;
  Call("SetViewportOrigin", {W(-300), W(-300)});
  Oblong(300, 200, 200, 100, 0);
  Oblong(300, 200, 200, 200, 1);
}

}  // namespace
}  // namespace gm720
