/*
 * Turns raw video memory into a screen of pixel values 0 to 3, and that screen into file bytes or
 * an RGB picture. DecodeScreen undoes the interleaved row layout; its result feeds either
 * EncodePgm, which keeps the bare values, or RenderScreen, which applies a palette, whole-number
 * scaling and an optional aspect stretch. The stretch blends neighbouring rows in linear light,
 * while the plain path only repeats pixels. Failures come back as false or as a message, with an
 * empty string for success.
 */
#include "host/picture.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <ostream>

namespace gm720::host {

namespace {

struct NamedPalette {
  const char* name;
  Palette palette;
};

// Colours are 0xRRGGBB, indexed by pixel value. PaletteNames lists them in this order.
constexpr NamedPalette kPalettes[] = {
    {"cga0", kDefaultPalette},
    {"cga0-bright", {{0x000000, 0x55FF55, 0xFF5555, 0xFFFF55}}},
    {"cga1", {{0x000000, 0x00AAAA, 0xAA00AA, 0xAAAAAA}}},
    {"cga1-bright", {{0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF}}},
    {"gray", {{0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF}}},
};

// Takes exactly six hex digits after an optional "#", so "#55FF55" gives 0x55FF55. On failure rgb
// may hold a partial value, which is why ParsePalette parses into a scratch palette.
bool ParseColor(std::string_view s, uint32_t& rgb) {
  if (s.starts_with("#")) s.remove_prefix(1);
  if (s.size() != 6) return false;
  rgb = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    rgb = rgb << 4 | static_cast<uint32_t>(d);
  }
  return true;
}

}  // namespace

// `video` must hold both banks one after the other, the second starting at 0x10000.
Screen DecodeScreen(const std::vector<uint8_t>& video) {
  // A byte's four pixel values, the leftmost first, as the four bytes of one word.
  static const std::array<uint32_t, 256> kValues = [] {
    // Copying bytes instead of shifting them into the word keeps the leftmost pixel first on any
    // byte order. Byte 0x1B (00 01 10 11) becomes 0, 1, 2, 3.
    std::array<uint32_t, 256> t{};
    for (uint32_t b = 0; b < 256; ++b) {
      const uint8_t v[4] = {uint8_t(b >> 6 & 3), uint8_t(b >> 4 & 3), uint8_t(b >> 2 & 3), uint8_t(b & 3)};
      std::memcpy(&t[b], v, 4);
    }
    return t;
  }();
  Screen screen(kScreenWidth * kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    // Written out from the adapter's layout rather than taken from the driver's RowTable,
    // so that a wrong table shows in the picture.
    const size_t bank = (y & 2) ? 0x10000 : 0;
    // Rows interleave in groups of four, 180 bytes a row. Row 7 has both low bits set and is
    // second in its quarter: 0x10000 + 0x8000 + 180 = 0x180B4.
    const size_t start = ((y & 1) ? 0x8000 : 0) + size_t(y >> 2) * 180;
    const uint8_t* row = video.data() + bank + start;
    uint8_t* out = screen.data() + size_t(y) * kScreenWidth;
    for (int x = 0; x < kScreenWidth / 4; ++x) std::memcpy(out + 4 * x, &kValues[row[x]], 4);
  }
  return screen;
}

// A built-in name is tried first, matched with its exact letter case, then four colours separated
// by commas. `palette` is left as it was on failure.
bool ParsePalette(std::string_view text, Palette& palette) {
  for (const NamedPalette& p : kPalettes) {
    if (text == p.name) {
      palette = p.palette;
      return true;
    }
  }
  Palette parsed{};
  for (int i = 0; i < 4; ++i) {
    const size_t comma = text.find(',');
    // The first three colours must be followed by a comma and the fourth must not, which rejects
    // both three colours and five.
    if ((comma == std::string_view::npos) != (i == 3)) return false;
    if (!ParseColor(text.substr(0, comma), parsed.rgb[i])) return false;
    text.remove_prefix(i == 3 ? text.size() : comma + 1);
  }
  palette = parsed;
  return true;
}

std::string PaletteNames() {
  std::string names;
  for (const NamedPalette& p : kPalettes) names += (names.empty() ? "" : ", ") + std::string(p.name);
  return names;
}

