/*
 * Reads a picture file back into pixel values and measures how two screens differ. ReadScreenFile
 * chooses a reader by the file's content, and each way ends in 720 x 400 values of 0 to 3 or in an
 * empty result with the error set. CompareScreens reduces two screens to a count and a bounding
 * box, which DifferenceText puts into words and DiffPicture draws a frame around. The comparing
 * functions don't check lengths, so both screens must be full size.
 */
#include "host/picture_check.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "host/message_text.h"

namespace gm720::host {

namespace {

constexpr size_t kVideoBytes = 0x20000;

// Undoes the palette: each colour must equal one of the four exactly, so a picture written with
// another palette, or with softened edges, is refused at its first foreign colour.
std::optional<Screen> PngScreen(const std::string& path, const std::vector<uint8_t>& bytes,
                                const Palette& palette, std::string& error) {
  png_image image;
  // libpng's simplified interface wants the structure zeroed and its version set before the first
  // call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    error = path + ": not a readable PNG: " + image.message;
    return std::nullopt;
  }
  // Set after the header is read, which fills in the file's own format, and before the size is
  // taken, which depends on it. libpng then converts whatever the file holds to three bytes a
  // pixel.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  const bool read = png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr);
  if (!read) {
    error = path + ": not a readable PNG: " + image.message;
    return std::nullopt;
  }
  // By now the finished read has released libpng's data. A return between the two read calls would
  // have to free the image itself.
  if (image.width != kScreenWidth || image.height != kScreenHeight) {
    error = path + " is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
            "; a picture to compare is 720 x 400, as --png writes it without --scale and --aspect";
    return std::nullopt;
  }
  Screen screen(size_t{kScreenWidth} * kScreenHeight);
  for (size_t i = 0; i < screen.size(); ++i) {
    const uint32_t color = uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
    // The first match wins, so when a palette holds the same colour twice, its pixels read back as
    // the lower value.
    const auto found = std::find(palette.rgb.begin(), palette.rgb.end(), color);
    if (found == palette.rgb.end()) {
      char text[96];
      std::snprintf(text, sizeof text, ": colour %06X at (%zu, %zu) is none of the palette's four",
                    static_cast<unsigned>(color), i % kScreenWidth, i / kScreenWidth);
      error = path + text + "; give the --palette it was written with";
      return std::nullopt;
    }
    screen[i] = static_cast<uint8_t>(found - palette.rgb.begin());
  }
  return screen;
}

// "P5", width, height and maximum as whitespace-separated numbers, one whitespace byte,
// then a byte per pixel.
std::optional<Screen> PgmScreen(const std::string& path, const std::vector<uint8_t>& bytes,
                                std::string& error) {
  // The caller has already matched the two bytes "P5".
  size_t at = 2;
  // Skips whitespace and comments from "#" to the end of the line, then reads digits. Gives -1
  // when no digit follows, which fails the size test below.
  auto number = [&]() -> long {
    while (at < bytes.size() && (std::isspace(bytes[at]) || bytes[at] == '#')) {
      if (bytes[at] == '#')
        while (at < bytes.size() && bytes[at] != '\n') ++at;
      else ++at;
    }
    long n = -1;
    // Stopping once n reaches 100000 keeps a long run of digits from overflowing; n stays below a
    // million.
    while (at < bytes.size() && std::isdigit(bytes[at]) && n < 100000)
      n = (n < 0 ? 0 : n * 10) + (bytes[at++] - '0');
    return n;
  };
  // The declarators are evaluated from left to right, so the numbers are taken in the file's
  // order.
  const long width = number(), height = number(), maximum = number();
  // `at` stands on the whitespace byte after the maximum, hence the 1 taken off; testing it
  // against the size first keeps the subtraction from wrapping. With the 13-byte header EncodePgm
  // writes, `at` is 12 and 288013 - 12 - 1 = 288000 pixels remain.
  if (width != kScreenWidth || height != kScreenHeight || maximum != 3 || at >= bytes.size() ||
      bytes.size() - at - 1 != size_t{kScreenWidth} * kScreenHeight) {
    error = path + ": not a 720 x 400 PGM of pixel values 0 to 3, as --pgm writes it";
    return std::nullopt;
  }
  Screen screen(bytes.begin() + static_cast<long>(at) + 1, bytes.end());
  // The values later index a palette of four colours, so a larger one must not get through.
  for (uint8_t v : screen)
    if (v > 3) {
      error = path + ": a pixel value above 3";
      return std::nullopt;
    }
  return screen;
}

}  // namespace

