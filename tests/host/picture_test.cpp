// Pictures of the screen: the interlaced decoding, PGM values, PNG colours and sizes, and
// @png/@pgm writing the screen as it is at their line.
#include "host/picture.h"

#include <cmath>
#include <optional>
#include <random>

#include "host/demo_script.h"
#include "host/harness_support.h"
#include "host/picture_check.h"

namespace gm720::host::testing {
namespace {

// Pixel value v at (x, y), written by the adapter's layout into a bank image.
void Put(std::vector<uint8_t>& video, int x, int y, int v) {
  const size_t at = ((y & 2) ? 0x10000 : 0) + ((y & 1) ? 0x8000 : 0) + size_t(y >> 2) * 180 + (x >> 2);
  video[at] = static_cast<uint8_t>(video[at] | v << (6 - 2 * (x & 3)));
}

TEST(Picture, DecodesTheInterlacedBanks) {
  std::vector<uint8_t> video(0x20000);
  video[0x10000 + 0x00B5] = 0x30;  // (5, 6): bank 0x40, offset 0x00B5, mask 0x30
  video[0x10000 + 0xC64F] = 0x02;  // (719, 399): bank 0x40, offset 0xC64F, mask 0x03
  video[0x8000] = 0x40;            // (0, 1): bank 0x00, second half
  video[0x00B4] = 0x80;            // (0, 4): the next row group
  video[0x4650] = 0xFF;            // past the displayed rows: not on the screen
  const Screen s = DecodeScreen(video);
  ASSERT_EQ(s.size(), 720u * 400u);
  EXPECT_EQ(s[6 * 720 + 5], 3);
  EXPECT_EQ(s[399 * 720 + 719], 2);
  EXPECT_EQ(s[1 * 720 + 0], 1);
  EXPECT_EQ(s[4 * 720 + 0], 2);
  int set = 0;
  for (uint8_t v : s) set += v != 0;
  EXPECT_EQ(set, 4);
}

TEST(Picture, PgmHoldsPixelValues) {
  ScratchDir dir;
  std::vector<uint8_t> video(0x20000);
  Put(video, 3, 2, 1);
  Put(video, 719, 0, 3);
  ASSERT_EQ(WritePgm(dir / "s.pgm", DecodeScreen(video)), "");
  const std::vector<uint8_t> pgm = ReadBytes(dir / "s.pgm");
  const std::string header = "P5\n720 400\n3\n";
  ASSERT_EQ(pgm.size(), header.size() + 720 * 400);
  EXPECT_EQ(std::string(pgm.begin(), pgm.begin() + header.size()), header);
  const uint8_t* pixels = pgm.data() + header.size();
  EXPECT_EQ(pixels[2 * 720 + 3], 1);
  EXPECT_EQ(pixels[719], 3);
  EXPECT_EQ(pixels[0], 0);
}

TEST(Picture, PngScalesStretchesAndColours) {
  ScratchDir dir;
  std::vector<uint8_t> video(0x20000);
  Put(video, 1, 0, 1);
  Put(video, 2, 0, 2);
  Put(video, 3, 0, 3);
  Put(video, 0, 399, 3);
  const Screen screen = DecodeScreen(video);

  ASSERT_EQ(WritePng(dir / "plain.png", screen, {}), "");
  Rgb png = ReadPng(dir / "plain.png");
  EXPECT_EQ(png.width, 720);
  EXPECT_EQ(png.height, 400);
  EXPECT_EQ(png.At(0, 0), 0x000000u);
  EXPECT_EQ(png.At(1, 0), 0x00AA00u);
  EXPECT_EQ(png.At(2, 0), 0xAA0000u);
  EXPECT_EQ(png.At(3, 0), 0xAA5500u);

  PictureOptions big;
  big.scale = 2;
  big.aspect = true;
  ASSERT_TRUE(ParsePalette("gray", big.palette));
  ASSERT_EQ(WritePng(dir / "big.png", screen, big), "");
  png = ReadPng(dir / "big.png");
  EXPECT_EQ(png.width, 1440);
  EXPECT_EQ(png.height, 1080);
  EXPECT_EQ(png.At(2, 1), 0x555555u);  // pixel (1, 0) covers 2 x 2 whole PNG pixels
  EXPECT_EQ(png.At(3, 1), 0x555555u);
  EXPECT_EQ(png.At(7, 0), 0xFFFFFFu);
  EXPECT_EQ(png.At(1, 1079), 0xFFFFFFu);  // the last row reaches the bottom
  EXPECT_EQ(png.At(2, 1079), 0x000000u);
}

double Linear(uint32_t channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Stretched to 4:3, 400 rows become 540: a one-pixel line must come out with the same
// weight (the light of 1.35 rows) wherever it lies, not one row here and two rows there.
TEST(Picture, AspectStretchKeepsEveryOnePixelLineOneWeight) {
  ScratchDir dir;
  PictureOptions aspect;
  aspect.aspect = true;
  ASSERT_TRUE(ParsePalette("gray", aspect.palette));
  for (int y = 100; y < 120; ++y) {  // 20 screen rows make 27 PNG rows: one whole period
    std::vector<uint8_t> video(0x20000);
    for (int x = 0; x < 720; ++x) Put(video, x, y, 3);
    ASSERT_EQ(WritePng(dir / "line.png", DecodeScreen(video), aspect), "");
    const Rgb png = ReadPng(dir / "line.png");
    ASSERT_EQ(png.height, 540);
    double light = 0;
    int rows = 0;
    for (int r = 0; r < png.height; ++r) {
      const uint32_t c = png.At(360, r);
      EXPECT_EQ(c, png.At(10, r)) << r;
      EXPECT_EQ(c >> 16, c & 0xFF) << r;  // gray stays gray
      light += Linear(c & 0xFF);
      rows += c != 0;
    }
    EXPECT_NEAR(light, 1.35, 0.01) << "line at row " << y;
    EXPECT_LE(rows, 3) << "line at row " << y;  // softened, not smeared
  }
}

// The PNG bytes decoded back to RGB, as a viewer sees them.
Rgb Decoded(const std::vector<uint8_t>& png) {
  ScratchDir dir;
  const std::string path = dir / "p.png";
  EXPECT_EQ(WriteFileBytes(path, png), "");
  return ReadPng(path);
}

void ExpectShows(const std::vector<uint8_t>& png, const RgbPicture& expected, const std::string& what) {
  const Rgb got = Decoded(png);
  ASSERT_EQ(got.width, expected.width) << what;
  ASSERT_EQ(got.height, expected.height) << what;
  size_t wrong = 0, first = 0;
  for (size_t i = expected.pixels.size(); i-- > 0;)
    if (got.At(int(i % got.width), int(i / got.width)) != expected.pixels[i]) ++wrong, first = i;
  EXPECT_EQ(wrong, 0u) << what << ": first at x " << first % got.width << ", y " << first / got.width;
}

// The colour type and bits a pixel from the PNG's header.
std::pair<int, int> PngFormat(const std::vector<uint8_t>& png) {
  return png.size() > 25 ? std::pair<int, int>{png[25], png[24]} : std::pair<int, int>{-1, -1};
}
constexpr int kPaletteType = 3, kRgbType = 2;

// However a picture is packed into the file, it must decode to exactly the RGB that
// RenderScreen gives for the screen: every pixel value at every position in a byte, each
// scale, palettes with a colour twice, the 4:3 stretch with its mixed colours.
TEST(Picture, PngDecodesToTheRenderedColours) {
  Screen noise(kScreenWidth * kScreenHeight);
  std::mt19937 random(7);
  for (uint8_t& v : noise) v = static_cast<uint8_t>(random() & 3);
  HostedBackend pc;
  RunScript(ParseScript(DemoScript(), "demo.calls"), pc);
  const Screen demo = DecodeScreen(pc.VideoMemory());

  struct Case {
    const char* palette;
    int scale;
    bool aspect;
  };
  const Case cases[] = {{"cga0", 1, false},  {"gray", 2, false},  {"112233,445566,112233,FFFFFF", 3, false},
                        {"cga1", 16, false}, {"cga0", 1, true},   {"gray", 2, true}};
  for (const Case& c : cases)
    for (const Screen* screen : {static_cast<const Screen*>(&noise), &demo}) {
      PictureOptions options;
      ASSERT_TRUE(ParsePalette(c.palette, options.palette));
      options.scale = c.scale;
      options.aspect = c.aspect;
      const std::string what = std::string(screen == &noise ? "noise" : "demo") + ", " + c.palette + ", scale " +
                               std::to_string(c.scale) + (c.aspect ? ", 4:3" : "");
      const std::vector<uint8_t> png = EncodePng(*screen, options);
      ExpectShows(png, RenderScreen(*screen, options), what);
      if (!c.aspect) {
        EXPECT_EQ(PngFormat(png), std::make_pair(kPaletteType, 2)) << what;
      }
    }

  // The diff picture: a handful of colours, through a palette.
  Screen changed = demo;
  for (int x = 100; x < 140; ++x) changed[200 * kScreenWidth + x] ^= 1;
  const RgbPicture diff = DiffPicture(demo, changed, {});
  const std::vector<uint8_t> png = EncodeRgbPng(diff);
  ExpectShows(png, diff, "diff picture");
  EXPECT_EQ(PngFormat(png).first, kPaletteType);

  // More colours than a palette holds: RGB.
  RgbPicture many;
  many.width = 300;
  many.height = 2;
  for (uint32_t k = 0; k < 600; ++k) many.pixels.push_back(k * 257);
  const std::vector<uint8_t> rgb = EncodeRgbPng(many);
  ExpectShows(rgb, many, "300 colours");
  EXPECT_EQ(PngFormat(rgb).first, kRgbType);
}

TEST(Picture, PalettesByNameOrFourHexColours) {
  Palette p{};
  EXPECT_TRUE(ParsePalette("112233,#445566,778899,aabbcc", p));
  EXPECT_EQ(p.rgb, (std::array<uint32_t, 4>{0x112233, 0x445566, 0x778899, 0xAABBCC}));
  EXPECT_TRUE(ParsePalette("cga0", p));
  EXPECT_EQ(p.rgb, kDefaultPalette.rgb);
  for (const char* bad : {"", "red", "000000,00AA00,AA0000", "000000,00AA00,AA0000,AA5500,FFFFFF",
                          "00000G,00AA00,AA0000,AA5500", "0000000,00AA00,AA0000,AA5500"})
    EXPECT_FALSE(ParsePalette(bad, p)) << bad;
}

TEST(Picture, DirectivesWriteTheScreenAsItIsAtTheirLine) {
  ScratchDir dir;
  struct InDir {
    std::filesystem::path before = std::filesystem::current_path();
    explicit InDir(const std::filesystem::path& p) { std::filesystem::current_path(p); }
    ~InDir() { std::filesystem::current_path(before); }
  };
  std::optional<InDir> cwd(std::in_place, dir.path());  // a relative file is taken from here
  const Ran r = RunText(
      "OpenGraphics out 4 out\n"
      "NullEntry 1 0x00B5 0x30\n"  // (5, 6) = 3
      "@pgm early.pgm\n"
      "@png early.png\n"
      "NullEntry 0 0 0xC0\n"  // (0, 0) = 3
      "@pgm " +
          (dir / "late.pgm") + "\n",
      &TestDriver);
  cwd.reset();

  const std::vector<uint8_t> early = ReadBytes(dir / "early.pgm");
  const std::vector<uint8_t> late = ReadBytes(dir / "late.pgm");
  ASSERT_EQ(early.size(), 13 + 720u * 400u);
  ASSERT_EQ(late.size(), early.size());
  EXPECT_EQ(early[13 + 6 * 720 + 5], 3);
  EXPECT_EQ(early[13 + 0], 0);
  EXPECT_EQ(late[13 + 0], 3);
  EXPECT_EQ(ReadPng(dir / "early.png").At(5, 6), 0xAA5500u);
  EXPECT_TRUE(r.report["violations"].empty());
}

}  // namespace
}  // namespace gm720::host::testing
