/*
 * Checks the 8x8 font as plain data, without drawing anything. A glyph takes 16 bytes: eight rows
 * from the bottom up, two bytes to a row, two bits to a pixel with the leftmost pixel in the top
 * bits. Pixel unpacks one pixel and RowUsed asks it about a whole row; the tests use the two to
 * hold rules of shape over ranges of codes. A few sample glyphs and the space are compared byte by
 * byte instead, which also pins the row order.
 */
#include "fonts/font8x8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace gm720 {
namespace {

constexpr int kFirst = 0x20;
constexpr int kLast = 0x7F;

static_assert(sizeof(Font8x8) == 96 * 16, "16 bytes for each code 0x20..0x7F");

// Pixel value (0..3) of glyph `code`, row counted from the bottom (0 = descender row),
// column 0 leftmost.
int Pixel(int code, int row, int column) {
  // For 'A' (0x41), row 3, column 5 the index is 16 * 33 + 6 + 1 = 535. That byte is 0xFC, and
  // shifting it right by 6 - 2 * 1 = 4 leaves 3 in the low two bits, a set pixel.
  const uint8_t byte = Font8x8[16 * (code - kFirst) + 2 * row + column / 4];
  return (byte >> (6 - 2 * (column % 4))) & 3;
}

bool RowUsed(int code, int row) {
  for (int column = 0; column < 8; ++column) {
    if (Pixel(code, row, column) != 0) {
      return true;
    }
  }
  return false;
}

// The code must not be 0, since strchr would then find the string's own terminator; the callers
// pass 0x20..0x7F.
bool UsesDescender(int code) { return std::strchr(",;_gjpqy", code) != nullptr; }

TEST(Font8x8, EveryPixelIsClearOrSet) {
  for (int code = kFirst; code <= kLast; ++code) {
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        const int value = Pixel(code, row, column);
        EXPECT_TRUE(value == 0 || value == 3)
            << "code 0x" << std::hex << code << " row " << row << " column " << column;
      }
    }
  }
}

TEST(Font8x8, RightmostColumnIsClearButForUnderscoreAndBlock) {
  for (int code = kFirst; code <= kLast; ++code) {
    // These two fill all eight columns, so they touch the glyph to their right.
    if (code == 0x5F || code == 0x7F) {
      continue;
    }
    for (int row = 0; row < 8; ++row) {
      EXPECT_EQ(Pixel(code, row, 7), 0) << "code 0x" << std::hex << code << " row " << row;
    }
  }
}

// Capitals and digits are among the glyphs that must leave the descender row clear.
TEST(Font8x8, OnlyCommaSemicolonUnderscoreAndGjpqyUseTheDescenderRow) {
  for (int code = kFirst; code <= kLast; ++code) {
    EXPECT_EQ(RowUsed(code, 0), UsesDescender(code)) << "code 0x" << std::hex << code;
  }
}

// Set in a line, capitals and digits share one height: they all reach both the baseline
// row and the top row.
TEST(Font8x8, CapitalsAndDigitsSpanRowsOneToSeven) {
  for (int code = kFirst; code <= kLast; ++code) {
    const bool capital = code >= 'A' && code <= 'Z';
    const bool digit = code >= '0' && code <= '9';
    if (!capital && !digit) {
      continue;
    }
    EXPECT_TRUE(RowUsed(code, 1)) << "code 0x" << std::hex << code;
    EXPECT_TRUE(RowUsed(code, 7)) << "code 0x" << std::hex << code;
  }
}

TEST(Font8x8, SampleGlyphsMatchByteForByte) {
  struct Sample {
    int code;
    uint8_t bytes[16];
  };
  // The bytes run from the bottom row up: 0x67 starts with its descender row, 0x3F 0xF0, and ends
  // with two blank rows at the top.
  const Sample samples[] = {
      {0x41,
       {0x00, 0x00, 0xC0, 0x0C, 0xC0, 0x0C, 0xFF, 0xFC, 0xC0, 0x0C, 0xC0, 0x0C, 0x30, 0x30, 0x0F, 0xC0}},
      {0x67,
       {0x3F, 0xF0, 0x00, 0x0C, 0x3F, 0xFC, 0xC0, 0x0C, 0xC0, 0x0C, 0x3F, 0xF0, 0x00, 0x00, 0x00, 0x00}},
      {0x7F,
       {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {0x5F,
       {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
  };
  for (const Sample& sample : samples) {
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(Font8x8[16 * (sample.code - kFirst) + i], sample.bytes[i])
          << "code 0x" << std::hex << sample.code << " byte " << std::dec << i;
    }
  }
}

TEST(Font8x8, SpaceIsBlankAndEveryPrintableGlyphHasAPixel) {
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(Font8x8[i], 0) << "byte " << i;
  }
  for (int code = 0x21; code <= 0x7E; ++code) {
    bool any = false;
    for (int row = 0; row < 8; ++row) {
      any = any || RowUsed(code, row);
    }
    EXPECT_TRUE(any) << "code 0x" << std::hex << code;
  }
}

}  // namespace
}  // namespace gm720
