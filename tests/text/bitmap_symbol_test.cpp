/*
 * Checks how a one-bit image is turned and how it reaches the screen. Turning is tested by calling
 * TransformBitmap directly and reading the result out of the scratch buffer; drawing goes through
 * the DrawBitmap entry and is read back from the adapter's banks. Both sides become text pictures,
 * one string per row, so a failure prints as an image. The fixture boots the driver, opens
 * graphics, and sets a colour and a full-screen window first, and the tests then change zoom,
 * window or buffers as they need.
 */
#include "text/bitmap_symbol.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/driver_fixture.h"

namespace gm720 {
namespace {

using Picture = std::vector<std::string>;

// The 5 x 7 source: top row and left column set. The padding bits of each row's byte are
// set too, so that reading past srcMaxX would show in every result.
const std::vector<uint8_t> kCorner5x7 = {0xFF, 0x87, 0x87, 0x87, 0x87, 0x87, 0x87};

// One-bit picture of `rows` rows of `stride` bytes: X set, dot clear.
Picture Bits(const uint8_t* bytes, int stride, int rows, int pixels) {
  Picture p;
  for (int r = 0; r < rows; ++r) {
    std::string line;
    // The high bit is the leftmost pixel: c = 0 tests 0x80 of the first byte and c = 8 tests 0x80
    // of the second, so 0x87 reads as X....XXX.
    for (int c = 0; c < pixels; ++c) line += (bytes[r * stride + c / 8] & (0x80 >> (c % 8))) ? 'X' : '.';
    p.push_back(line);
  }
  return p;
}

// Adds image and picture helpers to the booted driver. Draw goes through the dispatcher like a
// host call, while Transform calls the function itself, because its returned pointer is what those
// tests examine.
class BitmapSymbolTest : public testing::DriverFixture {
 protected:
  void SetUp() override {
    DriverFixture::SetUp();
    ASSERT_EQ(Open(0), 0);  // a ZoomTable for any zoom
    Call("SetColor", {15});
    Window(0, 0, 719, 399);
  }

  // Sets the clip window in world units and then the screen point its top-left corner maps to. At
  // zoom 1 a world x lands on column x - xmin + ox.
  void Window(int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax, int16_t ox = 0, int16_t oy = 0) {
    Call("SetClipWindow", {u(xmin), u(ymin), u(xmax), u(ymax)});
    Call("SetViewportOrigin", {u(ox), u(oy)});
  }

  // The dispatcher takes 16-bit words, so a negative coordinate is passed as its two's complement:
  // -20 becomes 0xFFEC.
  static uint16_t u(int v) { return static_cast<uint16_t>(v); }

  // Clears all 64 KB of both banks through the adapter, not through the driver, so position, zoom,
  // window and write mode stay as the test set them.
  void ClearScreen() {
    for (int b = 0; b < 2; ++b)
      for (uint32_t i = 0; i < 0x10000; ++i) pc.adapter.Bank(b)[i] = 0;
  }

  // Copies an image into the host block, by default at 0x800, past the load record and the first
  // out cells. The block is 0x1000 bytes long, which leaves 2048 for the image. A second call with
  // the same offset overwrites the first image.
  FarPtr Put(const std::vector<uint8_t>& bytes, uint16_t offset = 0x800) {
    const FarPtr p{offset, hostSegment};
    for (size_t i = 0; i < bytes.size(); ++i) pc.Poke(Linear(p) + i, bytes[i]);
    return p;
  }

  // height and widthBytes describe the image as drawn, after turning; srcMaxX and srcMaxY are the
  // last column and row of the source, so 5 x 7 is passed as 4 and 6. dx and dy are added to the
  // current position.
  void Draw(FarPtr bits, int height, int widthBytes, int dx, int dy, int srcMaxX = 0, int srcMaxY = 0,
            int orientation = 0) {
    Call("DrawBitmap", {bits.segment, bits.offset, u(height), u(widthBytes), u(dx), u(dy), u(srcMaxX),
                        u(srcMaxY), u(orientation)});
  }

  void At(int16_t x, int16_t y) { Call("MoveTo", {u(x), u(y)}); }

