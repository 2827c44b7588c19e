#pragma once
// Graphics open, host strings placed in the host block, and the pixels a bitmap-font string
// should light, worked out from the font's pictures.
#include <cstdint>
#include <string>

#include "fonts/font8x8.h"
#include "raster/raster_fixture.h"
#include "state/driver_state.h"

namespace gm720::testing {

class TextFixture : public RasterFixture {
 protected:
  // Test data lives from offset 0x800 of the host block.
  FarPtr Put(const std::string& bytes, uint16_t offset = 0x800) {
    const FarPtr p{offset, hostSegment};
    for (size_t i = 0; i < bytes.size(); ++i) pc.Poke(Linear(p) + i, static_cast<uint8_t>(bytes[i]));
    return p;
  }
  FarPtr Counted(const std::string& chars, uint16_t offset = 0x800) {
    return Put(std::string(1, static_cast<char>(chars.size())) + chars, offset);
  }
  FarPtr Zero(const std::string& chars, uint16_t offset = 0xA00) {
    return Put(chars + std::string(1, '\0'), offset);
  }

  void Window(int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax, int16_t ox = 0, int16_t oy = 0) {
    state.clipXMin = xmin, state.clipYMin = ymin, state.clipXMax = xmax, state.clipYMax = ymax;
    state.originX = ox, state.originY = oy;
  }

  std::string Buffer() const {
    return std::string(reinterpret_cast<const char*>(state.textBuffer.chars), state.textBuffer.count);
  }

  // The pixels of text set in 8-pixel cells from screen (x, y), the lower-left of the first.
  static Pixels GlyphPixels(const std::string& text, int x, int y) {
    Pixels lit;
    for (size_t i = 0; i < text.size(); ++i, x += 8) {
      const int code = static_cast<uint8_t>(text[i]) & 0x7F;
      if (code < 0x20) continue;
      const auto& picture = detail::kFont8x8Pictures[code - 0x20];
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
          if (picture[r][c] == 'X') lit.insert({x + c, y - 7 + r});
      if (static_cast<uint8_t>(text[i]) & 0x80)
        for (int c = 0; c < 8; ++c) lit.insert({x + c, y - 9});
    }
    return lit;
  }

  static Pixels Union(Pixels a, const Pixels& b) {
    a.insert(b.begin(), b.end());
    return a;
  }
};

}  // namespace gm720::testing
