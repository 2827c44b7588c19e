#pragma once
// A driver with graphics open, a full-screen clip window and colour 15, and what shape tests
// read back from the screen: the set pixels and each row's leftmost and rightmost one.
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "support/driver_fixture.h"

namespace gm720::testing {

class ShapeScreen : public DriverFixture {
 protected:
  using PixelSet = std::set<std::pair<int, int>>;
  using RowExtents = std::map<int, std::pair<int, int>>;  // y -> (leftmost x, rightmost x)

  void SetUp() override {
    DriverFixture::SetUp();
    ASSERT_EQ(Open(8), 0);
    Clip(0, 0, 719, 399);
  }

  static uint16_t W(int v) { return static_cast<uint16_t>(v); }

  void Clip(int xmin, int ymin, int xmax, int ymax) {
    Call("SetClipWindow", {W(xmin), W(ymin), W(xmax), W(ymax)});
  }
  void Zoom(int z) { Call("SetZoom", {W(z)}); }
  void Xor() { Call("SetXorMode"); }
  void Track(int x1, int y1, int x2, int y2, int width, int mode) {
    Call("DrawTrack", {W(x1), W(y1), W(x2), W(y2), W(width), W(mode)});
  }
  void Oblong(int cx, int cy, int rx, int ry, int filled) {
    Call("DrawOblong", {W(cx), W(cy), W(rx), W(ry), W(filled)});
  }
  std::pair<int, int> Position() const { return {state.posX, state.posY}; }

  void ClearScreen() {
    std::memset(pc.adapter.Bank(0), 0, 0x10000);
    std::memset(pc.adapter.Bank(1), 0, 0x10000);
  }

  PixelSet SetPixels() const {
    PixelSet s;
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 720; ++x)
        if (Pixel(x, y) != 0) s.emplace(x, y);
    return s;
  }

  static RowExtents Extents(const PixelSet& pixels) {
    RowExtents rows;
    for (auto [x, y] : pixels) {
      auto [it, fresh] = rows.try_emplace(y, x, x);
      if (!fresh) {
        it->second.first = std::min(it->second.first, x);
        it->second.second = std::max(it->second.second, x);
      }
    }
    return rows;
  }

  // Every pixel from each row's leftmost to its rightmost set pixel.
  static PixelSet Solid(const RowExtents& rows) {
    PixelSet s;
    for (auto [y, ends] : rows)
      for (int x = ends.first; x <= ends.second; ++x) s.emplace(x, y);
    return s;
  }
};

}  // namespace gm720::testing
