// Reading pictures back as pixel values, comparing two screens, and the picture of where
// they differ.
#include "host/picture_check.h"

#include "host/harness_support.h"

namespace gm720::host::testing {
namespace {

// A screen with every pixel 0, stored row by row: pixel (x, y) is at y * 720 + x. The tests set
// single pixels in such screens.
Screen Blank() { return Screen(720 * 400, 0); }

TEST(PictureCheck, PngPgmAndVramReadBackAsTheSameScreen) {
  ScratchDir dir;
  std::vector<uint8_t> video(0x20000);
  // Row 6 has bit 1 set, hence 0x10000; its row group 6 >> 2 = 1 adds 180 bytes and x >> 2 = 1 one
  // more, giving 0xB5. Mask 0x30 is the second pixel of that byte.
  video[0x10000 + 0x00B5] = 0x30;  // (5, 6) = 3
  video[0x8000] = 0x40;            // (0, 1) = 1
  const Screen screen = DecodeScreen(video);
  PictureOptions gray;
  // The PNG holds colours, not values, so reading it back needs the palette it was written with.
  ASSERT_TRUE(ParsePalette("gray", gray.palette));
  ASSERT_EQ(WritePng(dir / "s.png", screen, gray), "");
  ASSERT_EQ(WritePgm(dir / "s.pgm", screen), "");
  ASSERT_EQ(WriteFileBytes(dir / "s.vram", video), "");
  for (const char* file : {"s.png", "s.pgm", "s.vram"}) {
    std::string error;
    const std::optional<ScreenFile> read = ReadScreenFile(dir / file, gray.palette, error);
    ASSERT_TRUE(read) << file << ": " << error;
    EXPECT_EQ(read->screen, screen) << file;
    // Only the dump hands back raw video bytes; for the PNG and the PGM they stay empty.
    EXPECT_EQ(read->video.empty(), std::string(file) != "s.vram") << file;
  }
}

TEST(PictureCheck, FilesThatAreNoScreenSayWhy) {
  ScratchDir dir;
  PictureOptions big;
  big.scale = 2;
  ASSERT_EQ(WritePng(dir / "big.png", Blank(), big), "");
  // 0x55 is 01 four times over, so every pixel is 1, written as 00AA00 in the default palette.
  // Reading with the gray palette then fails at the first pixel.
  ASSERT_EQ(WritePng(dir / "cga.png", DecodeScreen(std::vector<uint8_t>(0x20000, 0x55)), {}), "");
  WriteText(dir / "text.txt", "hello");
  WriteText(dir / "short.pgm", "P5\n720 400\n3\n" + std::string(100, '\0'));
  // The length is right here, so only the value can be refused: 4 is the first one above the
  // maximum of 3.
  WriteText(dir / "values.pgm", "P5\n720 400\n3\n" + std::string(720 * 400, '\x04'));
  struct Case {
    const char* file;
    const char* message;
  };
  Palette gray;
  ASSERT_TRUE(ParsePalette("gray", gray));
  for (const Case& c :
       {Case{"big.png", "big.png is 1440 x 800; a picture to compare is 720 x 400"},
        Case{"cga.png", "colour 00AA00 at (0, 0) is none of the palette's four"},
        Case{"text.txt", "neither a PNG, a PGM nor a dump"}, Case{"short.pgm", "not a 720 x 400 PGM"},
        Case{"values.pgm", "a pixel value above 3"}, Case{"missing.png", "cannot read"}}) {
    std::string error;
    EXPECT_FALSE(ReadScreenFile(dir / c.file, gray, error)) << c.file;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.file << ": " << error;
  }
}

TEST(PictureCheck, CountsDifferingPixelsAndTheirBoundingBox) {
  Screen a = Blank(), b = Blank();
  EXPECT_EQ(CompareScreens(a, b).pixels, 0u);
  EXPECT_EQ(DifferenceText(CompareScreens(a, b)), "no pixels");
  // The box includes both its ends, so a single pixel gives 5 to 5 and a width of 1.
  b[6 * 720 + 5] = 3;
  EXPECT_EQ(DifferenceText(CompareScreens(a, b)), "1 pixel, in x 5 to 5, y 6 to 6 (1 x 1)");
  a[399 * 720 + 719] = 1;  // the far corner: the box reaches the screen's edge
  b[0] = 2;
  const ScreenDifference d = CompareScreens(a, b);
  // The pixel at (5, 6) still differs, which makes three with the two corners.
  EXPECT_EQ(d.pixels, 3u);
  EXPECT_EQ(DifferenceText(d), "3 pixels, in x 0 to 719, y 0 to 399 (720 x 400)");
}

TEST(PictureCheck, DiffPictureMarksEachKindOfDifferenceAndFramesThem) {
  Screen expected = Blank(), actual = Blank();
  expected[100 * 720 + 200] = 2;  // missing from actual
  actual[100 * 720 + 201] = 1;    // drawn only in actual
  expected[101 * 720 + 200] = 1;  // both drew, differently
  actual[101 * 720 + 200] = 3;
  expected[50 * 720 + 50] = 3;  // the same in both: dimmed
  actual[50 * 720 + 50] = 3;
  const RgbPicture p = DiffPicture(expected, actual, {});
  ASSERT_EQ(p.width, 720);
  auto at = [&](int x, int y) { return p.pixels[size_t(y) * 720 + x]; };
  EXPECT_EQ(at(200, 100), 0x00FFFFu);
  EXPECT_EQ(at(201, 100), 0xFF00FFu);
  EXPECT_EQ(at(200, 101), 0xFFFFFFu);
  // 0xAA / 3 = 56 = 0x38 and 0x55 / 3 = 28 = 0x1C.
  EXPECT_EQ(at(50, 50), 0x381C00u);  // the palette's AA5500, at a third
  EXPECT_EQ(at(0, 0), 0u);
  // The frame lies 3 pixels outside the box x 200..201, y 100..101.
  for (const auto& [x, y] : {std::pair{197, 97}, {204, 97}, {197, 104}, {204, 104}, {200, 97}, {197, 101}})
    EXPECT_EQ(at(x, y), 0xFFFF00u) << x << "," << y;
  // Just inside the corner (197, 97) the picture is black again, so the frame is one pixel thick;
  // x 205 is just beyond its right side at 201 + 3 = 204.
  EXPECT_EQ(at(198, 98), 0u);
  EXPECT_EQ(at(205, 97), 0u);

  PictureOptions scaled;
  scaled.scale = 3;
  const RgbPicture big = DiffPicture(expected, actual, scaled);
  EXPECT_EQ(big.width, 2160);
  // At scale 3, pixel (200, 100) covers x 600 to 602 and y 300 to 302; this is the last corner of
  // that square.
  EXPECT_EQ(big.pixels[size_t(302) * 2160 + 602], 0x00FFFFu);
}

}  // namespace
}  // namespace gm720::host::testing
