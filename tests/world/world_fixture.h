#pragma once
// A driver with graphics open, and the world settings and screen readings the world tests
// share.
#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "support/driver_fixture.h"
#include "world/coordinates.h"

namespace gm720::testing {

using PixelSet = std::set<std::pair<int, int>>;

class WorldFixture : public DriverFixture {
 protected:
  static uint16_t W(int v) { return static_cast<uint16_t>(v); }

  void Window(int xmin, int ymin, int xmax, int ymax) {
    Call("SetClipWindow", {W(xmin), W(ymin), W(xmax), W(ymax)});
  }
  void Origin(int x, int y) { Call("SetViewportOrigin", {W(x), W(y)}); }
  void Zoom(int z) { Call("SetZoom", {W(z)}); }

  uint16_t ZoomEntry(uint16_t i) const {
    return pc.PeekWord(sim::Machine::Linear(state.zoomTableSegment, static_cast<uint16_t>(2 * i)));
  }
  std::vector<uint16_t> ZoomBlock() const {
    std::vector<uint16_t> all(state.zoomTableEntries);
    for (uint16_t i = 0; i < state.zoomTableEntries; ++i) all[i] = ZoomEntry(i);
    return all;
  }

  // Internal calls run as the driver does, watched for violations.
  ScreenPoint Map(int x, int y) {
    pc.BeginDriverCall();
    const ScreenPoint p = MapToScreen(static_cast<int16_t>(x), static_cast<int16_t>(y));
    pc.EndDriverCall();
    return p;
  }
  uint16_t Lookup(uint16_t v) {
    pc.BeginDriverCall();
    const uint16_t r = ZoomLookup(v);
    pc.EndDriverCall();
    return r;
  }

  // Every pixel that is not 0, read a byte at a time from the displayed rows.
  PixelSet Lit() const {
    PixelSet lit;
    for (int y = 0; y < kScreenHeight; ++y) {
      const uint8_t* row = pc.adapter.Bank((y & 2) ? 1 : 0) + RowTable.start[y];
      for (int b = 0; b < kRowBytes; ++b) {
        if (row[b] == 0) continue;
        for (int p = 0; p < 4; ++p)
          if ((row[b] >> (6 - 2 * p)) & 3) lit.insert({4 * b + p, y});
      }
    }
    return lit;
  }

  void ClearScreen() {
    std::fill_n(pc.adapter.Bank(0), sim::AdapterModel::kBankBytes, 0);
    std::fill_n(pc.adapter.Bank(1), sim::AdapterModel::kBankBytes, 0);
  }

  // Both whole banks, for before-and-after comparisons.
  std::vector<uint8_t> Screen() const {
    std::vector<uint8_t> s;
    for (int bank = 0; bank < 2; ++bank) {
      const uint8_t* b = pc.adapter.Bank(bank);
      s.insert(s.end(), b, b + 0x10000);
    }
    return s;
  }
};

}  // namespace gm720::testing
