#include "shapes/track.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "shapes/filled_circle.h"
#include "shapes/shape_screen.h"

namespace gm720 {
namespace {

TEST(TrackArithmetic, RoundDivRoundsHalvesUp) {
  EXPECT_EQ(RoundDiv(7, 2), 4u);
  EXPECT_EQ(RoundDiv(5, 3), 2u);
  EXPECT_EQ(RoundDiv(4, 3), 1u);
  EXPECT_EQ(RoundDiv(330, 50), 7u);
  EXPECT_EQ(RoundDiv(0xFFFFFFFFu, 0xFFFF), 65537u);
  EXPECT_EQ(RoundDiv(9, 0), 9u);  // a divisor of 0 acts as 1
}

TEST(TrackArithmetic, ApproximateLength) {
  struct Case {
    int16_t dx, dy;
    uint16_t length;
  };
  const Case cases[] = {
      {3, 6, 6},
      {4, 3, 5},
      {10, 4, 11},
      {40, 30, 50},
      {-40, 30, 50},
      {0, 0, 1},
      {0, -7, 7},
      {21845, 21845, 30893},
      {-32768, 0, 32768},
      {-32768, -32768, 46341},
      {21845, 21844, 30893},
      {-21844, -21845, 30893},  // the longest sloped tracks: L + q is 65,533
  };
  for (const Case& c : cases) EXPECT_EQ(ApproximateLength(c.dx, c.dy), c.length) << c.dx << "," << c.dy;
}

TEST(TrackArithmetic, CornersOfEachCase) {
  struct Case {
    int16_t x1, y1, x2, y2, width;
    TrackCase kind;
    int a1x, a1y, b1x, b1y, a2x, a2y, b2x, b2y;
  };
  using K = TrackCase;
  const Case cases[] = {
      {10, 20, 50, 20, 6, K::Horizontal, 10, 23, 10, 17, 50, 23, 50, 17},
      {10, 20, 10, 60, 4, K::Vertical, 8, 20, 12, 20, 8, 60, 12, 60},
      {0, 0, 0, 0, 5, K::Horizontal, 0, 2, 0, -2, 0, 2, 0, -2},
      {0, 0, 40, 30, 11, K::General, 3, -4, -3, 4, 43, 26, 37, 34},
      {0, 0, -40, 30, 11, K::General, 3, 4, -3, -4, -37, 34, -43, 26},
      {0, 0, 3, 6, 5, K::General, 2, -1, -2, 1, 5, 5, 1, 7},
      {10, 10, 20, 14, 3, K::General, 10, 9, 10, 11, 20, 13, 20, 15},
      {0, 0, 10, 10, 5, K::Diagonal, 2, -2, -2, 2, 12, 8, 8, 12},
      {0, 0, -10, -10, 5, K::Diagonal, -2, 2, 2, -2, -12, -8, -8, -12},
      // The largest sloped tracks within the limits: ends 21,845 apart, the widest width.
      {-10922, -10922, 10923, 10922, 32767, K::General, 662, -22507, -22506, 663, 22507, -663, -661, 22507},
      {10922, 10923, -10922, -10922, 32767, K::General, -663, 22507, 22507, -661, -22507, 662, 663, -22506},
  };
  for (const Case& c : cases) {
    const TrackShape t = ShapeTrack(c.x1, c.y1, c.x2, c.y2, c.width);
    EXPECT_EQ(t.kind, c.kind) << c.x2 << "," << c.y2;
    EXPECT_EQ((std::pair<int, int>{t.a1.x, t.a1.y}), (std::pair<int, int>{c.a1x, c.a1y}))
        << c.x2 << "," << c.y2;
    EXPECT_EQ((std::pair<int, int>{t.b1.x, t.b1.y}), (std::pair<int, int>{c.b1x, c.b1y}))
        << c.x2 << "," << c.y2;
    EXPECT_EQ((std::pair<int, int>{t.a2.x, t.a2.y}), (std::pair<int, int>{c.a2x, c.a2y}))
        << c.x2 << "," << c.y2;
    EXPECT_EQ((std::pair<int, int>{t.b2.x, t.b2.y}), (std::pair<int, int>{c.b2x, c.b2y}))
        << c.x2 << "," << c.y2;
  }
}

TEST(TrackArithmetic, DiagonalOffsetsByWidth) {
  const std::pair<int16_t, int> offsets[] = {{0, 0}, {1, 0},  {3, 1},  {4, 2},  {5, 2},  {7, 2},
                                             {9, 3}, {11, 4}, {13, 4}, {15, 5}, {21, 7}, {32767, 11585}};
  for (auto [width, off] : offsets) {
    const TrackShape t = ShapeTrack(0, 0, 10, 10, width);
    EXPECT_EQ(t.a1.x, off) << "width " << width;
    EXPECT_EQ(t.a1.y, -off) << "width " << width;
  }
}

class TrackTest : public testing::ShapeScreen {
 protected:
  PixelSet Lines(std::initializer_list<std::array<int, 4>> lines) {
    ClearScreen();
    for (const auto& l : lines) Call("DrawLine", {W(l[0]), W(l[1]), W(l[2]), W(l[3])});
    const PixelSet s = SetPixels();
    ClearScreen();
    return s;
  }
  static PixelSet Rect(int x1, int y1, int x2, int y2) {
    PixelSet s;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) s.emplace(x, y);
    return s;
  }
  // Pixels written an odd number of times by a rectangle and the discs of FillCircle.
  PixelSet XorOf(const PixelSet& rect, std::initializer_list<std::pair<int, int>> centres, int r) {
    std::map<std::pair<int, int>, int> count;
    for (const auto& p : rect) ++count[p];
    for (auto [cx, cy] : centres) {
      ClearScreen();
      Xor();
      pc.BeginDriverCall();
      FillCircle(static_cast<int16_t>(cx), static_cast<int16_t>(cy), static_cast<int16_t>(r));
      pc.EndDriverCall();
      Call("SetNormalMode");
      for (const auto& p : SetPixels()) ++count[p];
    }
    ClearScreen();
    PixelSet odd;
    for (auto [p, n] : count)
      if (n % 2) odd.insert(p);
    return odd;
  }
};

TEST_F(TrackTest, AxisParallelBodiesAreOneRectangle) {
  Track(10, 20, 50, 20, 6, 1);
  EXPECT_EQ(SetPixels(), Rect(10, 17, 50, 23));
  EXPECT_EQ(Position(), (std::pair<int, int>{50, 20}));

  ClearScreen();
  Track(10, 20, 50, 20, 3, 2);  // half width 1: no round ends
  EXPECT_EQ(SetPixels(), Rect(10, 19, 50, 21));

  ClearScreen();
  Track(10, 60, 10, 20, 4, 1);  // upward: the same bar
  EXPECT_EQ(SetPixels(), Rect(8, 20, 12, 60));
  EXPECT_EQ(Position(), (std::pair<int, int>{10, 20}));
}

TEST_F(TrackTest, RoundEndsAreFilledCirclesOnBothEnds) {
  Xor();
  Track(10, 20, 10, 60, 4, 2);
  Call("SetNormalMode");
  EXPECT_EQ(Position(), (std::pair<int, int>{10, 60}));
  const PixelSet drawn = SetPixels();
  EXPECT_EQ(drawn, XorOf(Rect(8, 20, 12, 60), {{10, 60}, {10, 20}}, 2));

  // A zero-length track: a bar clipped to rows 0..2, and two discs that cancel under Xor.
  ClearScreen();
  Xor();
  Track(0, 0, 0, 0, 5, 2);
  Call("SetNormalMode");
  EXPECT_EQ(SetPixels(), Rect(0, 0, 0, 2));
}

TEST_F(TrackTest, OutlineIsTheFourEdgesInOrder) {
  const PixelSet expected = Lines({{3, -4, -3, 4}, {3, -4, 43, 26}, {37, 34, -3, 4}, {37, 34, 43, 26}});
  Track(0, 0, 40, 30, 11, 0);
  EXPECT_EQ(SetPixels(), expected);
  EXPECT_EQ(Position(), (std::pair<int, int>{40, 30}));
}

TEST_F(TrackTest, GeneralBodyFromTheSpanTable) {
  Track(10, 10, 20, 14, 3, 1);
  const int rows[][3] = {{9, 10, 11},  {10, 10, 13}, {11, 10, 16}, {12, 12, 18},
                         {13, 14, 20}, {14, 17, 20}, {15, 19, 20}};
  PixelSet expected;
  for (const auto& r : rows)
    for (int x = r[1]; x <= r[2]; ++x) expected.emplace(x, r[0]);
  EXPECT_EQ(SetPixels(), expected);
}

TEST_F(TrackTest, DiagonalBodyIsTheLineFamily) {
  // clang-format off
  const PixelSet expected =
      Lines({{-2, 1, 9, 12}, {-2, 2, 8, 12}, {1, -2, 12, 9}, {2, -2, 12, 8}, {-1, 0, 10, 11},
             {-1, 1, 9, 11}, {0, -1, 11, 10}, {1, -1, 11, 9}, {0, 0, 10, 10}});
  // clang-format on
  Track(0, 0, 10, 10, 5, 1);
  const PixelSet body = SetPixels();
  EXPECT_EQ(body, expected);
  // Away from the window edge the band is solid, row by row.
  ClearScreen();
  Track(100, 100, 140, 60, 9, 1);
  EXPECT_EQ(SetPixels(), Solid(Extents(SetPixels())));
}

TEST_F(TrackTest, BodyMeetsItsOutlineAtEveryZoom) {
  struct Case {
    int x1, y1, x2, y2, width;
  };
  const Case cases[] = {{100, 100, 400, 230, 31}, {500, 90, 130, 300, 17}, {200, 300, 230, 100, 40},
                        {300, 200, 310, 203, 3},  {120, 80, 420, 80, 15},  {100, 100, 100, 300, 8}};
  for (int zoom : {1, 2, 3}) {
    Zoom(zoom);
    for (const Case& c : cases) {
      ClearScreen();
      Track(c.x1, c.y1, c.x2, c.y2, c.width, 0);
      const PixelSet outline = SetPixels();
      ClearScreen();
      Track(c.x1, c.y1, c.x2, c.y2, c.width, 1);
      EXPECT_EQ(SetPixels(), Solid(Extents(outline)))
          << "zoom " << zoom << " track " << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
  }
}

// Cut by a window, the body still meets the outline of the same call row by row, and goes
// on to the window's edge exactly on the rows where the uncut body passes beyond it.
TEST_F(TrackTest, ZoomedBodyCutByTheWindowMeetsTheCutOutline) {
  constexpr int kLeft = 100, kTop = 100, kRight = 300, kBottom = 250;  // the window on the screen
  int cutRows = 0;
  for (int zoom : {2, 3}) {
    Zoom(zoom);
    const int xmin = 1000, ymin = 500;  // world corner of the window
    for (auto [x1, y1, x2, y2] : {std::array<int, 4>{800, 700, 1500, 800},
                                  {1200, 300, 1350, 1100},
                                  {900, 400, 1700, 1000},
                                  {1500, 1000, 1000, 350},
                                  {1100, 900, 1800, 700}}) {
      // The same mapping through a window that takes in the whole track.
      Clip(xmin - kLeft * zoom, ymin - kTop * zoom, xmin + 600 * zoom, ymin + 299 * zoom);
      Call("SetViewportOrigin", {0, 0});
      ClearScreen();
      Track(x1, y1, x2, y2, 91, 1);
      const RowExtents whole = Extents(SetPixels());

      Clip(xmin, ymin, xmin + (kRight - kLeft) * zoom + zoom - 1, ymin + (kBottom - kTop) * zoom + zoom - 1);
      Call("SetViewportOrigin", {kLeft, kTop});
      ClearScreen();
      Track(x1, y1, x2, y2, 91, 0);
      const RowExtents outline = Extents(SetPixels());
      ClearScreen();
      Track(x1, y1, x2, y2, 91, 1);
      const PixelSet body = SetPixels();
      const RowExtents rows = Extents(body);

      const std::string what = "zoom " + std::to_string(zoom) + " track " + std::to_string(x1) + "," +
                               std::to_string(y1) + " " + std::to_string(x2) + "," + std::to_string(y2);
      EXPECT_EQ(body, Solid(rows)) << what;
      for (auto [y, ends] : outline) EXPECT_TRUE(rows.count(y)) << what << " row " << y;
      for (auto [y, ends] : rows) {
        ASSERT_TRUE(whole.count(y)) << what << " row " << y;
        // Rows whose uncut body passes the edge column reach it; a row that ends within a
        // pixel of that column may end on it or where the cut outline does.
        const bool beyondLeft = whole.at(y).first < kLeft;
        const bool beyondRight = whole.at(y).second > kRight;
        const auto o = outline.count(y) ? outline.at(y) : std::pair<int, int>{kRight + 1, kLeft - 1};
        if (beyondLeft || whole.at(y).first > kLeft + 1 || ends.first != kLeft) {
          EXPECT_EQ(ends.first, beyondLeft ? kLeft : o.first) << what << " row " << y;
        }
        if (beyondRight || whole.at(y).second < kRight - 1 || ends.second != kRight) {
          EXPECT_EQ(ends.second, beyondRight ? kRight : o.second) << what << " row " << y;
        }
        cutRows += beyondLeft || beyondRight;
      }
    }
  }
  EXPECT_GT(cutRows, 100);
}

TEST_F(TrackTest, SpansStopAtTheWindowNotTheScreen) {
  Clip(0, 0, 100, 399);
  Track(60, 40, 160, 90, 21, 1);
  const RowExtents rows = Extents(SetPixels());
  ASSERT_FALSE(rows.empty());
  int reachingTheEdge = 0;
  for (auto [y, ends] : rows) {
    EXPECT_LE(ends.second, 100) << y;
    reachingTheEdge += ends.second == 100;
  }
  EXPECT_GT(reachingTheEdge, 20);
}

TEST_F(TrackTest, RejectedWholeButThePositionStillMoves) {
  Clip(0, 0, 100, 399);
  Track(110, 50, 140, 60, 21, 2);  // round ends of radius 10 would reach x = 100
  Track(105, 50, 135, 80, 9, 2);   // diagonal
  EXPECT_TRUE(SetPixels().empty());
  EXPECT_EQ(Position(), (std::pair<int, int>{135, 80}));
}

// A 45-degree outline (width 5: corners 2 units off) whose extreme corner lies exactly on a
// screen edge is kept: only that corner's pixel is on the screen.
TEST_F(TrackTest, ATrackWhoseCornerTouchesTheScreenEdgeIsDrawn) {
  struct Case {
    int x1, y1, x2, y2;
    std::pair<int, int> pixel;
  };
  for (const Case& c : {Case{400, 401, 420, 421, {402, 399}}, Case{400, -2, 420, -22, {402, 0}},
                        Case{721, 200, 741, 220, {719, 202}}, Case{-22, 200, -2, 220, {0, 218}}}) {
    ClearScreen();
    Track(c.x1, c.y1, c.x2, c.y2, 5, 0);
    EXPECT_EQ(SetPixels(), PixelSet{c.pixel}) << c.x1 << "," << c.y1;
  }
}

TEST_F(TrackTest, ZoomedTracksLowInTheWindowAreDrawn) {
  // At zoom 2 world rows past 399 are still on the screen.
  Zoom(2);
  Clip(0, 0, 1439, 799);
  Track(100, 600, 300, 700, 9, 1);
  Track(400, 600, 500, 700, 9, 1);
  const RowExtents rows = Extents(SetPixels());
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.begin()->first, 298);
  EXPECT_EQ(rows.rbegin()->first, 352);
}

TEST_F(TrackTest, RelativeTrackStartsAtThePosition) {
  Call("MoveTo", {10, 20});
  Call("DrawTrackRel", {40, 0, 6, 1});
  EXPECT_EQ(SetPixels(), Rect(10, 17, 50, 23));
  EXPECT_EQ(Position(), (std::pair<int, int>{50, 20}));
}

TEST_F(TrackTest, DrawnTwiceUnderXorLeavesNothing) {
  Xor();
  for (int zoom : {1, 3}) {
    Zoom(zoom);
    for (int mode : {0, 1, 2}) {
      Track(50, 60, 300, 200, 25, mode);
      Track(50, 60, 300, 200, 25, mode);
      Track(400, 100, 450, 150, 11, mode);
      Track(400, 100, 450, 150, 11, mode);
    }
  }
  EXPECT_TRUE(SetPixels().empty());
}

// Found by fuzzing (tracks_beyond_the_limits.calls): a negative width read as the width it
// would be unsigned, and 45-degree bands longer than any within the limits, made the
// costliest calls there were; corners past 16 bits wrapped round to the far side of the
// world. Beyond the limits a track draws nothing; the position moves.
TEST_F(TrackTest, ATrackBeyondTheLimitsDrawsNothingAndMovesThePosition) {
  Track(-16384, -16384, 16383, 16383, -1000, 2);  // a negative width
  Track(360, 200, 400, 200, -32768, 2);
  Track(0, 0, 32766, 32766, 32628, 2);  // ends 32,766 apart
  Track(0, 0, -21846, 1000, 5, 1);
  Track(0, 32000, 100, 32000, 2001, 1);  // a corner at y 33,000
  Track(32000, 0, 32000, 100, 3001, 2);
  Call("DrawTrackRel", {W(-10), W(-10), W(-3), 0});
  EXPECT_TRUE(SetPixels().empty());
  EXPECT_EQ(Position(), (std::pair<int, int>{31990, 90}));

  // At the edges of the limits they are drawn.
  Track(0, 0, 21845, 21845, 9, 1);
  Track(0, 0, 32767, 0, 3, 1);  // a horizontal track may be as long as the world is wide
  EXPECT_FALSE(SetPixels().empty());
  // The largest sloped tracks, ends 21,845 apart in one axis and 21,844 in the other, and
  // 32,767 wide, cover the whole screen.
  for (const std::array<int, 4>& ends :
       {std::array<int, 4>{-10922, -10922, 10923, 10922}, {10922, 10923, -10922, -10922}}) {
    ClearScreen();
    Track(ends[0], ends[1], ends[2], ends[3], 32767, 1);
    EXPECT_EQ(SetPixels().size(), 720u * 400u) << ends[2] - ends[0] << ", " << ends[3] - ends[1];
  }

  // A filled oblong's track is the driver's own and keeps a width past 32,767.
  ClearScreen();
  Oblong(0, 200, 32767, 20000, 1);
  EXPECT_EQ(SetPixels().size(), 720u * 400u);
}

TEST_F(TrackTest, HostileArgumentsStayOnTheScreenAndInTheBlocks) {
  Track(-32768, -32768, 32767, 32767, -1, 2);
  Track(0, 0, 32767, 1, 32767, 1);
  Track(360, 200, 370, 215, -5, 1);
  Track(-20000, 300, 20000, -300, 2000, 1);
  Clip(0, 0, 719, -1);  // upside down
  Track(10, 10, 40, 25, 9, 1);
  Clip(0, 0, 719, 399);
  Call("SetViewportOrigin", {W(-500), W(-3000)});
  Track(10, 10, 400, 250, 99, 2);
  Call("SetViewportOrigin", {W(300), W(390)});
  Track(10, 10, 400, 250, 99, 2);
  Call("SetViewportOrigin", {0, 0});
  state.zoom = 0;  // a zoom the host may not set
  Track(10, 10, 400, 250, 99, 2);
  state.zoom = 1;
  Call("CloseGraphics");  // no ScratchBuffer: the general body is left out
  Call("SetClipWindow", {0, 0, 719, 399});
  Track(10, 10, 400, 250, 9, 1);
  EXPECT_EQ(Position(), (std::pair<int, int>{400, 250}));
}

}  // namespace
}  // namespace gm720
