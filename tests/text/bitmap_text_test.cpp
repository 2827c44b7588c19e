/*
 * Checks text drawn from fixed 8-pixel character cells, in three layers. ConvertZString is tested
 * by what it leaves in the text buffer, PlaceGlyphString by a log of the glyphs it hands out, and
 * the drawing entries by the pixels lit on the screen. The position is the reference point at the
 * left end of the bottom row, and it stays there after drawing. Strings reach the driver either
 * counted, with a length byte in front, or zero-terminated, which go through the text buffer.
 */
#include "text/bitmap_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "text/text_fixture.h"

namespace gm720 {
namespace {

// A character code with the screen position, not the world position, of its cell's reference
// point. The comparison lets whole lists be checked at once.
struct PlacedGlyph {
  uint8_t code;
  int16_t x, y;
  bool operator==(const PlacedGlyph&) const = default;
};

// Takes the place of the drawing side: PlaceGlyphString calls Glyph for each cell it lets through,
// so placement can be checked without reading pixels.
struct GlyphLog {
  std::vector<PlacedGlyph> glyphs;
  void Glyph(uint8_t code, int16_t x, int16_t y) { glyphs.push_back({code, x, y}); }
};

class BitmapTextTest : public testing::TextFixture {
 protected:
  // Sets the position directly in the state and returns the cells that pass the window and screen
  // tests, in string order. The text must be a counted string in host memory.
  std::vector<PlacedGlyph> Place(FarPtr text, int16_t x, int16_t y) {
    state.posX = x, state.posY = y;
    GlyphLog log;
    pc.BeginDriverCall({});
    PlaceGlyphString(CountedText::InHost(text), log);
    pc.EndDriverCall();
    return log.glyphs;
  }