  Picture Screen(int x, int y, int w, int h) const {
    Picture p;
    for (int r = 0; r < h; ++r) {
      std::string line;
      for (int c = 0; c < w; ++c) {
        const int v = Pixel(x + c, y + r);
        // Pixels hold two bits. Values 1 and 2 print as digits, so a pixel of the wrong colour
        // differs from both X and dot.
        line += v == 0 ? '.' : v == 3 ? 'X' : static_cast<char>('0' + v);
      }
      p.push_back(line);
    }
    return p;
  }

  // Counts over the whole 720 x 400 screen. Beside a picture of one area, this shows that nothing
  // was drawn outside it.
  int PixelsSet() const {
    int n = 0;
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 720; ++x) n += Pixel(x, y) != 0;
    return n;
  }

  uint32_t Scratch(uint16_t offset = 0) const { return Linear(FarPtr{offset, info.scratchBuffer.segment}); }
  void FillScratch(uint8_t v) {
    for (uint32_t i = 0; i < 0x4000; ++i) pc.Poke(Scratch() + i, v);
  }
  // True if the first 16 KB of the scratch segment still hold the fill value, which shows that no
  // image was turned there.
  bool ScratchIs(uint8_t v) const {
    for (uint32_t i = 0; i < 0x4000; ++i)
      if (pc.Peek(Scratch() + i) != v) return false;
    return true;
  }

  // The empty list means that the driver may write no host memory during the call: the result has
  // to go to its own scratch buffer.
  FarPtr Transform(FarPtr bits, uint16_t srcMaxX, uint16_t srcMaxY, uint8_t orientation) {
    pc.BeginDriverCall({});
    const FarPtr r = TransformBitmap(bits, srcMaxX, srcMaxY, orientation);
    pc.EndDriverCall();
    return r;
  }

  // Copies the rows out of simulated memory so that Bits can read them as plain bytes; stride is
  // the byte width of a result row.
  Picture Result(FarPtr at, int stride, int rows, int pixels) const {
    std::vector<uint8_t> bytes(stride * rows);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = pc.Peek(Linear(at) + i);
    return Bits(bytes.data(), stride, rows, pixels);
  }
};

struct OrientationCase {
  int code;
  bool upperHalf;
  Picture picture;  // whole result bytes, padding included
};

// The corner shape tells all orientations apart. Odd codes swap the sides, giving 5 rows of 7
// pixels, and even codes keep 7 rows of 5; within each group the corner lands in a different
// place. The combination not listed, unswapped with the corner at top left, is the source itself.
TEST_F(BitmapSymbolTest, TransformTurnsTheCornerExampleInEveryOrientation) {
  const std::vector<OrientationCase> cases = {
      {1, false, {"X.......", "X.......", "X.......", "X.......", "XXXXXXX."}},
      {2, false, {"....X...", "....X...", "....X...", "....X...", "....X...", "....X...", "XXXXX..."}},
      {3, false, {"XXXXXXX.", "......X.", "......X.", "......X.", "......X."}},
      {4, false, {"XXXXX...", "....X...", "....X...", "....X...", "....X...", "....X...", "....X..."}},
      {5, false, {"XXXXXXX.", "X.......", "X.......", "X.......", "X......."}},
      {6, true, {"X.......", "X.......", "X.......", "X.......", "X.......", "X.......", "XXXXX..."}},
      {7, false, {"......X.", "......X.", "......X.", "......X.", "XXXXXXX."}},
  };
  const FarPtr src = Put(kCorner5x7);
  for (const OrientationCase& c : cases) {
    SCOPED_TRACE("orientation " + std::to_string(c.code));
    FillScratch(0xEE);  // the clear must cover every result byte
    const FarPtr at = Transform(src, 4, 6, static_cast<uint8_t>(c.code));
    EXPECT_EQ(at, (c.upperHalf ? info.scratchUpperHalf : info.scratchBuffer));
    // Code 6 is the reversed copy itself, with the padding beyond srcMaxX cleared.
    EXPECT_EQ(Result(at, 1, static_cast<int>(c.picture.size()), 8), c.picture);
  }
}

TEST_F(BitmapSymbolTest, TransformKeepsRowsWiderThanOneByte) {
  // 12 x 2: row 0 has pixels 0 and 11, row 1 pixel 5.
  const FarPtr src = Put({0x80, 0x10, 0x04, 0x00});
  // Code 4 mirrors left to right, x to 11 - x: pixels 0 and 11 trade places and pixel 5 moves to
  // 6. Rows stay 12 pixels wide and need 2 bytes.
  EXPECT_EQ(Result(Transform(src, 11, 1, 4), 2, 2, 12), (Picture{"X..........X", "......X....."}));
  // Code 3 makes source column x into row x and source row y into column 1 - y. Pixel 5 of row 1
  // thus becomes row 5, column 0, and the 2-pixel rows shrink to one byte.
  EXPECT_EQ(Result(Transform(src, 11, 1, 3), 1, 12, 2),
            (Picture{".X", "..", "..", "..", "..", "X.", "..", "..", "..", "..", "..", ".X"}));
}

TEST_F(BitmapSymbolTest, TransformRefusesWhatDoesNotFitAHalf) {
  struct Case {
    uint16_t srcMaxX, srcMaxY;
    uint8_t orientation;
    bool done;
  };
  // (srcMaxX + 9) * (srcMaxY + 9) may reach 65527 = 77 * 851.
  const Case cases[] = {{68, 842, 5, true},       {842, 68, 1, true}, {68, 843, 5, false},
                        {65535, 65535, 1, false}, {4, 6, 0, false},   {4, 6, 8, false}};
  const FarPtr src = Put(kCorner5x7);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.srcMaxX) + " x " + std::to_string(c.srcMaxY));
    FillScratch(0xEE);
    const FarPtr at = Transform(src, c.srcMaxX, c.srcMaxY, c.orientation);
    // A zero segment is the refusal. It must come before the scratch buffer is touched, hence the
    // check of the fill below.
    EXPECT_EQ(at.segment != 0, c.done);
    if (!c.done) {
      EXPECT_TRUE(ScratchIs(0xEE));
    }
  }
  Call("FreeBuffers");
  EXPECT_EQ(Transform(src, 4, 6, 1), (FarPtr{0, 0}));
}

