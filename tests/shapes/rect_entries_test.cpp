// EraseRect, FillRect and InvertRect: the order of tests, the clamp, zoom and origin.
#include "shapes/rect_entries.h"

#include <random>

#include "world/world_fixture.h"

namespace gm720::testing {
namespace {

// Opens the driver with a window over the whole screen, so a test that sets no window, origin or
// zoom can give corners directly as screen pixels.
class RectEntriesTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    ASSERT_EQ(Open(4), 0);
    Window(0, 0, 719, 399);
  }

  void Rect(const char* entry, int x1, int y1, int x2, int y2) { Call(entry, {W(x1), W(y1), W(x2), W(y2)}); }

  // Both corners are inclusive, so Block(719, 0, 719, 0) is one pixel.
  static PixelSet Block(int x1, int y1, int x2, int y2) {
    PixelSet s;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) s.insert({x, y});
    return s;
  }

  // Paints the whole screen in one pixel value straight into the banks.
  void PaintScreen(int value) {
    // Multiplying by 0x55 repeats a two-bit pixel value in all four pixels of a byte: 2 becomes
    // 0xAA.
    const uint8_t byte = static_cast<uint8_t>(value * 0x55);
    std::fill_n(pc.adapter.Bank(0), sim::AdapterModel::kBankBytes, byte);
    std::fill_n(pc.adapter.Bank(1), sim::AdapterModel::kBankBytes, byte);
  }

  PixelSet WithValue(int value) const {
    PixelSet s;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        if (Pixel(x, y) == value) s.insert({x, y});
    return s;
  }
};

struct RectCase {
  int x1, y1, x2, y2;
  PixelSet filled;
};

TEST_F(RectEntriesTest, FillClampsToTheWindowAndRefusesReversedCorners) {
  // Reversed corners draw nothing; they are not swapped. A partly visible rectangle is cut, so
  // 700..900 becomes 700..719, while 720..800 starts one column past the window and leaves no
  // pixel.
  const RectCase cases[] = {
      {10, 10, 20, 20, Block(10, 10, 20, 20)},
      {20, 10, 10, 20, {}},
      {10, 20, 20, 10, {}},
      {-50, -50, 5, 5, Block(0, 0, 5, 5)},
      {700, 390, 900, 900, Block(700, 390, 719, 399)},
      {719, 0, 800, 0, Block(719, 0, 719, 0)},
      {720, 0, 800, 0, {}},
      {-30, 0, -1, 399, {}},
      {0, 400, 719, 500, {}},
      {-32768, -32768, 32767, 32767, Block(0, 0, 719, 399)},
  };
  for (const RectCase& c : cases) {
    ClearScreen();
    Rect("FillRect", c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Lit(), c.filled) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
}

TEST_F(RectEntriesTest, TheWindowsCornerLandsOnTheOrigin) {
  Window(100, 100, 199, 199);
  Origin(50, 60);
  Rect("FillRect", 100, 100, 100, 100);
  EXPECT_EQ(Lit(), Block(50, 60, 50, 60));
  ClearScreen();
  // The cut comes before the shift: x 90..300 becomes 100..199, then minus 100 plus 50 gives
  // 50..149. Row 150 lands on 150 - 100 + 60 = 110.
  Rect("FillRect", 90, 150, 300, 150);
  EXPECT_EQ(Lit(), Block(50, 110, 149, 110));
}

TEST_F(RectEntriesTest, ZoomTwoHalvesTheOffsetsRoundingDown) {
  Zoom(2);
  Rect("FillRect", 0, 0, 3, 3);
  EXPECT_EQ(Lit(), Block(0, 0, 1, 1));
  ClearScreen();
  // 1 / 2 is 0 and 2 / 2 is 1, so this smaller rectangle covers the same four pixels as 0..3.
  Rect("FillRect", 1, 1, 2, 2);
  EXPECT_EQ(Lit(), Block(0, 0, 1, 1));
  ClearScreen();
  Rect("FillRect", 5, 9, 1000, 6000);  // clamped to the window, then halved
  // 719 / 2 is 359 and 399 / 2 is 199. Halving 1000 before the cut would run on to column 500.
  EXPECT_EQ(Lit(), Block(2, 4, 359, 199));
}

TEST_F(RectEntriesTest, EraseAndInvertIgnoreColourAndRasterOp) {
  // From a background of 2, erased pixels read 0 and inverted ones read 1, so each result can be
  // told from untouched screen.
  PaintScreen(2);
  Call("SetXorMode");
  Call("SetColor", {W(0)});
  Rect("EraseRect", -50, -50, 5, 5);
  EXPECT_EQ(WithValue(0), Block(0, 0, 5, 5));
  Rect("InvertRect", 700, 390, 900, 900);
  EXPECT_EQ(WithValue(1), Block(700, 390, 719, 399));
  // The second inversion turns 1 back into 2, leaving the erased block as the only change.
  Rect("InvertRect", 700, 390, 900, 900);
  EXPECT_TRUE(WithValue(1).empty());
  EXPECT_EQ(WithValue(0), Block(0, 0, 5, 5));
}

TEST_F(RectEntriesTest, FillFollowsTheRasterOp) {
  Call("SetColor", {W(4)});  // pixel value 2
  Rect("FillRect", 10, 10, 30, 12);
  Rect("FillRect", 20, 10, 40, 12);  // Or: the overlap stays 2
  EXPECT_EQ(WithValue(2), Block(10, 10, 40, 12));
  ClearScreen();
  Call("SetXorMode");
  const std::vector<uint8_t> before = Screen();
  Rect("FillRect", 3, 5, 250, 77);
  // Without this check, a FillRect that drew nothing would also pass the comparison below.
  EXPECT_FALSE(Lit().empty());
  Rect("FillRect", 3, 5, 250, 77);
  EXPECT_EQ(Screen(), before);
}

// Settings outside their limits must never write off the screen (TearDown fails the test on
// any violation): inverted windows, origins off the screen, stale and missing tables.
TEST_F(RectEntriesTest, HostileSettingsNeverWriteOffTheScreen) {
  // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
  std::mt19937 rng(404);
  std::uniform_int_distribution<int> any(-32768, 32767), small(-1000, 1500), zooms(0, 6);
  const char* entries[] = {"EraseRect", "FillRect", "InvertRect"};
  for (int i = 0; i < 3000; ++i) {
    // Settings change every 50 calls, and every second set draws its window from the full 16-bit
    // range. Call 1500 falls on such a change, so the second half runs after FreeBuffers.
    if (i % 50 == 0) {
      auto v = [&] { return i % 100 == 0 ? any(rng) : small(rng); };
      Window(v(), v(), v(), v());
      Origin(small(rng), small(rng));
      Zoom(zooms(rng));
      if (i == 1500) Call("FreeBuffers");
    }
    auto v = [&] { return i % 3 ? small(rng) : any(rng); };
    Rect(entries[i % 3], v(), v(), v(), v());
  }
  ASSERT_TRUE(pc.violations.empty()) << Violations();
}

}  // namespace
}  // namespace gm720::testing
