/*
 * Checks that the routines which skip passes of the midpoint circle walk give the same result as
 * running the walk in full. Two tests compare the selected passes themselves. The others draw each
 * shape twice under the same window, origin and zoom, once through the drawing routine and once
 * through a plain reference loop, and compare the video memory, port writes and final position of
 * both runs. Use must come before Run, because it sets the window and leaves Xor drawing on for
 * the runs that follow.
 */
#include "shapes/midpoint_jump.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "shapes/filled_circle.h"
#include "shapes/oblong.h"
#include "shapes/shape_screen.h"
#include "shapes/track.h"
#include "state/word_math.h"
#include "world/clipped_lines.h"

namespace gm720 {
namespace {

using Passes = std::vector<std::pair<int, int>>;

struct Walk {
  Passes passes, lowering;
};

// Runs the whole walk with both callbacks, so the result lists the passes in order and,
// separately, the ones after which y drops. For r = 5 that is passes (0,5), (1,5), (2,5), (3,4)
// and lowering (2,5), (3,4).
Walk EveryPass(int16_t r) {
  Walk w;
  MidpointPasses(
      r, [&](int16_t x, int16_t y) { w.passes.emplace_back(x, y); },
      [&](int16_t x, int16_t y) { w.lowering.emplace_back(x, y); });
  return w;
}

// The passes within the spans, and the last ones, each exactly as the full walk has it.
TEST(MidpointPassesWithin, RunsThePassesInItsSpansAsTheFullWalkDoes) {
  struct Case {
    int16_t r;
    std::vector<PassSpan> spans;
  };
  // The empty span list for r = 1 leaves only the closing passes that run whatever the spans say.
  // The other spans sit at the start, middle and end of the walk, and one is a single pass wide.
  const Case cases[] = {
      {1, {}},
      {5, {{1, 1}}},
      {100, {{3, 9}, {40, 41}}},
      {1000, {{0, 0}, {500, 520}, {690, 700}}},
      {16236, {{7000, 7400}}},
      {32767, {{0, 399}, {23000, 23100}}},
  };
  for (const Case& c : cases) {
    PassSpans spans;
    for (const PassSpan& s : c.spans) spans.Add(s);
    Walk got;
    MidpointPassesWithin(
        c.r, spans, [&](int16_t x, int16_t y) { got.passes.emplace_back(x, y); },
        [&](int16_t x, int16_t y) { got.lowering.emplace_back(x, y); });
    const Walk all = EveryPass(c.r);
    // Spans include both ends. Passes from LastJumpPass(r) onwards are expected even outside the
    // spans.
    const auto within = [&](int x) {
      for (const PassSpan& s : c.spans)
        if (x >= s.from && x <= s.to) return true;
      return x >= LastJumpPass(c.r);
    };
    Walk expected;
    for (auto p : all.passes)
      if (within(p.first)) expected.passes.push_back(p);
    for (auto p : all.lowering)
      if (within(p.first)) expected.lowering.push_back(p);
    EXPECT_EQ(got.passes, expected.passes) << "r " << c.r;
    EXPECT_EQ(got.lowering, expected.lowering) << "r " << c.r;
    // The final pass is checked by itself because a filled circle leaves the position at the end
    // of its last row pair, so skipping that pass would move the position.
    EXPECT_EQ(got.passes.back(), all.passes.back()) << "r " << c.r;
  }
}

// Tests the span in both directions: it may neither miss a pass whose y is in range nor take in
// one whose y is not. For r = 7 the passes have y = 7, 7, 7, 6, 6, 5, so the range 7..7 must give
// x = 0..2 and 4..6 must give x = 3..5. A range that no pass reaches, such as 0..0, must give a
// span holding no pass.
TEST(PassesWithY, AreThePassesWhoseYLiesInTheRange) {
  for (int16_t r : {1, 7, 300, 20000}) {
    const Walk all = EveryPass(r);
    for (auto [ylo, yhi] : {std::pair{0, 0}, {1, r}, {r, r}, {r - 3, r - 1}, {r * 3 / 4, r * 3 / 4 + 9}, {-5, 2}}) {
      const PassSpan s = PassesWithY(r, ylo, yhi);
      for (auto [x, y] : all.passes)
        EXPECT_EQ(x >= s.from && x <= s.to, y >= ylo && y <= yhi) << "r " << r << " x " << x << " y " << ylo << ".." << yhi;
    }
  }
}

// What a host can see of a call: both banks, the port writes it made, the position.
struct Outcome {
  std::vector<uint8_t> video;
  std::vector<std::pair<uint16_t, uint8_t>> ports;
  std::pair<int, int> position;
  bool operator==(const Outcome&) const = default;
};

// Clip window, viewport origin and zoom.
struct Setting {
  int xmin, ymin, xmax, ymax, originX, originY, zoom;
};

class LargerThanTheWindow : public testing::ShapeScreen {
 protected:
  template <typename Draw>
  Outcome Run(Draw&& draw) {
    ClearScreen();
    // Taken after the screen is cleared, so port writes made by the clearing don't count towards
    // the outcome.
    const uint64_t from = pc.adapter.portLog.size();
    pc.BeginDriverCall();
    draw();
    pc.EndDriverCall();
    Outcome o;
    o.video.assign(pc.adapter.Bank(0), pc.adapter.Bank(0) + 0x10000);
    o.video.insert(o.video.end(), pc.adapter.Bank(1), pc.adapter.Bank(1) + 0x10000);
    for (uint64_t k = from; k < pc.adapter.portLog.size(); ++k)
      o.ports.emplace_back(pc.adapter.portLog[k].port, pc.adapter.portLog[k].value);
    o.position = Position();
    return o;
  }

