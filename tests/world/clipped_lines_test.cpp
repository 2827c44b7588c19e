// World lines: clipped, mapped, handed to the screen rasteriser, and the current position.
#include "world/clipped_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

#include "world/clipper.h"
#include "world/world_fixture.h"

namespace gm720::testing {
namespace {

// The pixels of a line from first principles: along the major axis every column (or row)
// gets the minor coordinate nearest the exact line, an exact half rounding back toward the
// line's left (x-major) or top (y-major) end.
PixelSet ReferenceLine(int x1, int y1, int x2, int y2) {
  PixelSet s;
  const int a = std::abs(x2 - x1), b = std::abs(y2 - y1);
  if (a >= b) {
    if (x1 > x2) std::swap(x1, x2), std::swap(y1, y2);
    const int step = y2 >= y1 ? 1 : -1;
    for (int i = 0; i <= a; ++i) s.insert({x1 + i, y1 + step * (a == 0 ? 0 : (2 * i * b + a - 1) / (2 * a))});
  } else {
    if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
    const int step = x2 >= x1 ? 1 : -1;
    for (int i = 0; i <= b; ++i) s.insert({x1 + step * ((2 * i * a + b - 1) / (2 * b)), y1 + i});
  }
  return s;
}

PixelSet Points(std::initializer_list<std::pair<int, int>> p) { return PixelSet(p); }

class ClippedLinesTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    ASSERT_EQ(Open(4), 0);
    Window(0, 0, 100, 100);
  }

  void Line(int x1, int y1, int x2, int y2) { Call("DrawLine", {W(x1), W(y1), W(x2), W(y2)}); }
  void Dashed(int x1, int y1, int x2, int y2) { Call("DrawDashedLine", {W(x1), W(y1), W(x2), W(y2)}); }
  void ExpectPosition(int x, int y) {
    EXPECT_EQ(state.posX, x);
    EXPECT_EQ(state.posY, y);
  }
};

struct LineCase {
  int x1, y1, x2, y2;
  PixelSet drawn;
};

TEST_F(ClippedLinesTest, SolidLinesDrawTheirClippedPartAndEndAtTheirEndPoint) {
  const LineCase cases[] = {
      {-3, 0, 4, 5, ReferenceLine(0, 2, 4, 5)},           // crossing truncated toward zero
      {-3, 5, 4, 0, ReferenceLine(0, 3, 4, 0)},           // negative crossing: -2, not -3
      {50, 50, 150, -50, ReferenceLine(100, 0, 50, 50)},  // far end outside: ends exchanged
      {10, 110, -10, 90, Points({{0, 100}})},             // touches the corner only
      {-10, -10, -5, 200, {}},                            // both left of the window
      {70, 40, 70, -20, ReferenceLine(70, 0, 70, 40)},    // vertical, upward, clamped
      {110, 50, 50, 50, ReferenceLine(50, 50, 100, 50)},  // horizontal, leftward, clamped
      {-5, 100, 300, 100, ReferenceLine(0, 100, 100, 100)},
      {101, -5, 101, 50, {}},
      {20, 30, 20, 30, Points({{20, 30}})},
      {200, 30, 200, 30, {}},
  };
  for (const LineCase& c : cases) {
    ClearScreen();
    Line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Lit(), c.drawn) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    ExpectPosition(c.x2, c.y2);
  }
}

TEST_F(ClippedLinesTest, RelativeLinesStartAtThePositionAndChain) {
  Call("MoveTo", {W(20), W(30)});
  Call("DrawLineRel", {0, 0});
  EXPECT_EQ(Lit(), Points({{20, 30}}));
  Call("MoveTo", {W(200), W(30)});
  Call("DrawLineRel", {0, 0});
  EXPECT_EQ(Lit(), Points({{20, 30}}));

  ClearScreen();
  Call("MoveTo", {W(-10), W(10)});
  Call("DrawLineRel", {W(30), 0});         // to (20, 10)
  Call("DrawLineRel", {0, W(20)});         // to (20, 30)
  Call("DrawLineRel", {W(200), W(-100)});  // leaves the window; to (220, -70)
  ExpectPosition(220, -70);
  Call("DrawLineRel", {W(-220), W(170)});  // back in at (0, 100)
  ExpectPosition(0, 100);
  PixelSet expected = ReferenceLine(0, 10, 20, 10);
  for (auto p : ReferenceLine(20, 10, 20, 30)) expected.insert(p);
  WorldSegment out{20, 30, 220, -70}, back{220, -70, 0, 100};
  ASSERT_TRUE(ClipSegment(out, CurrentClipWindow()));
  ASSERT_TRUE(ClipSegment(back, CurrentClipWindow()));
  for (auto p : ReferenceLine(out.x1, out.y1, out.x2, out.y2)) expected.insert(p);
  for (auto p : ReferenceLine(back.x1, back.y1, back.x2, back.y2)) expected.insert(p);
  EXPECT_EQ(Lit(), expected);
}

