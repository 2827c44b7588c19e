// Wide lines, point lists and dot grids, as the host sees them on the screen.
#include "world/wide_lines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "state/driver_state.h"
#include "world/world_fixture.h"

namespace gm720::testing {
namespace {

class WideLinesTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    ASSERT_EQ(Open(4), 0);
    Window(0, 0, 719, 399);
  }

  void MovePos(int x, int y) { Call("MoveTo", {W(x), W(y)}); }
  void WideRel(int dx, int dy) { Call("DrawWideLineRel", {W(dx), W(dy)}); }
  void Line(int x1, int y1, int x2, int y2) { Call("DrawLine", {W(x1), W(y1), W(x2), W(y2)}); }

  // The picture of some plain lines, drawn on a cleared screen, which is cleared again.
  struct Seg {
    int x1, y1, x2, y2;
  };
  PixelSet LinesPicture(std::initializer_list<Seg> lines) {
    ClearScreen();
    for (const Seg& s : lines) Line(s.x1, s.y1, s.x2, s.y2);
    const PixelSet lit = Lit();
    ClearScreen();
    return lit;
  }

  static PixelSet Shifted(const PixelSet& s, int dx, int dy) {
    PixelSet out;
    for (const auto& [x, y] : s) out.insert({x + dx, y + dy});
    return out;
  }
  static PixelSet Union(std::initializer_list<PixelSet> sets) {
    PixelSet out;
    for (const PixelSet& s : sets) out.insert(s.begin(), s.end());
    return out;
  }

  // Host data at offset 0x800 of the host block.
  FarPtr PointList(std::initializer_list<int> words) {
    const FarPtr p{0x800, hostSegment};
    uint16_t at = 0;
    for (int w : words) {
      pc.PokeWord(Linear(FarAdd(p, at)), W(w));
      at = static_cast<uint16_t>(at + 2);
    }
    return p;
  }
  void Points(int count, FarPtr list) { Call("DrawPointList", {W(count), list.segment, list.offset}); }
};

// ---- wide lines ------------------------------------------------------------------------

TEST_F(WideLinesTest, AxisLinesGetANeighbourOnEitherSide) {
  MovePos(100, 100);
  WideRel(0, 10);
  PixelSet want;
  for (int y = 100; y <= 110; ++y)
    for (int x = 99; x <= 101; ++x) want.insert({x, y});
  EXPECT_EQ(Lit(), want);
  EXPECT_EQ(state.posX, 100);
  EXPECT_EQ(state.posY, 110);

  ClearScreen();
  MovePos(100, 100);
  WideRel(10, 0);
  want.clear();
  for (int y = 99; y <= 101; ++y)
    for (int x = 100; x <= 110; ++x) want.insert({x, y});
  EXPECT_EQ(Lit(), want);
  EXPECT_EQ(state.posX, 110);
  EXPECT_EQ(state.posY, 100);

  // Upward and leftward runs, and a zero-length line, are no different.
  ClearScreen();
  MovePos(50, 60);
  WideRel(0, 0);
  EXPECT_EQ(Lit(), (PixelSet{{49, 60}, {50, 60}, {51, 60}}));
  ClearScreen();
  MovePos(50, 60);
  WideRel(-4, 0);
  EXPECT_EQ(Lit().size(), 15u);
  EXPECT_EQ(state.posX, 46);
}

// The window starts at (-50, -50), so world (0, 0) is screen (50, 50) and the lines of the
// examples that start left of or above (0, 0) stay inside it.
TEST_F(WideLinesTest, FortyFiveDegreeLinesUseTheNeighbouringDiagonals) {
  Window(-50, -50, 669, 349);
  struct Case {
    int dx, dy;
    Seg first, second;
  };
  for (const Case c :
       {Case{10, -10, {-1, 0, 10, -11}, {0, 1, 11, -10}}, Case{10, 10, {0, -1, 11, 10}, {-1, 0, 10, 11}},
        Case{-10, 10, {-1, 0, -10, 9}, {0, 1, -9, 10}}, Case{-10, -10, {0, -1, -9, -10}, {-1, 0, -10, -9}}}) {
    const PixelSet want = LinesPicture({c.first, c.second, {0, 0, c.dx, c.dy}});
    MovePos(0, 0);
    WideRel(c.dx, c.dy);
    EXPECT_EQ(Lit(), want) << c.dx << "," << c.dy;
    EXPECT_EQ(state.posX, c.dx);
    EXPECT_EQ(state.posY, c.dy);
    ClearScreen();
  }
}

