/*
 * Checks the stroke glyphs by following the pen through them. A glyph is a list of 16-bit words
 * ended by a zero word, each word a relative move with a flag for pen down. Walk adds up the moves
 * and reports the box, the end point and the pen state, which the tests on bounds, advance and
 * size rely on; Words copies a list so that it can be compared exactly. Both stop after
 * kLongestList words, so a list without its terminator gives a failed test and not an endless
 * loop.
 */
#include "fonts/stroke_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace gm720 {
namespace {

// Longer than any glyph: a list that runs past this has lost its terminator.
constexpr int kLongestList = 64;

// The pen's journey through one list: the box of every point it visits (the origin
// included) and where it stops.
struct PenWalk {
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  int endX = 0, endY = 0;
  int words = 0;  // before the terminator
  int strokes = 0;
  bool lastPenDown = false;
  bool terminated = false;
};

// Moves with the pen up widen the box as well, so a limit on the box holds for all the pen's
// travel and not only for the ink.
PenWalk Walk(const uint16_t* g) {
  PenWalk w;
  int x = 0, y = 0;
  for (int i = 0; i < kLongestList; ++i) {
    const uint16_t word = g[i];
    // Zero would also read as a pen-up move by nothing, so a list cannot contain such a move: it
    // would end the glyph there.
    if (word == 0) {
      w.terminated = true;
      break;
    }
    x += StrokeDx(word);
    y += StrokeDy(word);
    w.minX = std::min(w.minX, x);
    w.maxX = std::max(w.maxX, x);
    w.minY = std::min(w.minY, y);
    w.maxY = std::max(w.maxY, y);
    w.lastPenDown = StrokePenDown(word);
    if (w.lastPenDown) ++w.strokes;
    ++w.words;
  }
  w.endX = x;
  w.endY = y;
  return w;
}

std::vector<uint16_t> Words(const uint16_t* g) {
  std::vector<uint16_t> v;
  for (int i = 0; i < kLongestList; ++i) {
    v.push_back(g[i]);
    if (g[i] == 0) break;
  }
  return v;
}

// Tests compare this pointer itself, so a glyph with the same words stored elsewhere does not
// count as blank.
const uint16_t* Blank() { return StrokeGlyph(0x20, false); }

struct GlyphRange {
  const char* what;
  bool alternate;
  int first, last;  // codes, inclusive
  int minX, maxX, minY, maxY;
};

// The boxes are outer limits that no glyph of a range may cross, not exact sizes. Y is negative
// above the baseline: printable characters may rise 7 and drop 2.
constexpr GlyphRange kBounds[] = {
    {"small symbols", false, 0x00, 0x13, 0, 18, -6, 0},
    {"small baseline symbols", false, 0x14, 0x15, 0, 18, -2, 2},
    {"printable", false, 0x20, 0x7F, 0, 8, -7, 2},
    {"large symbols", true, 0x00, 0x13, 0, 26, -8, 0},
    {"large baseline symbols", true, 0x14, 0x15, 0, 26, -2, 2},
    {"further symbols", true, 0x16, 0x1A, 0, 7, -6, 0},
};

TEST(StrokeFont, EveryListEndsWithZero) {
  for (int alt = 0; alt < 2; ++alt) {
    const int codes = alt ? kStrokeAlternateGlyphs : kStrokeMainGlyphs;
    for (int c = 0; c < codes; ++c) {
      const PenWalk w = Walk(StrokeGlyph(static_cast<uint8_t>(c), alt != 0));
      EXPECT_TRUE(w.terminated) << (alt ? "alternate " : "main ") << std::hex << c;
      // Even the blank glyph has a word before its terminator, the move to the next character.
      EXPECT_GT(w.words, 0) << (alt ? "alternate " : "main ") << std::hex << c;
    }
  }
}

TEST(StrokeFont, GlyphsStayWithinTheirBounds) {
  for (const GlyphRange& r : kBounds) {
    for (int c = r.first; c <= r.last; ++c) {
      const PenWalk w = Walk(StrokeGlyph(static_cast<uint8_t>(c), r.alternate));
      SCOPED_TRACE(testing::Message() << r.what << " 0x" << std::hex << c);
      EXPECT_GE(w.minX, r.minX);
      EXPECT_LE(w.maxX, r.maxX);
      EXPECT_GE(w.minY, r.minY);
      EXPECT_LE(w.maxY, r.maxY);
    }
  }
}

TEST(StrokeFont, PrintableCharactersAdvanceEightAlongTheBaseline) {
  for (int c = 0x20; c <= 0x7F; ++c) {
    const PenWalk w = Walk(StrokeGlyph(static_cast<uint8_t>(c), false));
    SCOPED_TRACE(testing::Message() << "0x" << std::hex << c);
    EXPECT_EQ(w.endX, 8);
    EXPECT_EQ(w.endY, 0);
    // The last word is the pen-up move to the next origin, so no ink lands there;
    // only the underscore draws all the way.
    EXPECT_EQ(w.lastPenDown, c == 0x5F);
  }
  EXPECT_EQ(Words(StrokeGlyph(0x5F, false)), (std::vector<uint16_t>{0x8008, 0x0000}));
}

TEST(StrokeFont, SymbolsLeaveThePenWhereTheirOutlineEnds) {
  for (int alt = 0; alt < 2; ++alt) {
    // The last symbol of each table. The blank glyphs after it consist of one pen-up move and
    // would fail both checks below.
    const int last = alt ? 0x1A : 0x15;
    for (int c = 0; c <= last; ++c) {
      const PenWalk w = Walk(StrokeGlyph(static_cast<uint8_t>(c), alt != 0));
      SCOPED_TRACE(testing::Message() << (alt ? "alternate 0x" : "main 0x") << std::hex << c);
      EXPECT_TRUE(w.lastPenDown);
      EXPECT_GE(w.strokes, 2);
    }
  }
}

TEST(StrokeFont, FixedGlyphsAreWordForWord) {
  using W = std::vector<uint16_t>;
  EXPECT_EQ(Words(Blank()), (W{0x0008, 0x0000}));
  // The pen goes from (0,0) up to (0,-6), over the top by (1,-7), (3,-7) and (4,-6), and down to
  // (4,0). 0x7D00 then lifts it to (4,-3), 0x80FC draws the bar back to (0,-3), and 0x0308 moves
  // it with the pen up to (8,0), the next origin.
  EXPECT_EQ(Words(StrokeGlyph(0x41, false)),
            (W{0xFA00, 0xFF01, 0x8002, 0x8101, 0x8600, 0x7D00, 0x80FC, 0x0308, 0x0000}));
  // The small form steps 6 right, 6 up, 6 right, 6 down and 6 right, which reaches the limits of
  // its range, 18 wide and 6 high. The large form takes steps of 8.
  EXPECT_EQ(Words(StrokeGlyph(0x13, false)), (W{0x8006, 0xFA00, 0x8006, 0x8600, 0x8006, 0x0000}));
  EXPECT_EQ(Words(StrokeGlyph(0x13, true)), (W{0x8008, 0xF800, 0x8008, 0x8800, 0x8008, 0x0000}));
}

TEST(StrokeFont, UnusedCodesShareTheBlankGlyphAndNothingElseDoes) {
  for (int c = 0; c < kStrokeMainGlyphs; ++c) {
    const bool blank = c >= 0x16 && c <= 0x20;
    EXPECT_EQ(StrokeGlyph(static_cast<uint8_t>(c), false) == Blank(), blank) << "main 0x" << std::hex << c;
  }
  for (int c = 0; c < kStrokeAlternateGlyphs; ++c) {
    const bool blank = c >= 0x1B;
    EXPECT_EQ(StrokeGlyph(static_cast<uint8_t>(c), true) == Blank(), blank)
        << "alternate 0x" << std::hex << c;
  }
}

// A glyph pasted twice would show up as two codes with the same words.
TEST(StrokeFont, PrintableGlyphsAreAllDifferent) {
  for (int a = 0x21; a <= 0x7F; ++a) {
    for (int b = a + 1; b <= 0x7F; ++b) {
      EXPECT_NE(Words(StrokeGlyph(static_cast<uint8_t>(a), false)),
                Words(StrokeGlyph(static_cast<uint8_t>(b), false)))
          << std::hex << "0x" << a << " and 0x" << b;
    }
  }
}

TEST(StrokeFont, AlternateSymbolsAreLargerVersionsOfTheMainOnes) {
  for (int c = 0; c <= 0x15; ++c) {
    const PenWalk small = Walk(StrokeGlyph(static_cast<uint8_t>(c), false));
    const PenWalk large = Walk(StrokeGlyph(static_cast<uint8_t>(c), true));
    SCOPED_TRACE(testing::Message() << "0x" << std::hex << c);
    const int smallW = small.maxX - small.minX, smallH = small.maxY - small.minY;
    const int largeW = large.maxX - large.minX, largeH = large.maxY - large.minY;
    EXPECT_GE(largeW, smallW);
    EXPECT_GE(largeH, smallH);
    // One dimension may stay the same as long as the other grows. Symbol 0x13 goes from 18 + 6 =
    // 24 to 24 + 8 = 32.
    EXPECT_GT(largeW + largeH, smallW + smallH);
    EXPECT_EQ(large.strokes > 0, small.strokes > 0);
  }
}

TEST(StrokeFont, CodeSelectsByItsLowSevenBits) {
  // The top bit is dropped before the table is chosen: 0xC1 becomes 0x41 and 0x93 becomes 0x13.
  EXPECT_EQ(StrokeGlyph(0xC1, false), StrokeGlyph(0x41, false));
  EXPECT_EQ(StrokeGlyph(0x93, true), StrokeGlyph(0x13, true));
  // The alternate table stops at 0x1F; above it the main glyph is the one drawn.
  EXPECT_EQ(StrokeGlyph(0x41, true), StrokeGlyph(0x41, false));
  EXPECT_EQ(StrokeGlyph(0x20, true), Blank());
}

TEST(StrokeWord, FieldsSignExtendAndStayApart) {
  struct Case {
    uint16_t word;
    bool penDown;
    int dx, dy;
  };
  // Bit 15 is the pen, bits 8 to 14 are dy in seven signed bits and the low byte is dx in eight.
  // 0xBF7F splits into pen down, 0x3F = 63 and 0x7F = 127. In 0x8000 the pen bit must not leak
  // into the sign of dy.
  const Case cases[] = {
      {0x0000, false, 0, 0},     {0x8000, true, 0, 0},   {0x007F, false, 127, 0}, {0x0080, false, -128, 0},
      {0x00FF, false, -1, 0},    {0x3F00, false, 0, 63}, {0x4000, false, 0, -64}, {0x7F00, false, 0, -1},
      {0xC080, true, -128, -64}, {0xFFFF, true, -1, -1}, {0xBF7F, true, 127, 63}, {0x0308, false, 8, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "word 0x" << std::hex << c.word);
    EXPECT_EQ(StrokePenDown(c.word), c.penDown);
    EXPECT_EQ(StrokeDx(c.word), c.dx);
    EXPECT_EQ(StrokeDy(c.word), c.dy);
  }
}

}  // namespace
}  // namespace gm720