TEST_F(BitmapSymbolTest, OrientationZeroDrawsTheHostImageAndLeavesTheScratchBuffer) {
  FillScratch(0xEE);
  At(100, 50);
  // The image is 16 x 3 although srcMaxX and srcMaxY say 5 x 7: at orientation 0 those two do not
  // limit the drawing. The picture below takes one extra pixel on each side to show clean edges.
  Draw(Put({0xA5, 0x0F, 0xFF, 0x00, 0x81, 0x81}), 3, 2, 3, 4, 4, 6, 0);
  EXPECT_EQ(state.posX, 103);
  EXPECT_EQ(state.posY, 54);
  EXPECT_EQ(Screen(102, 53, 18, 5), (Picture{"..................", ".X.X..X.X....XXXX.", ".XXXXXXXX.........",
                                             ".X......XX......X.", ".................."}));
  EXPECT_EQ(PixelsSet(), 4 + 4 + 8 + 4);
  EXPECT_TRUE(ScratchIs(0xEE));
}

TEST_F(BitmapSymbolTest, RotatedImageIsDrawnFromTheScratchBuffer) {
  At(200, 100);
  // Height 5 and width 1 byte are the size after the turn, while 4 and 6 still describe the 5 x 7
  // source. The corner has 5 + 7 - 1 = 11 pixels.
  Draw(Put(kCorner5x7), 5, 1, 0, 0, 4, 6, 1);
  EXPECT_EQ(Screen(200, 100, 8, 5), (Picture{"X.......", "X.......", "X.......", "X.......", "XXXXXXX."}));
  EXPECT_EQ(PixelsSet(), 11);

  // Upside down: the source's padding bits are not part of the image and stay undrawn.
  ClearScreen();
  Draw(Put(kCorner5x7), 7, 1, 0, 0, 4, 6, 6);
  EXPECT_EQ(Screen(200, 100, 8, 7),
            (Picture{"X.......", "X.......", "X.......", "X.......", "X.......", "X.......", "XXXXX..."}));
  EXPECT_EQ(PixelsSet(), 11);
}

// A 3-byte image of 12 rows with a different pattern in every byte, so that a row or byte
// landing in the wrong place shows.
std::vector<uint8_t> Patterned() {
  std::vector<uint8_t> b;
  // Byte 0 is 0x11 and byte 1 is 0x22 ^ 0x07 = 0x25; the second term keeps the pattern from simply
  // repeating after 15 bytes.
  for (int i = 0; i < 36; ++i) b.push_back(static_cast<uint8_t>(0x11 * (i % 15 + 1) ^ (i * 7)));
  return b;
}