// At zoom 1 and 2 a steep line's companions are its own picture one screen column to either
// side, a flat line's one row above and below.
TEST_F(WideLinesTest, SlopedLinesAreCopiedOnePixelAcross) {
  struct Case {
    int zoom, dx, dy;
    int sx, sy;  // the screen shift of the companions
  };
  for (const Case c : {Case{1, 3, 10, 1, 0}, Case{1, 10, 3, 0, 1}, Case{1, -7, 40, 1, 0},
                       Case{1, -40, -7, 0, 1}, Case{2, 6, 20, 1, 0}, Case{2, 20, -6, 0, 1}}) {
    Zoom(c.zoom);
    Window(0, 0, 720 * c.zoom - 1, 400 * c.zoom - 1);
    const PixelSet centre = LinesPicture({{200, 200, 200 + c.dx, 200 + c.dy}});
    MovePos(200, 200);
    WideRel(c.dx, c.dy);
    EXPECT_EQ(Lit(), Union({centre, Shifted(centre, -c.sx, -c.sy), Shifted(centre, c.sx, c.sy)}))
        << "zoom " << c.zoom << " " << c.dx << "," << c.dy;
    EXPECT_EQ(state.posX, 200 + c.dx);
    EXPECT_EQ(state.posY, 200 + c.dy);
    ClearScreen();
  }
}

TEST_F(WideLinesTest, AtZoomTwoTheNeighboursAreTwoWorldUnitsAway) {
  Zoom(2);
  Window(0, 0, 1439, 799);
  MovePos(100, 100);
  WideRel(0, 10);  // world columns 98, 102 and 100: screen columns 49, 51 and 50
  PixelSet want;
  for (int y = 50; y <= 55; ++y)
    for (int x = 49; x <= 51; ++x) want.insert({x, y});
  EXPECT_EQ(Lit(), want);
  ClearScreen();
  const PixelSet diagonals = LinesPicture({{100, 98, 122, 120}, {98, 100, 120, 122}, {100, 100, 120, 120}});
  MovePos(100, 100);
  WideRel(20, 20);
  EXPECT_EQ(Lit(), diagonals);
  ClearScreen();
  const PixelSet opposite = LinesPicture({{98, 100, 120, 78}, {100, 102, 122, 80}, {100, 100, 120, 80}});
  MovePos(100, 100);
  WideRel(20, -20);
  EXPECT_EQ(Lit(), opposite);
}

TEST_F(WideLinesTest, PastZoomTwoAPlainLine) {
  Zoom(3);
  Window(0, 0, 2159, 1199);
  const PixelSet plain = LinesPicture({{90, 60, 100, 80}});
  Call("DrawWideLine", {W(90), W(60), W(100), W(80)});
  EXPECT_EQ(Lit(), plain);
  EXPECT_EQ(state.posX, 100);
  EXPECT_EQ(state.posY, 80);
}

TEST_F(WideLinesTest, DrawWideLineStartsAtItsFirstPoint) {
  MovePos(5, 5);
  Call("DrawWideLine", {W(300), W(100), W(300), W(90)});
  PixelSet want;
  for (int y = 90; y <= 100; ++y)
    for (int x = 299; x <= 301; ++x) want.insert({x, y});
  EXPECT_EQ(Lit(), want);
  EXPECT_EQ(state.posX, 300);
  EXPECT_EQ(state.posY, 90);
}

TEST_F(WideLinesTest, HostileWideLinesStayOnTheScreen) {
  Window(-32768, -32768, 32767, 32767);
  for (int zoom : {1, 2}) {
    Zoom(zoom);
    Call("DrawWideLine", {W(-32768), W(-32768), W(32767), W(32767)});
    Call("DrawWideLine", {W(32767), W(0), W(-32768), W(5)});
    Call("DrawWideLine", {W(0), W(32767), W(0), W(-32768)});
  }
  state.zoom = 0;
  Call("DrawWideLine", {W(10), W(10), W(20), W(30)});
}

// ---- point lists -----------------------------------------------------------------------

TEST_F(WideLinesTest, PointListOffsetsAreFromTheFirstPoint) {
  MovePos(7, 8);
  Points(3, PointList({50, 60, 1, 0, 0, 1, 5, 5}));
  EXPECT_EQ(Lit(), (PixelSet{{50, 60}, {51, 60}, {50, 61}}));
  EXPECT_EQ(state.posX, 7);
  EXPECT_EQ(state.posY, 8);
}

TEST_F(WideLinesTest, PointListStopsAtAZeroOffset) {
  Points(4, PointList({50, 60, 0, 0, 1, 1, 2, 2}));
  EXPECT_EQ(Lit(), (PixelSet{{50, 60}}));
}

TEST_F(WideLinesTest, FirstPointIsPlottedWhateverTheCount) {
  for (int count : {0, -1, 1}) {
    ClearScreen();
    Points(count, PointList({50, 60, 1, 0}));
    EXPECT_EQ(Lit(), (PixelSet{{50, 60}})) << count;
  }
}

TEST_F(WideLinesTest, PointsOutsideTheWindowAreSkippedOneByOne) {
  Window(10, 20, 109, 119);
  Origin(100, 100);
  MovePos(-3, -4);
  Points(5, PointList({10, 20, -1, 0, 99, 99, 100, 0, 5, 5}));
  EXPECT_EQ(Lit(), (PixelSet{{100, 100}, {199, 199}, {105, 105}}));
  EXPECT_EQ(state.posX, -3);
  EXPECT_EQ(state.posY, -4);
}

