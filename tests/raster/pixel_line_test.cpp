/*
 * Draws lines, dashed lines and single pixels on the simulated adapter and compares the result
 * with pixel sets, frame bytes and write counts worked out by hand. Drawing goes through Run or
 * Count, which bracket it as a driver call; Lit, Pixel, FrameByte or Banks then read the picture
 * back from the adapter's memory. Colour, RasterOp and the picture carry over from one call to the
 * next within a test. Normal drawing ORs into what is there, so loops over cases clear the screen
 * before each one.
 */
#include "raster/pixel_line.h"

#include <gtest/gtest.h>

#include <vector>

#include "raster/raster_fixture.h"

namespace gm720::testing {
namespace {

class PixelLineTest : public RasterFixture {};

// The pixels form a set, so a case fixes which pixels end up lit, not the order in which they are
// drawn.
struct LineCase {
  int x1, y1, x2, y2;
  Pixels pixels;
};

// One case of each kind, in the order the rasteriser tests them, with the tie and the
// byte changes of the diagonals.
const std::vector<LineCase> kLines = {
    {5, 7, 5, 7, {{5, 7}}},                                                  // single point
    {3, 9, 9, 9, {{3, 9}, {4, 9}, {5, 9}, {6, 9}, {7, 9}, {8, 9}, {9, 9}}},  // horizontal
    {6, 1, 6, 4, {{6, 1}, {6, 2}, {6, 3}, {6, 4}}},                          // vertical
    {3, 10, 0, 13, {{3, 10}, {2, 11}, {1, 12}, {0, 13}}},                    // diagonal, leftwards
    {5, 0, 2, 3, {{5, 0}, {4, 1}, {3, 2}, {2, 3}}},                          // leftwards across a byte
    {2, 5, 6, 9, {{2, 5}, {3, 6}, {4, 7}, {5, 8}, {6, 9}}},                  // rightwards across a byte
    {0, 0, 2, 1, {{0, 0}, {1, 0}, {2, 1}}},                                  // x-major tie stays on the row
    {0, 1, 2, 0, {{0, 1}, {1, 1}, {2, 0}}},
    {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
    {0, 0, 1, 2, {{0, 0}, {0, 1}, {1, 2}}},  // y-major tie
    {4, 0, 0, 9, {{4, 0}, {4, 1}, {3, 2}, {3, 3}, {2, 4}, {2, 5}, {1, 6}, {1, 7}, {0, 8}, {0, 9}}},
};

TEST_F(PixelLineTest, EveryCaseAndItsReverseSetExactlyItsPixels) {
  for (const LineCase& c : kLines) {
    // Both directions must light the same set. From (0, 1) to (2, 0) the line passes column 1 at y
    // = 0.5, and the tie goes to row 1, the left end's row. Resolving it towards the starting end
    // would give row 0 when reversed.
    for (bool reversed : {false, true}) {
      ClearScreen();
      Run([&] {
        if (reversed) DrawScreenLine(c.x2, c.y2, c.x1, c.y1);
        else DrawScreenLine(c.x1, c.y1, c.x2, c.y2);
      });
      EXPECT_EQ(Lit(), c.pixels) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2
                                 << (reversed ? " reversed" : "");
    }
  }
}

TEST_F(PixelLineTest, XorTwiceRestoresAndColourZeroChangesNothing) {
  Scribble();
  const std::vector<uint8_t> before = Banks();
  // Still in normal mode here, where ORing value 0 leaves each pixel as it was.
  Color(0);
  Run([] {
    DrawScreenLine(10, 20, 200, 90);
    DrawScreenLine(0, 0, 719, 0);
    PutPixel(3, 3);
    DrawDashedScreenLine(0, 0, 50, 399);
  });
  EXPECT_EQ(Banks(), before);

  Color(5);
  Xor();
  // Lines cross within a pass, but XOR does not depend on order, so the second pass still cancels
  // the first.
  for (int pass = 0; pass < 2; ++pass) {
    Run([] {
      for (const LineCase& c : kLines) DrawScreenLine(c.x1 + 100, c.y1 + 100, c.x2 + 100, c.y2 + 100);
      DrawScreenLine(1, 399, 718, 399);
      DrawScreenLine(719, 0, 719, 399);
      DrawScreenLine(0, 0, 399, 399);
      DrawScreenLine(719, 0, 0, 399);
      DrawDashedScreenLine(0, 0, 719, 1);
      PutPixel(719, 399);
    });
    // Without this check, primitives that drew nothing at all would pass the final comparison.
    if (pass == 0) {
      EXPECT_NE(Banks(), before);
    }
  }
  EXPECT_EQ(Banks(), before);
}

TEST_F(PixelLineTest, OrCombinesIntoThePixelAndXorInvertsItsBits) {
  Color(4);
  Run([] { PutPixel(7, 2); });
  Color(1);
  Run([] { PutPixel(7, 2); });
  EXPECT_EQ(Pixel(7, 2), 3);
  Xor();
  Color(4);
  // Colour 4 is value 2: pixel 6 goes from 0 to 2, and pixel 7 from 3 to 3 ^ 2 = 1.
  Run([] { DrawScreenLine(6, 2, 7, 2); });
  EXPECT_EQ(Pixel(6, 2), 2);
  EXPECT_EQ(Pixel(7, 2), 1);
  EXPECT_EQ(Lit().size(), 2u);
}

// The bytes a horizontal run combines, from a clear row, in colour 15.
TEST_F(PixelLineTest, HorizontalRunsUseEdgeMasksAtTheEndsOnly) {
  struct Case {
    int x1, x2;
    // Four pixels to a byte, leftmost in the top bits: 1 to 5 gives 0x3F for pixels 1 to 3 and
    // 0xF0 for 4 and 5. A closing 0x00 shows that the run stops there.
    std::vector<uint8_t> bytes;  // from byte x1 >> 2
  };
  const Case cases[] = {
      {1, 2, {0x3C, 0x00}}, {1, 5, {0x3F, 0xF0, 0x00}}, {0, 3, {0xFF, 0x00}},
      {0, 4, {0xFF, 0xC0}}, {3, 4, {0x03, 0xC0}},       {2, 14, {0x0F, 0xFF, 0xFF, 0xFC}},
  };
  const int y = 5;
  for (const Case& c : cases) {
    ClearScreen();
    Run([&] { DrawScreenLine(c.x1, y, c.x2, y); });
    for (size_t i = 0; i < c.bytes.size(); ++i)
      EXPECT_EQ(FrameByte(4 * ((c.x1 >> 2) + static_cast<int>(i)), y), c.bytes[i])
          << c.x1 << ".." << c.x2 << " byte " << i;
    // Catches stray pixels beyond the listed bytes or on other rows; 2 to 14 must light 13.
    EXPECT_EQ(Lit().size(), static_cast<size_t>(c.x2 - c.x1 + 1));
  }
}

TEST_F(PixelLineTest, AFullWidthRunWritesEachByteOnceAndTheBankOnce) {
  Color(4);
  const Counts c = Count([] { DrawScreenLine(0, 3, 719, 3); });
  // 720 pixels at four to a byte make 180 bytes. Row 3 has bit 1 set, so it lies in bank 1,
  // selected by 0x7F; value 2 in all four pixels reads 0xAA.
  EXPECT_EQ(c.writes, 180u);
  EXPECT_EQ(c.bankWrites, 1u);
  EXPECT_EQ(c.bankValues, std::vector<uint8_t>{0x7F});
  for (int x = 0; x < 720; x += 4) EXPECT_EQ(FrameByte(x, 3), 0xAA) << x;
}

// Rows 0..7 pass through both halves of both banks; the bank changes after every odd row,
// the step after the last row included.
TEST_F(PixelLineTest, AVerticalRunStepsRowsAndWritesTheBankOnlyOnAChange) {
  const Counts eight = Count([] { DrawScreenLine(9, 0, 9, 7); });
  Pixels column;
  for (int y = 0; y <= 7; ++y) column.insert({9, y});
  EXPECT_EQ(Lit(), column);
  EXPECT_EQ(eight.writes, 8u);
  EXPECT_EQ(eight.bankValues, (std::vector<uint8_t>{0x3F, 0x7F, 0x3F, 0x7F, 0x3F}));

  const Counts full = Count([] { DrawScreenLine(700, 0, 700, 399); });
  EXPECT_EQ(full.writes, 400u);
  // One write selects the first bank, and one follows each of the 200 odd rows, row 399 included.
  EXPECT_EQ(full.bankWrites, 201u);
  for (int y = 0; y < 400; ++y) ASSERT_EQ(Pixel(700, y), 3) << y;
}

TEST_F(PixelLineTest, BresenhamWritesTheBankOfEveryPixel) {
  const Counts c = Count([] { DrawScreenLine(0, 0, 9, 3); });  // rows 0,0,1,1,1,2,2,2,3,3
  EXPECT_EQ(c.writes, 10u);
  // Ten pixels give ten bank writes, even where the row stays the same: five for rows 0 and 1,
  // five for rows 2 and 3.
  EXPECT_EQ(c.bankValues, (std::vector<uint8_t>{0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F}));
}

// Two pixels on, two off, counted along the longer axis: steps 0, 1, 4, 5, 8 and 9 of the line to
// (9, 3) fall on rows 0, 0, 1, 2, 3 and 3.
TEST_F(PixelLineTest, DashesStartWithTwoPixelsAtTheLeftOrTopEnd) {
  struct Case {
    int x1, y1, x2, y2;
    Pixels pixels;
  };
  const Case cases[] = {
      {0, 0, 9, 0, {{0, 0}, {1, 0}, {4, 0}, {5, 0}, {8, 0}, {9, 0}}},
      {0, 0, 0, 5, {{0, 0}, {0, 1}, {0, 4}, {0, 5}}},
      {0, 0, 5, 5, {{0, 0}, {1, 1}, {4, 4}, {5, 5}}},
      {0, 0, 9, 3, {{0, 0}, {1, 0}, {4, 1}, {5, 2}, {8, 3}, {9, 3}}},
      {3, 3, 3, 3, {{3, 3}}},
  };
  for (const Case& c : cases) {
    for (bool reversed : {false, true}) {
      ClearScreen();
      // Drawn twice, far apart: the phase restarts at every call.
      Run([&] {
        // The first case is ten pixels long, so a phase carried over would start the second copy
        // in a gap.
        for (int dy : {0, 200}) {
          if (reversed) DrawDashedScreenLine(c.x2, c.y2 + dy, c.x1, c.y1 + dy);
          else DrawDashedScreenLine(c.x1, c.y1 + dy, c.x2, c.y2 + dy);
        }
      });
      Pixels expected = c.pixels;
      for (const auto& [x, y] : c.pixels) expected.insert({x, y + 200});
      EXPECT_EQ(Lit(), expected) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2
                                 << (reversed ? " reversed" : "");
    }
  }
}

// Ends off the screen are refused whole; runs given backwards are drawn forwards.
TEST_F(PixelLineTest, HostileEndsWriteNothingAndBackwardRunsAreOrdered) {
  // Each line has one end on the screen, so clipping instead of refusing would light pixels.
  const int16_t bad[][4] = {{-1, 0, 10, 0},       {0, 0, 720, 0},     {0, 0, 0, 400},
                            {5, -1, 5, 10},       {0, 0, 32767, 100}, {-32768, -32768, 719, 399},
                            {719, 399, 720, 400}, {100, 100, 100, -5}};
  Run([&] {
    for (const auto& l : bad) {
      DrawScreenLine(l[0], l[1], l[2], l[3]);
      DrawDashedScreenLine(l[0], l[1], l[2], l[3]);
    }
    for (const auto& [x, y] : {std::pair{-1, 0}, {720, 0}, {0, 400}, {0, -1}, {-32768, 32767}})
      PutPixel(static_cast<int16_t>(x), static_cast<int16_t>(y));
  });
  EXPECT_TRUE(Lit().empty());

  // The screen is known to be empty from the check above, so it needs no clearing.
  Run([] {
    DrawScreenLine(12, 30, 8, 30);
    DrawScreenLine(40, 33, 40, 30);
  });
  EXPECT_EQ(Lit(),
            (Pixels{{8, 30}, {9, 30}, {10, 30}, {11, 30}, {12, 30}, {40, 30}, {40, 31}, {40, 32}, {40, 33}}));
}

}  // namespace
}  // namespace gm720::testing