  void Use(const Setting& s) {
    Clip(s.xmin, s.ymin, s.xmax, s.ymax);
    Call("SetViewportOrigin", {W(s.originX), W(s.originY)});
    Zoom(s.zoom);
    Xor();  // a row or point drawn once too often, or once too few, shows
  }
};

const Setting kSettings[] = {
    {0, 0, 719, 399, 0, 0, 1},
    {100, 50, 300, 350, 100, 50, 1},
    {0, -7391, 0, 16236, 0, 0, 1},     // one column, rows far past the screen's
    {-3000, 900, 4000, 2000, 0, 0, 1},  // rows from 900, and more of them than the screen has
    {0, 0, 1439, 799, 0, 0, 2},
    {-500, -400, 4000, 3000, 10, 20, 8},
};

// Centre and radius: on the screen, beside it, one cap or one side reaching in, and the
// largest the limits allow.
struct Disc {
  int16_t cx, cy, r;
};
// The third disc ends at y = -4800 + 5000 = 200, so only its lower cap reaches the screen; the
// fourth reaches x = 10 from the left. The one at (2000, 30000) ends at y = 32767, the top of the
// 16-bit range.
const Disc kDiscs[] = {{360, 200, 150}, {0, 0, 16236}, {360, -4800, 5000}, {-4990, 200, 5000},
                       {360, 1200, 1000}, {0, 0, 32767}, {2000, 30000, 2767}, {360, 200, 20000}};

TEST_F(LargerThanTheWindow, AFilledCircleDrawsWhatWalkingEveryPassDraws) {
  for (const Setting& s : kSettings) {
    Use(s);
    for (const Disc& d : kDiscs) {
      const Outcome got = Run([&] { FillCircle(d.cx, d.cy, d.r); });
      // The reference sets the position before the outside test, so a rejected disc still leaves
      // its centre there. The sums are done in int and can't wrap, and the comparisons are strict,
      // so a disc touching the window is drawn. For r = 5 the last pass (3,4) draws rows 3 away
      // with half width 4, then its lowering step draws rows 4 away with half width 3.
      const Outcome walked = Run([&] {
        state.posX = d.cx;
        state.posY = d.cy;
        if (d.cx - d.r > state.clipXMax || d.cx + d.r < state.clipXMin || d.cy - d.r > state.clipYMax ||
            d.cy + d.r < state.clipYMin)
          return;
        MidpointPasses(
            d.r, [&](int16_t x, int16_t y) { DrawRowPair(d.cx, d.cy, x, y); },
            [&](int16_t x, int16_t y) { DrawRowPair(d.cx, d.cy, y, x); });
      });
      EXPECT_TRUE(got == walked) << "window " << s.xmin << "," << s.ymin << " zoom " << s.zoom << " disc " << d.cx
                                 << "," << d.cy << " r " << d.r;
    }
  }
}

TEST_F(LargerThanTheWindow, AnOutlineDrawsWhatWalkingEveryPassDraws) {
  struct Shape {
    int16_t cx, cy, r, s;
    OblongKind kind;
  };
  const Shape shapes[] = {{360, 200, 150, 0, OblongKind::Circle},
                          {360, -4800, 5000, 0, OblongKind::Circle},
                          {-4990, 200, 5000, 0, OblongKind::Circle},
                          {0, 0, 32767, 0, OblongKind::Circle},
                          {360, 200, 20000, 0, OblongKind::Circle},
                          {360, 200, 3000, 9000, OblongKind::HorizontalOblong},
                          {300, -9000, 5000, 4000, OblongKind::VerticalOblong}};
  for (const Setting& s : kSettings) {
    Use(s);
    for (const Shape& o : shapes) {
      // The radii are rebuilt from the arc radius r and the half length s of the straight sides:
      // 3000 and 9000 give rx = 12000, ry = 3000.
      const int16_t rx = static_cast<int16_t>(o.r + (o.kind == OblongKind::HorizontalOblong ? o.s : 0));
      const int16_t ry = static_cast<int16_t>(o.r + (o.kind == OblongKind::VerticalOblong ? o.s : 0));
      const Outcome got = Run([&] { DrawOblong(o.cx, o.cy, rx, ry, 0); });
      const Outcome walked = Run([&] {
        // The sides as DrawOblong draws them, then every pass.
        if (o.kind == OblongKind::HorizontalOblong) {
          DrawLine(Sub16(o.cx, o.s), Add16(o.cy, o.r), Add16(o.cx, o.s), Add16(o.cy, o.r));
          DrawLine(Sub16(o.cx, o.s), Sub16(o.cy, o.r), Add16(o.cx, o.s), Sub16(o.cy, o.r));
        } else if (o.kind == OblongKind::VerticalOblong) {
          DrawLine(Add16(o.cx, o.r), Sub16(o.cy, o.s), Add16(o.cx, o.r), Add16(o.cy, o.s));
          DrawLine(Sub16(o.cx, o.r), Sub16(o.cy, o.s), Sub16(o.cx, o.r), Add16(o.cy, o.s));
        }
        // Set after the sides, since the outline must end with the position at its centre.
        state.posX = o.cx;
        state.posY = o.cy;
        MidpointPasses(o.r, [&](int16_t a, int16_t b) { PlotOctantPoints(o.kind, o.s, a, b); });
      });
      EXPECT_TRUE(got == walked) << "window " << s.xmin << "," << s.ymin << " zoom " << s.zoom << " centre "
                                 << o.cx << "," << o.cy << " r " << o.r;
    }
  }
}

// The family of lines a filled 45-degree track is drawn with, every pass of it.
void EveryDiagonalLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t width) {
  // si and di are the offset of a track corner from the centre line's start, stepped towards zero.
  // With si = 3, di = -3 the rounds use offsets 3, 2 and 1. Each draws a line on both sides plus
  // one shifted by half a diagonal step, which fills the pixels between neighbouring diagonals. If
  // di starts at 0, sy is 0 too and the body runs once.
  const TrackShape t = ShapeTrack(x1, y1, x2, y2, width);
  int16_t si = Sub16(t.a1.x, x1), di = Sub16(t.a1.y, y1);
  const int16_t sx = si > 0 ? -1 : si < 0 ? 1 : 0, sy = di > 0 ? -1 : di < 0 ? 1 : 0;
  do {
    DrawLine(Sub16(x1, si), Sub16(Sub16(y1, di), sy), Sub16(Sub16(x2, si), sx), Sub16(y2, di));
    DrawLine(Sub16(x1, si), Sub16(y1, di), Sub16(x2, si), Sub16(y2, di));
    DrawLine(Add16(Add16(x1, si), sx), Add16(y1, di), Add16(x2, si), Add16(Add16(y2, di), sy));
    DrawLine(Add16(x1, si), Add16(y1, di), Add16(x2, si), Add16(y2, di));
    si = Add16(si, sx);
    di = Add16(di, sy);
  } while (di != 0);
  // The centre line comes last and once only; under Xor a second drawing would erase it.
  DrawLine(x1, y1, x2, y2);
  state.posX = x2;
  state.posY = y2;
}

TEST_F(LargerThanTheWindow, ADiagonalTrackDrawsEveryLineOfItsFamilyThatCanReachTheWindow) {
  struct Band {
    int16_t x1, y1, x2, y2, width;
  };
  // Each band has equal horizontal and vertical extent, as the diagonal family requires; the
  // second spans 21845 both ways.
  const Band bands[] = {{300, 100, 340, 140, 9},          {-10562, -10722, 11283, 11123, 32767},
                        {16383, 719, 719, 16383, 32767},  {719, 16383, 16383, 719, 32767},
                        {-5000, 5200, 5000, -4800, 3001}, {20000, 20000, 20010, 20010, 32767},
                        {0, 0, 1, 1, 2000}};
  for (const Setting& s : kSettings) {
    Use(s);
    for (const Band& b : bands) {
      const Outcome got = Run([&] { DrawTrack(b.x1, b.y1, b.x2, b.y2, b.width, 1); });
      const Outcome walked = Run([&] { EveryDiagonalLine(b.x1, b.y1, b.x2, b.y2, b.width); });
      EXPECT_TRUE(got == walked) << "window " << s.xmin << "," << s.ymin << " zoom " << s.zoom << " track "
                                 << b.x1 << "," << b.y1 << " width " << b.width;
    }
  }
}

}  // namespace
}  // namespace gm720