TEST_F(ClippedLinesTest, DifferencesWrapSoTheEndPointIsExact) {
  Window(-32768, -32768, 32767, 32767);
  Line(0, -30000, 0, 30000);  // dy wraps; the vertical path never uses it
  ExpectPosition(0, 30000);
  Call("DrawDashedLine", {W(30000), 0, W(-30000), W(5)});
  ExpectPosition(-30000, 5);
}

TEST_F(ClippedLinesTest, ZoomTwoCollapsesAShortLineToOnePixel) {
  Zoom(2);
  Line(10, 10, 11, 11);
  EXPECT_EQ(Lit(), Points({{5, 5}}));
  ClearScreen();
  Line(10, 20, 13, 20);  // horizontal: columns 5 and 6
  EXPECT_EQ(Lit(), Points({{5, 10}, {6, 10}}));
}

TEST_F(ClippedLinesTest, DashesStartAtTheDrawnLeftOrTopEnd) {
  const LineCase cases[] = {
      {-2, 0, 9, 0, Points({{0, 0}, {1, 0}, {4, 0}, {5, 0}, {8, 0}, {9, 0}})},
      {9, 0, 0, 0, Points({{0, 0}, {1, 0}, {4, 0}, {5, 0}, {8, 0}, {9, 0}})},
      {0, 0, 9, 0, Points({{0, 0}, {1, 0}, {4, 0}, {5, 0}, {8, 0}, {9, 0}})},
      {5, 8, 5, -3, Points({{5, 0}, {5, 1}, {5, 4}, {5, 5}, {5, 8}})},
      {95, 3, 120, 3, Points({{95, 3}, {96, 3}, {99, 3}, {100, 3}})},
      {-5, -5, 5, 5, Points({{0, 0}, {1, 1}, {4, 4}, {5, 5}})},
      {20, 30, 20, 30, Points({{20, 30}})},
      {200, 30, 200, 30, {}},
      {-10, -10, -5, 200, {}},
  };
  for (const LineCase& c : cases) {
    ClearScreen();
    Dashed(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Lit(), c.drawn) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    ExpectPosition(c.x2, c.y2);
  }
  Call("MoveTo", {W(-50), W(-50)});
  Call("DrawDashedLineRel", {W(10), W(-7)});
  ExpectPosition(-40, -57);
}

TEST_F(ClippedLinesTest, UnderXorALineDrawnTwiceLeavesNoTrace) {
  Call("SetXorMode");
  Window(-100, -100, 600, 300);
  Origin(10, 20);
  Line(-300, 50, 700, 260);
  Line(50, 400, 50, -400);
  EXPECT_FALSE(Lit().empty());
  Line(-300, 50, 700, 260);
  Line(50, 400, 50, -400);
  EXPECT_TRUE(Lit().empty());
}

// Random lines wholly inside an offset window, at zoom 1 and 3, against the reference.
TEST_F(ClippedLinesTest, LinesInsideTheWindowMatchTheReferenceExactly) {
  std::mt19937 rng(7201);
  for (int zoom : {1, 3}) {
    const int xmin = -150, ymin = 40;
    const int xmax = xmin + 719 * zoom, ymax = ymin + 399 * zoom;
    Window(xmin, ymin, xmax, ymax);
    Zoom(zoom);
    std::uniform_int_distribution<int> xs(xmin, xmax), ys(ymin, ymax), near(-12, 12);
    for (int i = 0; i < 300; ++i) {
      const int x1 = xs(rng), y1 = ys(rng);
      // Every third line short, so that ties, diagonals and collapses turn up often.
      const int x2 = i % 3 ? xs(rng) : std::clamp(x1 + near(rng), xmin, xmax);
      const int y2 = i % 3 ? ys(rng) : std::clamp(y1 + near(rng), ymin, ymax);
      ClearScreen();
      (i % 2 ? Call("DrawLine", {W(x1), W(y1), W(x2), W(y2)})
             : (Call("MoveTo", {W(x1), W(y1)}), Call("DrawLineRel", {W(x2 - x1), W(y2 - y1)})));
      const PixelSet expected =
          ReferenceLine((x1 - xmin) / zoom, (y1 - ymin) / zoom, (x2 - xmin) / zoom, (y2 - ymin) / zoom);
      ASSERT_EQ(Lit(), expected) << "zoom " << zoom << ": " << x1 << "," << y1 << " " << x2 << "," << y2;
    }
  }
}

// The exact part of a segment inside the window, by parameter: false when none.
bool ExactClip(double x1, double y1, double x2, double y2, const ClipWindow& w, double& t0, double& t1) {
  t0 = 0, t1 = 1;
  const double dx = x2 - x1, dy = y2 - y1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - w.xMin, w.xMax - x1, y1 - w.yMin, w.yMax - y1};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
  }
  return t0 <= t1;
}

// Distance from p to the line through a and b.
double DistanceToLine(double px, double py, double ax, double ay, double bx, double by) {
  return std::abs((bx - ax) * (py - ay) - (by - ay) * (px - ax)) / std::hypot(bx - ax, by - ay);
}