struct ClipCase {
  const char* name;
  int zoom;
  int16_t x, y;  // image's top-left in world units (after the move)
  int widthBytes, height;
  int firstByte, bytes;  // image bytes expected on the screen
  int firstRow, rows;    // image rows expected on the screen
  int sx, sy;            // where the first of them lands
};

// A byte or row that starts before the window or ends after it is dropped whole. At zoom 1, two
// bytes at x = 97 lose the first, and the second starts at 105 and lands on column 105 - 100 + 10
// = 15. Image pixels keep their screen size, so at zoom 2 each spans two world units: rows from
// 546 fit at 546, 548 and 550 below ymax 551, which leaves 3.
TEST_F(BitmapSymbolTest, ClipsInWholeRowsAndWholeBytes) {
  // Window (100, 50, 400, 300) at origin (10, 20); at zoom 2 the window is twice as large.
  const ClipCase cases[] = {
      {"inside", 1, 200, 100, 3, 12, 0, 3, 0, 12, 110, 70},
      {"one byte 3 pixels left of xmin", 1, 97, 100, 1, 12, 0, 0, 0, 0, 0, 0},
      {"two bytes 3 pixels left of xmin", 1, 97, 100, 2, 12, 1, 1, 0, 12, 15, 70},
      {"2 rows above ymin", 1, 200, 48, 3, 12, 0, 3, 2, 10, 110, 20},
      {"3 pixels right of xmax", 1, 380, 100, 3, 12, 0, 2, 0, 12, 290, 70},
      {"2 rows below ymax", 1, 200, 291, 3, 12, 0, 3, 0, 10, 110, 261},
      {"left and top", 1, 99, 49, 3, 12, 1, 2, 1, 11, 17, 20},
      {"right of the window", 1, 401, 100, 3, 12, 0, 0, 0, 0, 0, 0},
      {"above the window", 1, 200, 38, 3, 12, 0, 0, 0, 0, 0, 0},
      {"zoom 2, 10 rows at ymax - 5", 2, 200, 546, 3, 10, 0, 3, 0, 3, 60, 268},
      {"zoom 2, 3 pixels left of xmin", 2, 97, 100, 3, 12, 1, 2, 0, 12, 17, 45},
      {"zoom 2, 3 rows above ymin", 2, 200, 47, 3, 12, 0, 3, 2, 10, 60, 21},
  };
  const std::vector<uint8_t> image = Patterned();
  const FarPtr bits = Put(image);
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClearScreen();
    Call("SetZoom", {u(c.zoom)});
    if (c.zoom == 1) Window(100, 50, 400, 300, 10, 20);
    else Window(100, 50, 100 + 2 * 301 - 1, 50 + 2 * 251 - 1, 10, 20);
    // Starting from (0, 0) makes dx and dy equal to the case's world coordinates.
    At(0, 0);
    Draw(bits, c.height, c.widthBytes, c.x, c.y);
    // The position moves to the image's corner even when clipping leaves nothing to draw.
    EXPECT_EQ(state.posX, c.x);
    EXPECT_EQ(state.posY, c.y);
    // Collects the image bytes that should survive, row by row. Their set bits must equal the
    // count for the whole screen, so a stray byte fails even outside the compared picture.
    std::vector<uint8_t> part;
    for (int r = c.firstRow; r < c.firstRow + c.rows; ++r)
      for (int b = c.firstByte; b < c.firstByte + c.bytes; ++b) part.push_back(image[r * c.widthBytes + b]);
    int expectedSet = 0;
    for (uint8_t b : part) expectedSet += __builtin_popcount(b);
    EXPECT_EQ(PixelsSet(), expectedSet);
    if (c.rows > 0 && c.bytes > 0) {
      EXPECT_EQ(Screen(c.sx, c.sy, 8 * c.bytes, c.rows), Bits(part.data(), c.bytes, c.rows, 8 * c.bytes));
    }
  }
}

