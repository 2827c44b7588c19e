#pragma once
// The screen as a picture: the 720 x 400 pixel values decoded from the two banks by the
// adapter's interlaced layout, written as PNG (through a palette) or as a PGM of values.
#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace gm720::host {

inline constexpr int kScreenWidth = 720;
inline constexpr int kScreenHeight = 400;
inline constexpr int kAspectHeight = 540;  // 400 rows shown at 4:3 on a 720-pixel width

// Pixel values 0..3, row after row.
using Screen = std::vector<uint8_t>;

// `video`: bank 0x00 then bank 0x40, 64 KB each.
Screen DecodeScreen(const std::vector<uint8_t>& video);

// RGB colours of pixel values 0..3, as 0xRRGGBB.
struct Palette {
  std::array<uint32_t, 4> rgb;
};

// The colours of a CGA-compatible adapter with colour select 0.
inline constexpr Palette kDefaultPalette{{0x000000, 0x00AA00, 0xAA0000, 0xAA5500}};

// A palette by name (PaletteNames) or four hex colours separated by commas; false when the
// text is neither.
bool ParsePalette(std::string_view text, Palette& palette);
std::string PaletteNames();

struct PictureOptions {
  Palette palette = kDefaultPalette;
  int scale = 1;  // each pixel as scale x scale
  // Rows stretched to the monitor's 4:3 (540 rows for 400, times the scale). The stretch
  // shares each PNG row between the screen rows it covers, mixed in linear light, so every
  // one-pixel line keeps the same weight wherever it lies; edges soften a little.
  bool aspect = false;
};

// RGB pixels, row after row, as 0xRRGGBB.
struct RgbPicture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

// The screen in the options' colours, scale and shape.
RgbPicture RenderScreen(const Screen& screen, const PictureOptions& options);

// The files' bytes. The PNG encoders and WritePng live in png_writer.cpp, the one file
// that writes PNGs with libpng.
std::vector<uint8_t> EncodeRgbPng(const RgbPicture& picture);
std::vector<uint8_t> EncodePng(const Screen& screen, const PictureOptions& options);
std::vector<uint8_t> EncodePgm(const Screen& screen);

// The file at `path` ("-": standard output, given as `stdoutStream`); "" on success, else
// what went wrong.
std::string WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes,
                           std::ostream* stdoutStream = nullptr);

// Both return an empty string on success, else what went wrong.
std::string WritePng(const std::string& path, const Screen& screen, const PictureOptions& options);
std::string WritePgm(const std::string& path, const Screen& screen);

}  // namespace gm720::host
