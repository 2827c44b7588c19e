#include "cursor/cursor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/driver_fixture.h"

namespace gm720 {
namespace {

// The arrow's masks, row by row, written out by hand.
// clang-format off
constexpr uint8_t kAndTable[kSpriteRows][2] = {
    {0x0F, 0xFF}, {0x03, 0xFF}, {0x00, 0xFF}, {0x00, 0x3F}, {0x00, 0x0F}, {0x00, 0x03}, {0x00, 0x00}, {0x00, 0x00},
    {0x00, 0x0F}, {0x00, 0x0F}, {0x3C, 0x03}, {0xFC, 0x03}, {0xFF, 0x00}, {0xFF, 0x00}, {0xFF, 0x00}};
constexpr uint8_t kOrTable[kSpriteRows][2] = {
    {0xC0, 0x00}, {0xF0, 0x00}, {0xFC, 0x00}, {0xFF, 0x00}, {0xFF, 0xC0}, {0xFF, 0xF0}, {0xFF, 0xFC}, {0xFF, 0x00},
    {0xF3, 0xC0}, {0xC3, 0xC0}, {0x00, 0xF0}, {0x00, 0xF0}, {0x00, 0x3C}, {0x00, 0x3C}, {0x00, 0x00}};
// clang-format on

// What the arrow's pixel (column c, row r) shows over a pixel of value `under`.
int ArrowOver(int under, int c, int r) {
  const int shift = 6 - 2 * (c % 4);
  const int keep = (kAndTable[r][c / 4] >> shift) & 3;
  const int set = (kOrTable[r][c / 4] >> shift) & 3;
  return (under & keep) | set;
}

TEST(CursorSprite, PictureGivesTheTabledMasks) {
  EXPECT_EQ(std::memcmp(CursorSprite.andMask, kAndTable, sizeof kAndTable), 0);
  EXPECT_EQ(std::memcmp(CursorSprite.orMask, kOrTable, sizeof kOrTable), 0);
}

class CursorTest : public testing::DriverFixture {
 protected:
  void SetUp() override {
    DriverFixture::SetUp();
    ASSERT_EQ(Open(0), 0);
    Call("SetColor", {15});
    Window(0, 0, 719, 399);
  }

  static uint16_t u(int v) { return static_cast<uint16_t>(v); }

  void Window(int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax, int16_t ox = 0, int16_t oy = 0) {
    Call("SetClipWindow", {u(xmin), u(ymin), u(xmax), u(ymax)});
    Call("SetViewportOrigin", {u(ox), u(oy)});
  }

  void Update(int visible, int x, int y) { Call("UpdateCursor", {u(visible), u(x), u(y)}); }
  void Style(int style, int size) { Call("SetCursorStyle", {u(style), u(size)}); }

  // Every byte of the displayed rows set to `pattern` (0x55: all pixels of value 1).
  void Paint(uint8_t pattern) {
    for (int y = 0; y < 400; ++y)
      for (int b = 0; b < 180; ++b) pc.adapter.Bank((y & 2) ? 1 : 0)[RowTable.start[y] + b] = pattern;
  }

  std::vector<uint8_t> Screen() const {
    std::vector<uint8_t> s;
    for (int y = 0; y < 400; ++y)
      for (int b = 0; b < 180; ++b) s.push_back(pc.adapter.Bank((y & 2) ? 1 : 0)[RowTable.start[y] + b]);
    return s;
  }

  // Screen rows holding a pixel other than `value`.
  std::vector<int> RowsChanged(int value) const {
    std::vector<int> rows;
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 720; ++x)
        if (Pixel(x, y) != value) {
          rows.push_back(y);
          break;
        }
    return rows;
  }

