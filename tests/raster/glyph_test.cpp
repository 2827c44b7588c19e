#include "raster/glyph.h"

#include <gtest/gtest.h>

#include <vector>

#include "fonts/font8x8.h"
#include "raster/raster_fixture.h"

namespace gm720::testing {
namespace {

class GlyphTest : public RasterFixture {
 protected:
  // Glyph `code`'s pixel in cell column c (0 leftmost), row r counted up from the bottom.
  static bool FontSet(int code, int c, int r) {
    const uint8_t byte = Font8x8[16 * ((code & 0x7F) - 0x20) + 2 * r + c / 4];
    return ((byte >> (6 - 2 * (c % 4))) & 3) != 0;
  }

  // What a glyph at (x, y) must leave, in colour value 3 on a clear screen.
  static Pixels GlyphPixels(int code, int x, int y) {
    Pixels p;
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c)
        if (FontSet(code, c, r)) p.insert({x + c, y - r});
    if ((code & 0x80) && y >= 9)
      for (int c = 0; c < 8; ++c) p.insert({x + c, y - 9});
    return p;
  }

  // Places an image in host memory at offset 0x800 of the host block.
  FarPtr Image(const std::vector<uint8_t>& bytes) {
    const FarPtr p{0x800, hostSegment};
    for (size_t i = 0; i < bytes.size(); ++i) pc.Poke(Linear(p) + static_cast<uint32_t>(i), bytes[i]);
    return p;
  }
};

// Every x & 3, even and odd y, with and without the bar, for a glyph of each kind.
TEST_F(GlyphTest, GlyphRowsAndOverbarLandWhereTheCellSays) {
  for (int code : {0x41, 0xC1, 0x67, 0xE7, 0x7F, 0xDF, 0xA0, 0x2C}) {
    for (int x : {100, 101, 102, 103}) {
      for (int y : {50, 51, 52, 53}) {
        ClearScreen();
        Run([&] { DrawGlyph(static_cast<uint8_t>(code), x, y); });
        ASSERT_EQ(Lit(), GlyphPixels(code, x, y)) << std::hex << code << std::dec << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(GlyphTest, CapitalAStaysInItsCellAndOneColumnOverMovesItOneColumn) {
  Run([] { DrawGlyph(0x41, 100, 50); });
  const Pixels a = Lit();
  for (const auto& [x, y] : a) {
    EXPECT_GE(x, 100);
    EXPECT_LE(x, 106);
    EXPECT_GE(y, 43);
    EXPECT_LE(y, 49);
  }
  ClearScreen();
  Run([] { DrawGlyph(0x41, 101, 50); });
  Pixels shifted;
  for (const auto& [x, y] : a) shifted.insert({x + 1, y});
  EXPECT_EQ(Lit(), shifted);
}

TEST_F(GlyphTest, ControlCodesDrawNothingNotEvenTheBar) {
  Run([] {
    DrawGlyph(0x1F, 100, 50);
    DrawGlyph(0x9F, 100, 50);
    DrawGlyph(0x80, 200, 50);
    DrawGlyph(0x00, 200, 50);
  });
  EXPECT_TRUE(Lit().empty());
}

TEST_F(GlyphTest, XorTwiceRestoresAndColourZeroChangesNothing) {
  Scribble();
  const std::vector<uint8_t> before = Banks();
  Color(0);
  Run([] { DrawGlyph(0xC1, 101, 51); });
  EXPECT_EQ(Banks(), before);
  Color(4);
  Xor();
  Run([] {
    for (int i = 0; i < 2; ++i) {
      DrawGlyph(0xC1, 101, 51);
      DrawGlyph(0x7F, 200, 200);
    }
  });
  EXPECT_EQ(Banks(), before);
}

// The bar's row would be above row 0 for y < 9; cells off the screen are refused.
TEST_F(GlyphTest, BarsAboveTheScreenAndCellsOffItAreLeftOut) {
  Run([] { DrawGlyph(0xDF, 0, 8); });
  EXPECT_EQ(Lit(), GlyphPixels(0x5F, 0, 8));
  ClearScreen();
  Run([] { DrawGlyph(0xFF, 712, 9); });
  EXPECT_EQ(Lit(), GlyphPixels(0xFF, 712, 9));
  ClearScreen();
  Run([] {
    for (int16_t x : {-1, 713, 719, 32767, -32768}) DrawGlyph(0x7F, x, 100);
    for (int16_t y : {6, -1, 400, 407, 32767}) DrawGlyph(0x7F, 100, y);
  });
  EXPECT_TRUE(Lit().empty());
}

TEST_F(GlyphTest, BitmapRowsExpandEachBitAtAnyColumn) {
  const FarPtr a5 = Image({0xA5});
  Run([&] { DrawBitmapRows(a5, 1, 1, 0, 10); });
  EXPECT_EQ(Lit(), (Pixels{{0, 10}, {2, 10}, {5, 10}, {7, 10}}));
  ClearScreen();
  Run([&] { DrawBitmapRows(a5, 1, 1, 2, 10); });
  EXPECT_EQ(Lit(), (Pixels{{2, 10}, {4, 10}, {7, 10}, {9, 10}}));
}

// Three rows of three bytes from row 1 cross both banks; every x & 3 shifts the same picture.
TEST_F(GlyphTest, BitmapRowsFollowTheSourceRowByRow) {
  const std::vector<uint8_t> bits = {0x81, 0x7E, 0xC3, 0x3C, 0xFF, 0x01, 0xA5, 0x5A, 0x80};
  const FarPtr image = Image(bits);
  for (int x : {40, 41, 42, 43, 696}) {
    ClearScreen();
    Color(4);
    Run([&] { DrawBitmapRows(image, 3, 3, x, 1); });
    Pixels expected;
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 24; ++k)
        if (bits[3 * r + k / 8] & (0x80 >> (k % 8))) expected.insert({x + k, 1 + r});
    ASSERT_EQ(Lit(), expected) << x;
    for (const auto& [px, py] : expected) ASSERT_EQ(Pixel(px, py), 2);
  }
}

TEST_F(GlyphTest, BitmapRowsUnderXorTwiceRestoreAndOffScreenImagesAreRefused) {
  const FarPtr image = Image({0xF0, 0x0F, 0x3C, 0xC3});
  Scribble();
  const std::vector<uint8_t> before = Banks();
  Xor();
  Run([&] {
    DrawBitmapRows(image, 2, 2, 703, 398);
    DrawBitmapRows(image, 2, 2, 703, 398);
  });
  EXPECT_EQ(Banks(), before);
  Run([] { SetNormalMode(); });
  Run([&] {
    DrawBitmapRows(image, 2, 2, 705, 10);  // one column past the right edge
    DrawBitmapRows(image, 2, 2, 10, 399);  // one row past the bottom
    DrawBitmapRows(image, 0, 2, 10, 10);
    DrawBitmapRows(image, 2, 0, 10, 10);
    DrawBitmapRows(image, 65535, 255, 10, 10);
    DrawBitmapRows(image, 1, 1, -1, 10);
    DrawBitmapRows(image, 1, 1, 10, -32768);
  });
  EXPECT_EQ(Banks(), before);
}

}  // namespace
}  // namespace gm720::testing
