#include "raster/screen_rect.h"

#include <gtest/gtest.h>

#include <vector>

#include "raster/pixel_line.h"
#include "raster/raster_fixture.h"

namespace gm720::testing {
namespace {

class ScreenRectTest : public RasterFixture {
 protected:
  using Primitive = void (*)(int16_t, int16_t, int16_t, int16_t);

  // True when every pixel inside the rectangle went through `inside` and every pixel
  // outside kept its value.
  template <class Inside>
  void ExpectRect(const std::vector<int>& before, int x1, int y1, int x2, int y2, Inside inside) {
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) {
        const int was = before[y * kScreenWidth + x];
        const bool in = x >= x1 && x <= x2 && y >= y1 && y <= y2;
        ASSERT_EQ(Pixel(x, y), in ? inside(was) : was) << x << "," << y;
      }
  }

  std::vector<int> Picture() const {
    std::vector<int> p(kScreenWidth * kScreenHeight);
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) p[y * kScreenWidth + x] = Pixel(x, y);
    return p;
  }
};

// Narrow, wide, one-column and one-pixel rectangles, with ends at every pixel of a byte
// and rows 1 to 6 through both halves of both banks.
const int kRects[][4] = {{1, 1, 2, 6},     {1, 1, 5, 6},  {3, 0, 4, 3},   {0, 0, 3, 0},      {10, 20, 10, 30},
                         {10, 20, 10, 20}, {6, 9, 6, 12}, {2, 5, 717, 8}, {0, 397, 719, 399}};

TEST_F(ScreenRectTest, EraseInvertAndFillTouchExactlyTheirPixels) {
  for (const auto& r : kRects) {
    Scribble();
    std::vector<int> before = Picture();
    Run([&] { EraseScreenRect(r[0], r[1], r[2], r[3]); });
    ExpectRect(before, r[0], r[1], r[2], r[3], [](int) { return 0; });

    Scribble();
    Run([&] { InvertScreenRect(r[0], r[1], r[2], r[3]); });
    ExpectRect(before, r[0], r[1], r[2], r[3], [](int v) { return v ^ 3; });

    Scribble();
    Color(1);  // value 1
    Run([&] { FillScreenRect(r[0], r[1], r[2], r[3]); });
    ExpectRect(before, r[0], r[1], r[2], r[3], [](int v) { return v | 1; });

    Scribble();
    Color(4);  // value 2, under Xor
    Xor();
    Run([&] { FillScreenRect(r[0], r[1], r[2], r[3]); });
    ExpectRect(before, r[0], r[1], r[2], r[3], [](int v) { return v ^ 2; });
    Run([] { SetNormalMode(); });
  }
}

TEST_F(ScreenRectTest, EraseAndInvertIgnoreColourAndRasterOp) {
  Scribble();
  const std::vector<int> before = Picture();
  Color(0);
  Xor();
  Run([] { InvertScreenRect(5, 5, 300, 200); });
  ExpectRect(before, 5, 5, 300, 200, [](int v) { return v ^ 3; });
  Run([] { InvertScreenRect(5, 5, 300, 200); });
  ExpectRect(before, 0, 0, -1, -1, [](int v) { return v; });
  Run([] { EraseScreenRect(0, 0, 719, 399); });
  EXPECT_TRUE(Lit().empty());
}

TEST_F(ScreenRectTest, FillInColourZeroChangesNothingAndXorFillTwiceRestores) {
  Scribble();
  const std::vector<uint8_t> before = Banks();
  Color(0);
  Run([] { FillScreenRect(3, 3, 500, 300); });
  EXPECT_EQ(Banks(), before);
  Color(15);
  Xor();
  Run([] { FillScreenRect(3, 3, 500, 300); });
  EXPECT_NE(Banks(), before);
  Run([] { FillScreenRect(3, 3, 500, 300); });
  EXPECT_EQ(Banks(), before);
}

TEST_F(ScreenRectTest, AOneColumnFillIsTheVerticalRun) {
  Run([] { FillScreenRect(10, 20, 10, 30); });
  const Pixels fill = Lit();
  ClearScreen();
  Run([] { DrawScreenLine(10, 20, 10, 30); });
  EXPECT_EQ(Lit(), fill);
  EXPECT_EQ(fill.size(), 11u);
}

// Per row: the first byte by its mask, 178 whole bytes, the last byte by its mask (0xFF);
// rows are stepped, so the bank is written once and then on every second row.
TEST_F(ScreenRectTest, AFullScreenFillGoesByBytesAndWritesTheBankOnAChangeOnly) {
  Color(6);
  const Counts fill = Count([] { FillScreenRect(0, 0, 719, 399); });
  EXPECT_EQ(fill.writes, 400u * 180);
  EXPECT_EQ(fill.bankWrites, 200u);
  for (size_t i = 1; i < fill.bankValues.size(); ++i)
    ASSERT_NE(fill.bankValues[i], fill.bankValues[i - 1]) << i;
  EXPECT_EQ(Lit().size(), 720u * 400);

  // Erase stores the whole bytes blind: only the last byte of each row is read.
  const Counts erase = Count([] { EraseScreenRect(0, 0, 719, 399); });
  EXPECT_EQ(erase.writes, 400u * 180);
  EXPECT_EQ(erase.reads, 400u);
  EXPECT_EQ(erase.bankWrites, 200u);
  EXPECT_TRUE(Lit().empty());
}

// Corners off the screen are clamped; corners in the wrong order draw nothing.
TEST_F(ScreenRectTest, HostileCornersAreClampedOrSkipped) {
  const Primitive primitives[] = {&EraseScreenRect, &InvertScreenRect, &FillScreenRect};
  for (Primitive p : primitives) {
    ClearScreen();
    Run([&] {
      p(10, 10, 5, 20);
      p(10, 20, 20, 10);
      p(720, 0, 800, 10);
      p(0, 400, 10, 500);
      p(-30, -30, -1, 10);
      p(32767, 32767, -32768, -32768);
    });
    EXPECT_TRUE(Lit().empty());
  }
  Run([] { InvertScreenRect(-32768, -5, 32767, 32767); });
  EXPECT_EQ(Lit().size(), 720u * 400);
  Run([] { FillScreenRect(715, 395, 900, 900); });
  Run([] { InvertScreenRect(-5, -5, 2, 1); });
  EXPECT_EQ(Lit().size(), 720u * 400 - 6);
}

}  // namespace
}  // namespace gm720::testing