namespace {

// The sRGB curve from a 0 to 255 channel to linear light, with its straight segment near black.
double ToLinear(uint32_t channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Inverse of ToLinear. An even mix of black and white, 0.5, comes out as 188, not 128. The clamp
// absorbs rounding in the summed weights.
uint32_t FromLinear(double linear) {
  const double c = linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
  return static_cast<uint32_t>(std::lround(std::clamp(c, 0.0, 1.0) * 255));
}

// One PNG row of the aspect stretch: the screen rows under PNG row `r` of `height`, each
// weighted by how much of the PNG row it covers, mixed in linear light.
void StretchedRow(const Screen& screen, const double (&linear)[4][3], int r, int height, uint32_t* out) {
  // In units of 1/height of a screen row: PNG row r covers [r * 400, (r + 1) * 400).
  const long top = long{r} * kScreenHeight, bottom = top + kScreenHeight;
  for (int x = 0; x < kScreenWidth; ++x) {
    double mix[3] = {0, 0, 0};
    // Starts at the screen row holding the top edge and stops at the first one beginning at or
    // past the bottom. With height 600, PNG row 1 covers 400 to 800: screen row 0 (0 to 600) and
    // row 1 (600 to 1200) each overlap by 200, weight 0.5. The weights add up to 1.
    for (long y = top / height; y < kScreenHeight && y * height < bottom; ++y) {
      const double weight =
          double(std::min(bottom, (y + 1) * height) - std::max(top, y * height)) / kScreenHeight;
      const double* color = linear[screen[y * kScreenWidth + x]];
      for (int k = 0; k < 3; ++k) mix[k] += weight * color[k];
    }
    out[x] = FromLinear(mix[0]) << 16 | FromLinear(mix[1]) << 8 | FromLinear(mix[2]);
  }
}

}  // namespace

RgbPicture RenderScreen(const Screen& screen, const PictureOptions& options) {
  const int scale = options.scale;
  RgbPicture p;
  p.width = kScreenWidth * scale;
  p.height = (options.aspect ? kAspectHeight : kScreenHeight) * scale;
  p.pixels.resize(size_t(p.width) * p.height);
  // Worked out once per palette entry, so the costly power function is not run again for each
  // source pixel.
  double linear[4][3];
  for (int v = 0; v < 4; ++v)
    for (int k = 0; k < 3; ++k) linear[v][k] = ToLinear(options.palette.rgb[v] >> (16 - 8 * k) & 0xFF);
  std::vector<uint32_t> row(kScreenWidth);
  for (int r = 0; r < p.height; ++r) {
    if (options.aspect) {
      // The height passed already includes the scale, so vertical scaling happens within the
      // stretch and only columns are repeated below.
      StretchedRow(screen, linear, r, p.height, row.data());
    } else {
      const int y = r / scale;
      for (int x = 0; x < kScreenWidth; ++x) row[x] = options.palette.rgb[screen[y * kScreenWidth + x]];
    }
    uint32_t* out = p.pixels.data() + size_t(r) * p.width;
    for (int c = 0; c < p.width; ++c) out[c] = row[c / scale];
  }
  return p;
}

// The maximum value 3 in the header lets the pixel values go out unchanged, one byte each, without
// a palette.
std::vector<uint8_t> EncodePgm(const Screen& screen) {
  const std::string header =
      "P5\n" + std::to_string(kScreenWidth) + " " + std::to_string(kScreenHeight) + "\n3\n";
  std::vector<uint8_t> pgm(header.begin(), header.end());
  pgm.insert(pgm.end(), screen.begin(), screen.end());
  return pgm;
}

std::string WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes,
                           std::ostream* stdoutStream) {
  // Without a stream, "-" is an ordinary file name, as it is for WritePgm.
  if (path == "-" && stdoutStream != nullptr) {
    stdoutStream->write(reinterpret_cast<const char*>(bytes.data()),
                        static_cast<std::streamsize>(bytes.size()));
    return {};
  }
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so a write that fails only then is caught by the test
  // below.
  out.close();
  if (!out) return "cannot write " + path + ": " + std::strerror(errno);
  return {};
}

std::string WritePgm(const std::string& path, const Screen& screen) {
  return WriteFileBytes(path, EncodePgm(screen));
}

}  // namespace gm720::host