// Random lines crossing the window: nothing outside the window's image, and each drawn end
// lies where the exact line leaves the window. A clipped end is moved onto one edge with
// its other coordinate truncated, and an end cut after its far end was cut works from that
// already-truncated point, which along a shallow crossing can slide it some pixels along the
// edge; so a clipped end lies within one pixel of an edge of the image and within two of
// the exact line, and an end inside the window is drawn where it is.
TEST_F(ClippedLinesTest, LinesCrossingTheWindowStayInsideItAndEndAtItsEdge) {
  const ClipWindow w{100, 80, 499, 299};
  Window(w.xMin, w.yMin, w.xMax, w.yMax);
  Origin(60, 30);  // the window's image: columns 60..459, rows 30..249
  const int left = 60, top = 30, right = 459, bottom = 249;
  std::mt19937 rng(4002);
  std::uniform_int_distribution<int> xs(-400, 1000), ys(-300, 700);
  int drawnLines = 0;
  for (int i = 0; i < 600; ++i) {
    const int x1 = xs(rng), y1 = ys(rng), x2 = xs(rng), y2 = ys(rng);
    const bool dashed = i % 2 == 0;
    ClearScreen();
    Call(dashed ? "DrawDashedLine" : "DrawLine", {W(x1), W(y1), W(x2), W(y2)});
    const PixelSet lit = Lit();
    const std::string what = (dashed ? "dashed " : "solid ") + std::to_string(x1) + "," + std::to_string(y1) +
                             " " + std::to_string(x2) + "," + std::to_string(y2);
    for (auto [x, y] : lit) ASSERT_TRUE(x >= left && x <= right && y >= top && y <= bottom) << what;

    double t0, t1;
    const bool crosses = ExactClip(x1, y1, x2, y2, w, t0, t1);
    // The exact ends inside the window, in screen coordinates.
    const double sx = x1 - w.xMin + left, sy = y1 - w.yMin + top;
    const double ex[2] = {sx + t0 * (x2 - x1), sx + t1 * (x2 - x1)};
    const double ey[2] = {sy + t0 * (y2 - y1), sy + t1 * (y2 - y1)};
    const bool clipped[2] = {t0 > 0, t1 < 1};
    if (lit.empty()) {
      // Only a sliver under two pixels long may vanish.
      if (crosses) {
        ASSERT_LT(std::hypot(ex[1] - ex[0], ey[1] - ey[0]), 2.0) << what;
      }
      continue;
    }
    ASSERT_TRUE(crosses) << what;
    ++drawnLines;
    // The drawn ends: the extreme pixels along the major axis.
    const bool xMajor = std::abs(x2 - x1) >= std::abs(y2 - y1);
    auto key = [&](const std::pair<int, int>& p) { return xMajor ? p.first : p.second; };
    const auto [lo, hi] =
        std::minmax_element(lit.begin(), lit.end(), [&](auto& a, auto& b) { return key(a) < key(b); });
    const int first = (xMajor ? ex[0] <= ex[1] : ey[0] <= ey[1]) ? 0 : 1;
    const std::pair<int, int> drawn[2] = {first == 0 ? *lo : *hi, first == 0 ? *hi : *lo};
    for (int e = 0; e < 2; ++e) {
      // The dash pattern may leave the last two pixels before the far (right or bottom) end dark.
      const double gap = dashed && drawn[e] == *hi ? 2.0 : 0.0;
      const double px = drawn[e].first, py = drawn[e].second;
      if (!clipped[e]) {
        EXPECT_LE(std::max(std::abs(px - ex[e]), std::abs(py - ey[e])), gap) << what << " end " << e;
        continue;
      }
      const double toEdge = std::min({px - left, right - px, py - top, bottom - py});
      EXPECT_LE(toEdge, 1.0 + gap) << what << " end " << e;
      EXPECT_LE(DistanceToLine(px, py, sx, sy, sx + x2 - x1, sy + y2 - y1), 2.0) << what << " end " << e;
    }
  }
  EXPECT_GT(drawnLines, 150);
}

// Settings outside their limits: whatever is drawn stays on the screen (TearDown fails the
// test on any write outside it).
TEST_F(ClippedLinesTest, HostileSettingsNeverWriteOffTheScreen) {
  std::mt19937 rng(666);
  std::uniform_int_distribution<int> any(-32768, 32767), small(-1000, 1500), zooms(0, 6);
  for (int i = 0; i < 3000; ++i) {
    if (i % 50 == 0) {
      auto v = [&] { return i % 100 == 0 ? any(rng) : small(rng); };
      Window(v(), v(), v(), v());
      Origin(small(rng), small(rng));
      Zoom(zooms(rng));
    }
    auto v = [&] { return W(i % 3 ? small(rng) : any(rng)); };
    Call(i % 2 ? "DrawLine" : "DrawDashedLine", {v(), v(), v(), v()});
  }
  ASSERT_TRUE(pc.violations.empty()) << Violations();
}

}  // namespace
}  // namespace gm720::testing