  // The result is left in state.textBuffer, where Buffer reads it.
  void Convert(int16_t maxLen, FarPtr text) {
    pc.BeginDriverCall({});
    ConvertZString(maxLen, text);
    pc.EndDriverCall();
  }
};

// The count is the smallest of the string's length, maxLen + 1 and 255: maxLen 3 takes four
// characters of ABCDE, and maxLen 253 takes 254 of a long string. At 32767 the + 1 would not fit
// in 16 signed bits, yet the answer must still be 255.
TEST_F(BitmapTextTest, ConvertZStringCountsUpToMaxLenPlusOneAnd255) {
  const std::string long400(400, 'x');
  struct Case {
    std::string text;  // placed with a zero byte after it
    int16_t maxLen;
    int count;
    // clang-format off
  } cases[] = {
      {"ABCDE", 3, 4},    {"ABCDE", 10, 5},  {"", 0, 0},        {"A", 0, 1},
      {"ABCDE", 4, 5},    {"ABCDE", 5, 5},   {long400, 253, 254}, {long400, 254, 255},
      {long400, 300, 255}, {long400, 32767, 255},
      // A negative maxLen is outside the interface: the string comes out empty.
      {"ABCDE", -1, 0},   {"ABCDE", -2, 0},  {"ABCDE", -32768, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    Convert(c.maxLen, Zero(c.text));
    EXPECT_EQ(Buffer(), c.text.substr(0, c.count)) << c.text.size() << " chars, maxLen " << c.maxLen;
  }
}

TEST_F(BitmapTextTest, ConvertZStringOverwritesOnlyTheNewCount) {
  Convert(20, Zero("ABCDEFG"));
  Convert(20, Zero("xy"));
  // The count falls from 7 to 2, and only the first two characters are replaced.
  EXPECT_EQ(state.textBuffer.count, 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(state.textBuffer.chars), 8),
            std::string("xyCDEFG") + '\0');  // no zero byte copied, the old tail kept
}

TEST_F(BitmapTextTest, HostStringsEndAtTheirSegmentsEnd) {
  // A host block a little over 64 KB, so that both ends of its first segment are host data.
  const uint16_t seg = pc.HostAllocate(0x1001, sim::kOwnerHost).ax;
  const uint32_t at = Linear(FarPtr{0xFFFC, seg});
  for (int i = 0; i < 4; ++i) pc.Poke(at + i, static_cast<uint8_t>('a' + i));
  for (int i = 0; i < 8; ++i) pc.Poke(Linear(FarPtr{0, seg}) + i, 'Z');
  Convert(100, FarPtr{0xFFFC, seg});
  EXPECT_EQ(Buffer(), "abcd");

  // A count of 9 at seg:FFFC leaves three characters in the segment.
  pc.Poke(at, 9);
  Window(0, 0, 719, 399);
  const auto placed = Place(FarPtr{0xFFFC, seg}, 0, 100);
  EXPECT_EQ(placed, (std::vector<PlacedGlyph>{{'b', 0, 100}, {'c', 8, 100}, {'d', 16, 100}}));
  // Here the count itself is the segment's last byte, and no character follows it.
  pc.Poke(Linear(FarPtr{0xFFFF, seg}), 9);
  EXPECT_TRUE(Place(FarPtr{0xFFFF, seg}, 0, 100).empty());
}

// A cell reaches from 7 rows above the reference row down to it: with ymin 20, y = 27 is the first
// that fits, and it maps to 27 - 20 + 7 = 14. A string that fails in height is dropped whole.
// Across, cells are tested one by one: from x = -20 the first three start left of the window and D
// is placed at 4. On the right, x + 8 may not pass xmax, so 711 fits and 712 does not.
TEST_F(BitmapTextTest, WholeStringTestsAndCharacterPlaces) {
  struct Case {
    const char* what;
    int16_t xmin, ymin, xmax, ymax, ox, oy;
    std::string text;
    int16_t x, y;
    std::vector<PlacedGlyph> placed;
    // clang-format off
  } cases[] = {
      {"last column that fits", 0, 0, 719, 399, 0, 0, "A", 711, 100, {{'A', 711, 100}}},
      {"one column short of the edge", 0, 0, 719, 399, 0, 0, "A", 712, 100, {}},
      {"top row above the window", 10, 20, 300, 200, 5, 7, "A", 30, 26, {}},
      {"top row on ymin", 10, 20, 300, 200, 5, 7, "A", 30, 27, {{'A', 25, 14}}},
      {"bottom row on ymax", 10, 20, 300, 200, 5, 7, "A", 30, 200, {{'A', 25, 187}}},
      {"below the window", 10, 20, 300, 200, 5, 7, "A", 30, 201, {}},
      {"right of the window", 10, 20, 300, 200, 5, 7, "A", 301, 100, {}},
      {"ends left of the window", 0, 0, 719, 399, 0, 0, "ABC", -25, 100, {}},
      {"every cell starts left", 0, 0, 719, 399, 0, 0, "ABC", -24, 100, {}},
      {"left cells skipped", 0, 0, 719, 399, 0, 0, "ABCDE", -20, 100, {{'D', 4, 100}, {'E', 12, 100}}},
      {"cut at the right edge", 0, 0, 719, 399, 0, 0, "ABCDE", 690, 100,
       {{'A', 690, 100}, {'B', 698, 100}, {'C', 706, 100}}},
      {"control and overbarred codes keep their cells", 0, 0, 719, 399, 0, 0, "A\x05\xC1", 0, 100,
       {{'A', 0, 100}, {0x05, 8, 100}, {0xC1, 16, 100}}},
      {"empty string", 0, 0, 719, 399, 0, 0, "", 0, 100, {}},
      // Windows that do not map onto the screen: cells off it are left out.
      {"origin pushes cells off the right", 0, 0, 719, 399, 700, 0, "ABCD", 0, 100,
       {{'A', 700, 100}, {'B', 708, 100}}},
      {"origin above the screen", 0, 0, 719, 399, 0, -100, "A", 0, 100, {}},
      {"origin left of the screen", 0, 0, 719, 399, -10, 0, "ABC", 0, 100, {{'C', 6, 100}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    Window(c.xmin, c.ymin, c.xmax, c.ymax, c.ox, c.oy);
    EXPECT_EQ(Place(Counted(c.text), c.x, c.y), c.placed) << c.what;
  }
}

TEST_F(BitmapTextTest, OnlyZoomOneDrawsAndThePositionStaysAtTheReference) {
  Window(0, 0, 719, 399);
  // Zoom is set straight in the state, since only its effect on text matters here.
  state.zoom = 2;
  EXPECT_TRUE(Place(Counted("AB"), 100, 100).empty());

  Convert(20, Zero("kept"));
  pc.BeginDriverCall({});
  DrawText(Counted("AB"), 100, 100);
  EXPECT_EQ(state.posX, 100);
  EXPECT_EQ(state.posY, 100);
  // At zoom 2 the position still moves, but the string is not converted, so the buffer keeps its
  // earlier text.
  DrawZText(20, Zero("other"), 30, 40);
  EXPECT_EQ(state.posX, 30);
  EXPECT_EQ(state.posY, 40);
  DrawZTextRel(20, Zero("other"), -5, 7);
  EXPECT_EQ(state.posX, 25);
  EXPECT_EQ(state.posY, 47);
  pc.EndDriverCall();
  EXPECT_EQ(Buffer(), "kept");

  state.zoom = 1;
  pc.BeginDriverCall({});
  DrawZTextRel(20, Zero("other"), 5, -7);
  // An empty string moves the position too: (25, 47) goes to (30, 40) with the first call and to
  // (31, 41) with this one.
  DrawTextRel(Counted(""), 1, 1);
  pc.EndDriverCall();
  EXPECT_EQ(Buffer(), "other");
  EXPECT_EQ(state.posX, 31);
  EXPECT_EQ(state.posY, 41);
}

TEST_F(BitmapTextTest, GlyphsGapsAndOverbarsOnTheScreen) {
  // A, a control code, A, an overbarred A, g.
  // clang-format off
  const char* sample = "A\x05" "A\xC1" "g";
  // clang-format on
  Window(0, 0, 719, 399);
  const FarPtr text = Counted(sample);
  Call("DrawText", {text.segment, text.offset, 101, 50});
  EXPECT_EQ(Lit(), GlyphPixels(sample, 101, 50));
  // The bar above the window's top row still goes down.
  ClearScreen();
  // The window now starts at row 43, the glyphs' top row for y = 50, and the origin maps it back
  // to row 43, so the expected pixels are the same as before.
  Window(0, 43, 719, 399, 0, 43);
  Call("DrawText", {text.segment, text.offset, 101, 50});
  EXPECT_EQ(Lit(), GlyphPixels(sample, 101, 50));
}

TEST_F(BitmapTextTest, ZeroTerminatedTextGoesThroughTheTextBuffer) {
  Window(0, 0, 719, 399, 20, 30);
  const FarPtr text = Zero("Hello, world");
  Call("MoveTo", {300, 300});
  // maxLen 4 takes five characters, Hello. The move goes to world (100, 200), and the window's
  // origin puts that at screen (120, 230).
  Call("DrawZTextRel",
       {4, text.segment, text.offset, static_cast<uint16_t>(-200), static_cast<uint16_t>(-100)});
  EXPECT_EQ(Lit(), GlyphPixels("Hello", 120, 230));
  EXPECT_EQ(state.posX, 100);
  EXPECT_EQ(state.posY, 200);
  ClearScreen();
  Call("DrawZText", {0xFFFF, text.segment, text.offset, 0, 10});
  EXPECT_TRUE(Lit().empty());  // a negative maxLen: nothing
}

TEST_F(BitmapTextTest, XorTwiceRestoresTheScreen) {
  Window(0, 0, 719, 399);
  Scribble();
  // Both banks are compared whole, so a change beside the text fails as well. Drawing happens
  // twice at the same position over a background that is not blank.
  const auto before = Banks();
  Xor();
  // clang-format off
  const FarPtr text = Counted("Xor \xC1" "bc");
  // clang-format on
  for (int i = 0; i < 2; ++i) Call("DrawText", {text.segment, text.offset, 3, 9});
  EXPECT_EQ(Banks(), before);
}

TEST_F(BitmapTextTest, BannerIgnoresTheDrawingState) {
  // The small window, shifted origin, zoom 2 and moved position would each displace or suppress
  // ordinary text; the banner must appear in its fixed place and leave position and zoom as they
  // were.
  Window(50, 50, 60, 60, 100, 100);
  state.zoom = 2;
  Call("MoveTo", {7, 9});
  Call("ShowDriverBanner");
  EXPECT_EQ(Lit(), Union(GlyphPixels(DriverName, 0, 28), GlyphPixels("   V4.02   12-FEB-91", 408, 28)));
  EXPECT_EQ(state.posX, 7);
  EXPECT_EQ(state.posY, 9);
  EXPECT_EQ(state.zoom, 2);
  // The lit pixels are ordered by column first, so the last one has the largest column. The 20
  // cells from 408 end at 408 + 160 - 1 = 567.
  EXPECT_LE(Lit().rbegin()->first, 567) << "the version's last cell ends at column 567";
}

TEST_F(BitmapTextTest, HostileArgumentsStayOnTheScreen) {
  // 255 characters is the most a count byte can hold.
  const FarPtr text = Counted(std::string(255, 'W'));
  const uint16_t far = 0x8000, near = 0x7FFF;
  struct Case {
    int16_t xmin, ymin, xmax, ymax, ox, oy;
    uint16_t x, y;
  } cases[] = {
      {0, 0, 719, 399, 0, 0, near, near},
      {0, 0, 719, 399, 0, 0, far, 100},
      {-32768, -32768, 32767, 32767, 0, 0, 0, 100},
      {-32768, -32768, 32767, 32767, 32767, 32767, 0, 100},
      {0, 0, 719, 399, -32768, -32768, 0, 100},
      {0, 0, 719, 399, 600, 395, 0, 7},
      {100, 100, 0, 0, 0, 0, 50, 50},
  };
  for (const Case& c : cases) {
    // Nothing is compared in this loop: Call checks the dispatch status, and the recorded
    // violations are checked at the end of the test. The relative call adds to the position the
    // first call left, so 0x7FFF is added twice and passes the 16-bit range.
    Window(c.xmin, c.ymin, c.xmax, c.ymax, c.ox, c.oy);
    Call("DrawText", {text.segment, text.offset, c.x, c.y});
    Call("DrawTextRel", {text.segment, text.offset, c.x, c.y});
    Call("DrawZText", {far, text.segment, text.offset, c.x, c.y});
  }
}

}  // namespace
}  // namespace gm720
