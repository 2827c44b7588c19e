#include "host/picture.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace gm720::host {

namespace {

struct NamedPalette {
  const char* name;
  Palette palette;
};

constexpr NamedPalette kPalettes[] = {
    {"cga0", kDefaultPalette},
    {"cga0-bright", {{0x000000, 0x55FF55, 0xFF5555, 0xFFFF55}}},
    {"cga1", {{0x000000, 0x00AAAA, 0xAA00AA, 0xAAAAAA}}},
    {"cga1-bright", {{0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF}}},
    {"gray", {{0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF}}},
};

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

Screen DecodeScreen(const std::vector<uint8_t>& video) {
  Screen screen(kScreenWidth * kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    // Written out from the adapter's layout rather than taken from the driver's RowTable,
    // so that a wrong table shows in the picture.
    const size_t bank = (y & 2) ? 0x10000 : 0;
    const size_t start = ((y & 1) ? 0x8000 : 0) + size_t(y >> 2) * 180;
    const uint8_t* row = video.data() + bank + start;
    for (int x = 0; x < kScreenWidth; ++x)
      screen[y * kScreenWidth + x] = (row[x >> 2] >> (6 - 2 * (x & 3))) & 3;
  }
  return screen;
}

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

std::string WritePgm(const std::string& path, const Screen& screen) {
  std::ofstream out(path, std::ios::binary);
  out << "P5\n" << kScreenWidth << " " << kScreenHeight << "\n3\n";
  out.write(reinterpret_cast<const char*>(screen.data()), static_cast<std::streamsize>(screen.size()));
  out.close();
  if (!out) return "cannot write " + path + ": " + std::strerror(errno);
  return {};
}

}  // namespace gm720::host
