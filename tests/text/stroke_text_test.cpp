#include "text/stroke_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/driver_fixture.h"

namespace gm720 {
namespace {

// One pen-down move: where it starts and by how much.
struct Stroke {
  int16_t x, y, dx, dy;
  bool operator==(const Stroke&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Stroke& s) {
  return os << "(" << s.x << "," << s.y << " by " << s.dx << "," << s.dy << ")";
}

struct StrokeLog {
  std::vector<Stroke> strokes;
  void Line(int16_t dx, int16_t dy) {
    strokes.push_back({state.posX, state.posY, dx, dy});
    state.posX = Add16(state.posX, dx);
    state.posY = Add16(state.posY, dy);
  }
};

// Capital A at the origin, size 1: its five strokes and the crossbar.
std::vector<Stroke> CapitalA(int16_t x, int16_t y, int16_t s) {
  auto at = [&](int ux, int uy, int dx, int dy) {
    return Stroke{static_cast<int16_t>(x + ux * s), static_cast<int16_t>(y + uy * s),
                  static_cast<int16_t>(dx * s), static_cast<int16_t>(dy * s)};
  };
  return {at(0, 0, 0, -6), at(0, -6, 1, -1), at(1, -7, 2, 0), at(3, -7, 1, 1), at(4, -6, 0, 6),
          at(4, -3, -4, 0)};
}

std::vector<Stroke> Bar(int16_t x, int16_t y, int16_t length) { return {{x, y, length, 0}}; }

std::vector<Stroke> operator+(std::vector<Stroke> a, const std::vector<Stroke>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class StrokeTextTest : public testing::DriverFixture {
 protected:
  FarPtr Counted(const std::string& chars, uint16_t offset = 0x800) {
    const FarPtr p{offset, hostSegment};
    pc.Poke(Linear(p), static_cast<uint8_t>(chars.size()));
    for (size_t i = 0; i < chars.size(); ++i) pc.Poke(Linear(p) + 1 + i, static_cast<uint8_t>(chars[i]));
    return p;
  }

  std::vector<Stroke> Trace(const std::string& chars, int16_t x, int16_t y, int16_t size) {
    state.posX = x, state.posY = y;
    StrokeLog log;
    pc.BeginDriverCall({});
    TraceStrokeString(CountedText::InHost(Counted(chars)), size, log);
    pc.EndDriverCall();
    EXPECT_EQ(state.posX, x) << "the position goes back to the reference point";
    EXPECT_EQ(state.posY, y);
    EXPECT_EQ(state.alternateGlyphPending, 0);
    return log.strokes;
  }

  // Horizontal strokes along row y only: the pulses' flat runs.
  static std::vector<Stroke> Runs(const std::vector<Stroke>& all, int16_t y) {
    std::vector<Stroke> runs;
    for (const Stroke& s : all)
      if (s.dy == 0 && s.y == y) runs.push_back(s);
    return runs;
  }
};

TEST_F(StrokeTextTest, CharactersFollowAlongTheBaseline) {
  EXPECT_EQ(Trace("AA", 100, 200, 2), CapitalA(100, 200, 2) + CapitalA(116, 200, 2));
  EXPECT_EQ(Trace("A A", 0, 50, 1), CapitalA(0, 50, 1) + CapitalA(16, 50, 1));
}

TEST_F(StrokeTextTest, NegativeSizeSetsAColumn) {
  EXPECT_EQ(Trace("AAA", 50, 50, -1), CapitalA(50, 50, 1) + CapitalA(50, 60, 1) + CapitalA(50, 70, 1));
  EXPECT_EQ(Trace("AA", 50, 50, -3), CapitalA(50, 50, 3) + CapitalA(50, 80, 3));
  // The main pulse stops 18 units on, so the next character is 10 units right of the column.
  const auto strokes = Trace("\x13" "A", 50, 50, -1);
  ASSERT_EQ(strokes.size(), 5u + 6u);
  EXPECT_EQ(std::vector<Stroke>(strokes.begin() + 5, strokes.end()), CapitalA(60, 60, 1));
}

TEST_F(StrokeTextTest, OverbarIsDrawnFirstAboveTheCharacter) {
  EXPECT_EQ(Trace("\xC1", 100, 100, 3), Bar(100, 76, 24) + CapitalA(100, 100, 3));
  EXPECT_EQ(Trace("\xC1", 100, 100, -2), Bar(100, 84, 16) + CapitalA(100, 100, 2));
  // A blank with bit 7 set is the bar alone.
  EXPECT_EQ(Trace("A\xA0", 0, 20, 1), CapitalA(0, 20, 1) + Bar(8, 12, 8));
}

TEST_F(StrokeTextTest, SizeZeroAndEmptyTextDrawNothing) {
  state.alternateGlyphPending = 1;
  EXPECT_TRUE(Trace("AB", 10, 20, 0).empty());
  state.alternateGlyphPending = 1;
  EXPECT_TRUE(Trace("", 10, 20, 5).empty());
}

TEST_F(StrokeTextTest, AlternateTableServesOnlyTheFirstCharacter) {
  state.alternateGlyphPending = 1;
  const auto twoPulses = Trace("\x13\x13", 0, 100, 2);
  // The large pulse's runs are 16 long at size 2, the small one's 12.
  EXPECT_EQ(Runs(twoPulses, 100), (std::vector<Stroke>{{0, 100, 16, 0}, {32, 100, 16, 0},
                                                       {48, 100, 12, 0}, {72, 100, 12, 0}}));
  state.alternateGlyphPending = 1;
  EXPECT_EQ(Trace("AA", 0, 100, 1), CapitalA(0, 100, 1) + CapitalA(8, 100, 1));
}

TEST_F(StrokeTextTest, SizesBeyondSixteenBitsWrapWithoutOverflow) {
  for (int16_t size : {int16_t{32767}, int16_t{-32768}, int16_t{-32767}, int16_t{4096}}) {
    const auto strokes = Trace("\xC1\x7F", 0, 0, size);
    EXPECT_FALSE(strokes.empty()) << size;
  }
}

}  // namespace
}  // namespace gm720