TEST_F(BitmapSymbolTest, XorTwiceRestoresTheScreen) {
  for (int y = 90; y < 140; ++y)  // a mixed background of all four values
    for (int b = 22; b < 35; ++b) pc.adapter.Bank((y & 2) ? 1 : 0)[RowTable.start[y] + b] = 0x1B;
  const Picture before = Screen(80, 80, 80, 80);
  Call("SetXorMode");
  At(100, 100);
  const FarPtr bits = Put(Patterned());
  // The source is 12 x 18, 2 bytes by 18 rows, which uses all 36 pattern bytes; code 7 turns it
  // into 12 rows of 18 pixels, or 3 bytes. With dx and dy 0 both draws hit the same place.
  Draw(bits, 12, 3, 0, 0, 11, 17, 7);
  // Without this check a draw that did nothing would pass the test.
  EXPECT_NE(Screen(80, 80, 80, 80), before);
  Draw(bits, 12, 3, 0, 0, 11, 17, 7);
  EXPECT_EQ(Screen(80, 80, 80, 80), before);
}

TEST_F(BitmapSymbolTest, BrokenLimitsStayOnTheScreenAndInTheBuffers) {
  struct Case {
    const char* name;
    int zoom;
    int16_t xmin, ymin, xmax, ymax, ox, oy;
    int16_t x, y;
    int height, widthBytes, srcMaxX, srcMaxY, orientation;
    int expectedSet;  // of an all-ones image
  };
  const Case cases[] = {
      {"widthBytes 0", 1, 0, 0, 719, 399, 0, 0, 10, 10, 4, 0, 0, 0, 0, 0},
      {"widthBytes 256", 1, 0, 0, 719, 399, 0, 0, 10, 10, 1, 256, 0, 0, 0, 0},
      {"orientation 8", 1, 0, 0, 719, 399, 0, 0, 10, 10, 5, 1, 4, 6, 8, 0},
      {"larger than a half", 1, 0, 0, 719, 399, 0, 0, 10, 10, 20, 100, 200, 799, 1, 0},
      {"rows read past the half", 1, 0, 0, 719, 399, 0, 0, 10, 10, 300, 100, 4, 6, 1, 0},
      {"height x zoom past 16 bits", 2, 0, 0, 1439, 799, 0, 0, 10, 10, 40000, 1, 0, 0, 0, 0},
      {"width x zoom past 16 bits", 40, 0, 0, 28799, 15999, 0, 0, 10, 10, 1, 255, 0, 0, 0, 0},
      {"negative origin", 1, 0, 0, 719, 399, -20, -10, 0, 0, 30, 4, 0, 0, 0, 8 * 20},
      {"window larger than the screen", 1, 0, 0, 2000, 2000, 0, 0, 712, 395, 10, 2, 0, 0, 0, 8 * 5},
  };
  // Every image bit is set, so the expected count is the visible area. With origin (-20, -10), the
  // four bytes start at columns -20, -12, -4 and 4; only the last is wholly on the screen, and 20
  // of the 30 rows remain, giving 8 * 20.
  const FarPtr bits = Put(std::vector<uint8_t>(1024, 0xFF));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearScreen();
    FillScratch(0xEE);
    Call("SetZoom", {u(c.zoom)});
    Window(c.xmin, c.ymin, c.xmax, c.ymax, c.ox, c.oy);
    At(c.x, c.y);
    Draw(bits, c.height, c.widthBytes, 0, 0, c.srcMaxX, c.srcMaxY, c.orientation);
    EXPECT_EQ(PixelsSet(), c.expectedSet);
    // A draw that shows nothing must also not have turned the image first.
    if (c.expectedSet == 0) {
      EXPECT_TRUE(ScratchIs(0xEE));
    }
  }
  // A table sized for zoom 2 holds 1448 entries; this window needs far more.
  ClearScreen();
  // The old buffers are released first, so that the next allocation is sized for zoom 2.
  Call("FreeBuffers");
  Allocate(2);
  Call("SetZoom", {2});
  Window(0, 0, 30000, 30000);
  At(20000, 20000);
  Draw(bits, 10, 2, 0, 0);
  EXPECT_EQ(PixelsSet(), 0);

  Call("SetZoom", {1});
  Window(0, 0, 719, 399);
  Call("FreeBuffers");
  At(10, 10);
  Draw(bits, 5, 1, 0, 0, 4, 6, 1);  // no ScratchBuffer to turn it in
  EXPECT_EQ(PixelsSet(), 0);
  Draw(bits, 2, 1, 0, 0);  // the host's own image needs none
  EXPECT_EQ(PixelsSet(), 16);
}

}  // namespace
}  // namespace gm720
