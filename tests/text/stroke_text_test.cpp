#include "text/stroke_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "text/text_fixture.h"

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
  return {at(0, 0, 0, -6), at(0, -6, 1, -1), at(1, -7, 2, 0),
          at(3, -7, 1, 1), at(4, -6, 0, 6),  at(4, -3, -4, 0)};
}

std::vector<Stroke> Bar(int16_t x, int16_t y, int16_t length) { return {{x, y, length, 0}}; }

std::vector<Stroke> operator+(std::vector<Stroke> a, const std::vector<Stroke>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class StrokeTextTest : public testing::TextFixture {
 protected:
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
  // clang-format off
  const auto strokes = Trace("\x13" "A", 50, 50, -1);
  // clang-format on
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
  EXPECT_EQ(Runs(twoPulses, 100),
            (std::vector<Stroke>{{0, 100, 16, 0}, {32, 100, 16, 0}, {48, 100, 12, 0}, {72, 100, 12, 0}}));
  state.alternateGlyphPending = 1;
  EXPECT_EQ(Trace("AA", 0, 100, 1), CapitalA(0, 100, 1) + CapitalA(8, 100, 1));
}

TEST_F(StrokeTextTest, SizesBeyondSixteenBitsWrapWithoutOverflow) {
  for (int16_t size : {int16_t{32767}, int16_t{-32768}, int16_t{-32767}, int16_t{4096}}) {
    const auto strokes = Trace("\xC1\x7F", 0, 0, size);
    EXPECT_FALSE(strokes.empty()) << size;
  }
}

// The entries, on the screen.
class StrokeTextScreenTest : public StrokeTextTest {
 protected:
  void SetUp() override {
    StrokeTextTest::SetUp();
    Window(0, 0, 719, 399);
  }

  static uint16_t W(int v) { return static_cast<uint16_t>(v); }

  void Scaled(const std::string& chars, int x, int y, int size) {
    const FarPtr t = Counted(chars);
    Call("DrawScaledText", {t.segment, t.offset, W(x), W(y), W(size)});
  }
  // The alternate prefix: count 0, then 0xFF.
  FarPtr PrefixText() { return Put(std::string("\0\xFF", 2), 0x900); }
  void Prefix() {
    const FarPtr p = PrefixText();
    Call("DrawScaledText", {p.segment, p.offset, 0, 0, 1});
  }

  // Whether row y is lit from column x0 to x1 and not at x1 + 1.
  bool RunEnds(int y, int x0, int x1) const {
    for (int x = x0; x <= x1; ++x)
      if (Pixel(x, y) == 0) return false;
    return Pixel(x1 + 1, y) == 0;
  }
};

TEST_F(StrokeTextScreenTest, SizeOneAtZoomOneIsBitmapText) {
  Scaled("AB", 100, 200, 1);
  EXPECT_EQ(Lit(), GlyphPixels("AB", 100, 200));
  ClearScreen();
  // A lone blank or control character takes the strokes: the blank draws nothing.
  Scaled(" ", 100, 200, 1);
  EXPECT_TRUE(Lit().empty());
  Scaled("\x13", 100, 200, 1);
  EXPECT_TRUE(RunEnds(200, 100, 106)) << "the small pulse's first run";
  EXPECT_EQ(Pixel(106, 194), Pixel(100, 200));
}

TEST_F(StrokeTextScreenTest, SizeOneAtZoomTwoIsStrokes) {
  Call("SetZoom", {2});
  Scaled("A", 100, 200, 1);
  // The left leg, world (100, 194..200), maps to column 50, rows 97..100.
  for (int y = 97; y <= 100; ++y) EXPECT_NE(Pixel(50, y), 0) << y;
  EXPECT_EQ(state.posX, 100);
  EXPECT_EQ(state.posY, 200);
}

TEST_F(StrokeTextScreenTest, OverbarAndClippedStrokes) {
  Scaled("\xC1", 100, 100, 3);
  EXPECT_TRUE(RunEnds(76, 100, 124));
  EXPECT_EQ(Pixel(99, 76), 0);
  ClearScreen();
  // Only the strokes' parts inside the window are lost.
  Window(0, 0, 104, 399);
  Scaled("AA", 100, 100, 2);
  for (const auto& [x, y] : Lit()) EXPECT_LE(x, 104);
  EXPECT_TRUE(RunEnds(86, 102, 104)) << "the top, cut at the window's edge";
  EXPECT_TRUE(RunEnds(94, 100, 104)) << "the crossbar, cut";
  EXPECT_NE(Pixel(100, 88), 0) << "the left leg, whole";
}

TEST_F(StrokeTextScreenTest, AlternatePrefixCases) {
  // Prefix, then the pulse at size 1 and zoom 1: the large pulse, in strokes.
  Prefix();
  EXPECT_EQ(state.alternateGlyphPending, 1);
  Scaled("\x13", 100, 200, 1);
  EXPECT_TRUE(RunEnds(200, 100, 108));
  EXPECT_NE(Pixel(108, 192), 0);
  EXPECT_EQ(state.alternateGlyphPending, 0);
  ClearScreen();

  // Two pulses at size 1 and zoom 1 are bitmap text: nothing drawn, the flag gone.
  Prefix();
  Scaled("\x13\x13", 100, 200, 1);
  EXPECT_TRUE(Lit().empty());
  EXPECT_EQ(state.alternateGlyphPending, 0);

  // The prefix is an empty string to the relative form, and clears a pending flag.
  Prefix();
  const FarPtr prefix = PrefixText();
  Call("DrawScaledTextRel", {prefix.segment, prefix.offset, 3, 4, 2});
  EXPECT_EQ(state.alternateGlyphPending, 0);
  Call("DrawScaledTextRel", {prefix.segment, prefix.offset, 3, 4, 1});
  EXPECT_EQ(state.alternateGlyphPending, 0);
  EXPECT_TRUE(Lit().empty());

  // The prefix itself leaves the position alone.
  Call("MoveTo", {7, 8});
  Call("DrawScaledText", {prefix.segment, prefix.offset, 300, 300, 2});
  EXPECT_EQ(state.alternateGlyphPending, 1);
  EXPECT_EQ(state.posX, 7);
  EXPECT_EQ(state.posY, 8);
}

// A zero-terminated string converts to no more than its characters: an empty one is no
// prefix, whatever an earlier string left in the TextBuffer past its count.
TEST_F(StrokeTextScreenTest, AnEmptyZeroTerminatedStringIsNoPrefix) {
  const FarPtr stale = Zero("\xFF");
  Call("DrawZText", {5, stale.segment, stale.offset, 10, 10});
  ASSERT_EQ(state.textBuffer.chars[0], 0xFF);
  const FarPtr empty = Zero("", 0xA10);
  for (const char* entry : {"DrawScaledZText", "DrawScaledZTextRel"}) {
    Call(entry, {5, empty.segment, empty.offset, 0, 0, 2});
    EXPECT_EQ(state.alternateGlyphPending, 0) << entry;
  }
  // So the next pulse is the small one.
  ClearScreen();
  Scaled("\x13", 100, 200, 2);
  EXPECT_TRUE(RunEnds(200, 100, 112));
}

TEST_F(StrokeTextScreenTest, ZeroTerminatedFormsConvertAtEveryZoom) {
  Call("SetZoom", {2});
  const FarPtr text = Zero("ABCDEF");
  Call("DrawScaledZText", {2, text.segment, text.offset, 20, 30, 2});
  EXPECT_EQ(Buffer(), "ABC");
  EXPECT_FALSE(Lit().empty());
  Call("SetZoom", {1});
  ClearScreen();
  Call("MoveTo", {100, 100});
  Call("DrawScaledZTextRel", {10, text.segment, text.offset, 50, 60, 1});
  EXPECT_EQ(Lit(), GlyphPixels("ABCDEF", 150, 160));
  EXPECT_EQ(state.posX, 150);
  EXPECT_EQ(state.posY, 160);

  // The relative form goes through the absolute one at the moved position.
  const FarPtr ff = Zero("\xFF");
  Call("DrawScaledZText", {10, ff.segment, ff.offset, 0, 10, 2});
  const FarPtr empty = Zero("");
  Call("DrawScaledZTextRel", {10, empty.segment, empty.offset, 1, 1, 2});
  EXPECT_EQ(state.alternateGlyphPending, 0);
  EXPECT_EQ(state.posX, 1);
  EXPECT_EQ(state.posY, 11);
}

TEST_F(StrokeTextScreenTest, XorTwiceRestoresTheScreen) {
  Scribble();
  const auto before = Banks();
  Xor();
  for (int i = 0; i < 2; ++i) Scaled("Xor \xC1\x13\x7F", 20, 100, 3);
  EXPECT_EQ(Banks(), before);
}

TEST_F(StrokeTextScreenTest, HostileSizesAndPositionsStayOnTheScreen) {
  const std::string every = [] {
    std::string s;
    for (int c = 1; c < 256; c += 3) s += static_cast<char>(c);
    return s;
  }();
  for (int size : {32767, -32768, -32767, 4097, -4097, 300}) {
    for (int x : {0, 32767, -32768, 700}) {
      Scaled(every, x, 390, size);
      Scaled(every, 10, x, size);
    }
  }
}

}  // namespace
}  // namespace gm720