std::optional<ScreenFile> ReadScreenFile(const std::string& path, const Palette& palette,
                                         std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  ScreenFile file;
  static constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::optional<Screen> screen;
  if (bytes.size() >= 8 && std::equal(std::begin(kPngSignature), std::end(kPngSignature), bytes.begin())) {
    screen = PngScreen(path, bytes, palette, error);
  } else if (bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] == '5') {
    screen = PgmScreen(path, bytes, error);
  } else if (bytes.size() == kVideoBytes) {
    // Only a dump has the raw banks to keep; for a PNG or PGM `video` stays empty.
    file.video = bytes;
    screen = DecodeScreen(bytes);
  } else {
    error = path + " is neither a PNG, a PGM nor a dump of the 131072 bytes of video memory";
  }
  // Whichever branch failed has already set `error`.
  if (!screen) return std::nullopt;
  file.screen = std::move(*screen);
  return file;
}

// The box starts inside out, so the first differing pixel sets all four sides. Differences at (10,
// 5) and (12, 7) give x 10 to 12 and y 5 to 7.
ScreenDifference CompareScreens(const Screen& expected, const Screen& actual) {
  ScreenDifference d;
  d.xMin = kScreenWidth;
  d.yMin = kScreenHeight;
  d.xMax = d.yMax = -1;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      const size_t i = size_t(y) * kScreenWidth + x;
      if (expected[i] == actual[i]) continue;
      ++d.pixels;
      d.xMin = std::min(d.xMin, x);
      d.xMax = std::max(d.xMax, x);
      d.yMin = std::min(d.yMin, y);
      d.yMax = std::max(d.yMax, y);
    }
  // Equal screens would otherwise return the inside-out start values as a box.
  if (d.pixels == 0) d = ScreenDifference{};
  return d;
}

// Both ends of the box are inclusive, hence the 1 added: x 10 to 12 is 3 wide.
std::string DifferenceText(const ScreenDifference& d) {
  if (d.pixels == 0) return "no pixels";
  return std::to_string(d.pixels) + (d.pixels == 1 ? " pixel" : " pixels") + ", in x " +
         std::to_string(d.xMin) + " to " + std::to_string(d.xMax) + ", y " + std::to_string(d.yMin) + " to " +
         std::to_string(d.yMax) + " (" + std::to_string(d.xMax - d.xMin + 1) + " x " +
         std::to_string(d.yMax - d.yMin + 1) + ")";
}

RgbPicture DiffPicture(const Screen& expected, const Screen& actual, const PictureOptions& options) {
  constexpr uint32_t kDrawn = 0xFF00FF, kMissing = 0x00FFFF, kChanged = 0xFFFFFF, kFrame = 0xFFFF00;
  constexpr int kMargin = 3;  // between the differences and their frame
  const ScreenDifference d = CompareScreens(expected, actual);
  // 0xAA5500 becomes 0x381C00, dark enough for the marks to stand out.
  auto dimmed = [](uint32_t c) {  // a third of each channel
    return (c >> 16 & 0xFF) / 3 << 16 | (c >> 8 & 0xFF) / 3 << 8 | (c & 0xFF) / 3;
  };
  auto color = [&](int x, int y) {
    const size_t i = size_t(y) * kScreenWidth + x;
    const uint8_t e = expected[i], a = actual[i];
    // For differing pixels, a 0 on one side means the other side drew there, so two tests tell the
    // three cases apart.
    if (e != a) return e == 0 ? kDrawn : a == 0 ? kMissing : kChanged;
    // With no differences the box is all zeros, and without this test a frame would appear in the
    // top left corner.
    if (d.pixels > 0) {
      // The frame lies three pixels outside the box, so it covers no differing pixel. Near an edge
      // a side can fall off the screen, as x0 = -2 for xMin = 1, and simply isn't drawn.
      const int x0 = d.xMin - kMargin, x1 = d.xMax + kMargin, y0 = d.yMin - kMargin, y1 = d.yMax + kMargin;
      const bool onFrame =
          ((x == x0 || x == x1) && y >= y0 && y <= y1) || ((y == y0 || y == y1) && x >= x0 && x <= x1);
      if (onFrame) return kFrame;
    }
    return dimmed(options.palette.rgb[e]);
  };
  const int scale = options.scale;
  RgbPicture p;
  p.width = kScreenWidth * scale;
  p.height = kScreenHeight * scale;
  p.pixels.resize(size_t(p.width) * p.height);
  // Each output pixel is traced back to its screen pixel, so the frame thickens with the scale: at
  // scale 2, columns 4 and 5 both show x = 2.
  for (int r = 0; r < p.height; ++r)
    for (int c = 0; c < p.width; ++c) p.pixels[size_t(r) * p.width + c] = color(c / scale, r / scale);
  return p;
}

}  // namespace gm720::host