  // The whole screen is value 1 but for the arrow's `rows` rows at (x, y).
  void ExpectArrowOverOnes(int x, int y, int rows) {
    int wrong = 0;
    for (int sy = 0; sy < 400; ++sy)
      for (int sx = 0; sx < 720; ++sx) {
        const bool inBox = sx >= x && sx < x + 8 && sy >= y && sy < y + rows;
        const int expected = inBox ? ArrowOver(1, sx - x, sy - y) : 1;
        if (Pixel(sx, sy) != expected && ++wrong <= 5)
          ADD_FAILURE() << "pixel (" << sx << ", " << sy << ") is " << Pixel(sx, sy) << ", not " << expected;
      }
    EXPECT_EQ(wrong, 0);
  }
};

TEST_F(CursorTest, SpriteShowsItsMasksOverTheScreenAndRemovalRestoresIt) {
  // Every shift of the masks, on rows of both banks and both halves.
  for (const int x : {100, 101, 102, 103})
    for (const int y : {48, 49, 50, 51}) {
      SCOPED_TRACE("at " + std::to_string(x) + ", " + std::to_string(y));
      Paint(0x55);
      const std::vector<uint8_t> before = Screen();
      Update(1, x, y);
      EXPECT_EQ(state.cursorShown, 1);
      ExpectArrowOverOnes(x, y, 15);
      Update(0, 50, 50);
      EXPECT_EQ(state.cursorShown, 0);
      EXPECT_TRUE(Screen() == before);
    }
}

TEST_F(CursorTest, SpriteStaysInsideTheScreenEdges) {
  struct Case {
    int x, y, rows;  // rows 0: not shown
  };
  const Case cases[] = {{712, 0, 15}, {713, 0, 0}, {0, 384, 15}, {0, 390, 9},
                        {0, 398, 1},  {0, 399, 0}, {-1, 10, 0},  {10, -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("at " + std::to_string(c.x) + ", " + std::to_string(c.y));
    Paint(0x55);
    const std::vector<uint8_t> before = Screen();
    Update(1, c.x, c.y);
    EXPECT_EQ(state.cursorShown, c.rows != 0);
    if (c.rows != 0) {
      ExpectArrowOverOnes(c.x, c.y, c.rows);
    } else {
      EXPECT_TRUE(Screen() == before);
    }
    Update(0, 0, 0);
    EXPECT_TRUE(Screen() == before);
  }
  // Moving off the edge takes the arrow away.
  Paint(0x55);
  const std::vector<uint8_t> before = Screen();
  Update(1, 712, 0);
  Update(1, 713, 0);
  EXPECT_EQ(state.cursorShown, 0);
  EXPECT_TRUE(Screen() == before);
}

TEST_F(CursorTest, MovingRemovesAtTheOldPlaceAndDrawsAtTheNew) {
  Paint(0x1B);
  Update(1, 301, 201);
  const std::vector<uint8_t> alone = Screen();
  Update(1, 100, 99);
  Update(1, 303, 203);
  Update(1, 301, 201);
  Update(1, 301, 201);
  EXPECT_TRUE(Screen() == alone);
  EXPECT_EQ(state.cursorX, 0);  // written only in crosshair style
  EXPECT_EQ(state.cursorY, 0);
}

TEST_F(CursorTest, RemovalPutsBackTheBytesSavedBeforeLaterDrawing) {
  for (const int x : {100, 101}) {
    SCOPED_TRACE(x);
    Paint(0x00);
    Update(1, x, 50);
    Paint(0xFF);  // the host draws over the whole screen
    Update(0, 0, 0);
    const int coveredColumns = x % 4 == 0 ? 8 : 12;
    for (int y = 45; y < 70; ++y)
      for (int sx = 96; sx < 116; ++sx) {
        const bool covered = sx >= 100 && sx < 100 + coveredColumns && y >= 50 && y < 65;
        ASSERT_EQ(Pixel(sx, y), covered ? 0 : 3) << sx << ", " << y;
      }
  }
}

TEST_F(CursorTest, SpriteUsesZoomAndTestsOnlyTheLeftAndTopOfTheWindow) {
  Paint(0x55);
  Call("SetZoom", {2});
  Window(40, 20, 1439, 799, 10, 5);
  Update(1, 40 + 181, 20 + 101);  // offsets 181, 101 map to 90, 50
  ExpectArrowOverOnes(100, 55, 15);
  Update(1, 39, 100);
  EXPECT_EQ(state.cursorShown, 0);
  Call("SetZoom", {1});
  Window(0, 0, 100, 100);
  Update(1, 200, 300);  // right of and below the window, still on the screen
  ExpectArrowOverOnes(200, 300, 15);
}

TEST_F(CursorTest, SpriteRightOfTheZoomedScreenIsNotShown) {
  // Zoom 4 builds 2,880 entries, zoom 2 then rebuilds only the first 1,440: an offset past
  // them lies right of the screen, and must not pick up zoom 4's column from the table.
  Paint(0x55);
  const std::vector<uint8_t> before = Screen();
  Call("SetZoom", {4});
  Call("SetZoom", {2});
  Window(0, 0, 1439, 799);
  for (const int x : {1440, 2000, 2879, 30000}) {
    Update(1, x, 10);
    EXPECT_EQ(state.cursorShown, 0) << x;
    EXPECT_TRUE(Screen() == before) << x;
  }
  Update(1, 1424, 10);  // the last offset whose 8 columns fit: 1424 / 2 = 712
  ExpectArrowOverOnes(712, 5, 15);
}

TEST_F(CursorTest, CrosshairInvertsTwoBarsWithAHoleAndRestores) {
  Paint(0x55);
  const std::vector<uint8_t> before = Screen();
  Style(1, 10);
  Update(1, 100, 100);
  EXPECT_EQ(state.cursorShown, 1);
  EXPECT_EQ(state.cursorX, 100);
  EXPECT_EQ(state.cursorY, 100);
  int inverted = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 720; ++x) {
      const bool onBar = (x == 100 && y >= 90 && y <= 110) || (y == 100 && x >= 90 && x <= 110);
      const int expected = onBar && !(x == 100 && y == 100) ? 2 : 1;
      inverted += Pixel(x, y) == 2;
      ASSERT_EQ(Pixel(x, y), expected) << x << ", " << y;
    }
  EXPECT_EQ(inverted, 40);
  Update(0, 0, 0);
  EXPECT_EQ(state.cursorShown, 0);
  EXPECT_TRUE(Screen() == before);
}

TEST_F(CursorTest, StyleChangesRemoveTheCursorAndLeaveItHidden) {
  Paint(0x55);
  const std::vector<uint8_t> before = Screen();
  Update(1, 100, 100);
  Style(1, 5);
  EXPECT_EQ(state.cursorShown, 0);
  EXPECT_EQ(state.cursorStyle, 1);
  EXPECT_EQ(state.cursorSize, 5);
  EXPECT_TRUE(Screen() == before);

  Update(1, 200, 200);
  Style(0, 7);  // removes the crosshair with its own size
  EXPECT_TRUE(Screen() == before);

  Style(1, 0);  // an invisible crosshair that still counts as shown
  Update(1, 300, 300);
  EXPECT_EQ(state.cursorShown, 1);
  EXPECT_TRUE(Screen() == before);
}

TEST_F(CursorTest, CrosshairRemovalFollowsTheSettingsInForce) {
  Paint(0x55);
  Style(1, 3);
  Update(1, 100, 100);
  Window(0, 0, 719, 399, 50, 0);
  Update(0, 0, 0);  // inverts the bars at screen (150, 100); the first ones stay
  EXPECT_EQ(Pixel(100, 97), 2);
  EXPECT_EQ(Pixel(150, 97), 2);
  EXPECT_EQ(Pixel(150, 100), 1);
}

TEST_F(CursorTest, BrokenLimitsShowNoSpriteOffTheScreen) {
  Paint(0x55);
  const std::vector<uint8_t> before = Screen();
  Window(0, 0, 719, 399, -5, -3);  // a negative origin
  Update(1, 0, 10);
  EXPECT_EQ(state.cursorShown, 0);
  Update(1, 10, 0);
  EXPECT_EQ(state.cursorShown, 0);
  Window(0, 0, 719, 399, 30000, 30000);
  Update(1, 10, 10);
  EXPECT_EQ(state.cursorShown, 0);
  EXPECT_TRUE(Screen() == before);

  // A table sized for zoom 2 holds 1448 entries, fewer than this offset needs.
  Call("FreeBuffers");
  Allocate(2);
  Call("SetZoom", {2});
  Window(0, 0, 30000, 30000);
  Update(1, 5000, 10);
  EXPECT_EQ(state.cursorShown, 0);
  EXPECT_TRUE(Screen() == before);
  // Zoom 2 left after its table was freed: no table serves it, not even at offset 0.
  Call("FreeBuffers");
  Update(1, 0, 0);
  EXPECT_EQ(state.cursorShown, 0);
  EXPECT_TRUE(Screen() == before);
  Allocate(2);

  // Arms whose ends leave 16 bits, and a negative size: nothing is inverted.
  Call("SetZoom", {1});
  Window(0, 0, 719, 399);
  for (const int size : {32767, -5}) {
    Style(1, size);
    Update(1, 30000, 30000);
    Update(1, 100, 100);
    EXPECT_TRUE(Screen() == before);
    Update(0, 0, 0);
  }
}

}  // namespace
}  // namespace gm720