TEST_F(WideLinesTest, ACountPastTheDataEndsAtTheFirstZeroPair) {
  // The host's block holds zeroes after the list.
  Points(32767, PointList({50, 60, 1, 0}));
  EXPECT_EQ(Lit(), (PixelSet{{50, 60}, {51, 60}}));
}

// ---- grids -----------------------------------------------------------------------------

PixelSet GridDots(int x0, int y0, int step, int columns, int rows) {
  PixelSet dots;
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i) dots.insert({x0 + i * step, y0 + j * step});
  return dots;
}

TEST_F(WideLinesTest, GridsWithAndWithoutOffset) {
  struct Case {
    int zoom, xmin, ymin, xmax, ymax, originX, originY;
    int spacing, xOffset, yOffset;
    PixelSet want;
  };
  const Case cases[] = {
      {1, 0, 0, 95, 45, 0, 0, 10, 0, 0, GridDots(0, 0, 10, 10, 5)},
      {1, 0, 0, 95, 45, 0, 0, 10, 5, 5, GridDots(5, 5, 10, 10, 5)},
      {1, 500, -70, 595, -25, 30, 40, 10, 0, 0, GridDots(30, 40, 10, 10, 5)},
      // Zoom 3, 300 wide: 31 columns 3 apart, the last at originX + 90, short of the mapped
      // window edge at originX + 100.
      {3, 0, 0, 300, 30, 20, 10, 10, 0, 0, GridDots(20, 10, 3, 31, 4)},
      {2, 0, 0, 100, 100, 0, 0, 25, 9, 13, GridDots(4, 6, 12, 4, 4)},
      // Spacing 2 at zoom 4: a step of 0, every dot on the corner.
      {4, 0, 0, 20, 20, 50, 60, 2, 0, 0, PixelSet{{50, 60}}},
      // A window with xmax < xmin, or an offset past the window, draws nothing.
      {1, 10, 0, 9, 45, 0, 0, 10, 0, 0, PixelSet{}},
      {1, 0, 0, 95, 45, 0, 0, 10, 0, 46, PixelSet{}},
  };
  for (const Case& c : cases) {
    Zoom(c.zoom);
    Window(c.xmin, c.ymin, c.xmax, c.ymax);
    Origin(c.originX, c.originY);
    ClearScreen();
    MovePos(3, 4);
    if (c.xOffset == 0 && c.yOffset == 0) {
      Call("DrawGrid", {W(c.spacing)});
    } else {
      Call("DrawGridOffset", {W(c.spacing), W(c.xOffset), W(c.yOffset)});
    }
    EXPECT_EQ(Lit(), c.want) << "zoom " << c.zoom << " spacing " << c.spacing << " offset " << c.xOffset
                             << "," << c.yOffset;
    EXPECT_EQ(state.posX, 3);
    EXPECT_EQ(state.posY, 4);
  }
}

// With a step of 0 every dot combines into one pixel, so under Xor their number decides.
TEST_F(WideLinesTest, CoincidentGridDotsUnderXor) {
  Zoom(4);
  Origin(50, 60);
  Call("SetXorMode");
  Window(0, 0, 10, 6);  // 6 columns by 4 rows: an even number of dots
  Call("DrawGrid", {W(2)});
  EXPECT_TRUE(Lit().empty());
  Window(0, 0, 8, 4);  // 5 by 3
  Call("DrawGrid", {W(2)});
  EXPECT_EQ(Lit(), (PixelSet{{50, 60}}));
}

TEST_F(WideLinesTest, BrokenGridLimitsDrawOnlyOnTheScreen) {
  Call("DrawGrid", {W(0)});  // spacing 0
  state.zoom = 0;
  Call("DrawGrid", {W(10)});
  state.zoom = 1;
  EXPECT_TRUE(Lit().empty());
  // A window far larger than the screen, an origin near its edge, negative offsets.
  Window(0, 0, 32767, 32767);
  Origin(700, 390);
  Call("DrawGrid", {W(7)});
  EXPECT_EQ(Lit(), GridDots(700, 390, 7, 3, 2));
  // An origin above and left of the screen: only the dots that land on it.
  ClearScreen();
  Origin(-20, -9);
  Call("DrawGrid", {W(10)});
  const PixelSet lit = Lit();
  EXPECT_EQ(lit, GridDots(0, 1, 10, 72, 40));
  // Negative offsets put the first dot far off the screen.
  ClearScreen();
  Call("DrawGridOffset", {W(10), W(-3), W(-5)});
  EXPECT_TRUE(Lit().empty());
  Origin(0, 0);
  Window(-32768, -32768, 32767, 32767);  // an extent that wraps negative: no grid
  Call("DrawGrid", {W(1)});
}

}  // namespace
}  // namespace gm720::testing
