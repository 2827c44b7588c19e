#pragma once
// Graphics open, and helpers to run primitives as the driver (so that violations are
// watched), to set colour and RasterOp, and to read the picture back.
#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "adapter/color.h"
#include "support/driver_fixture.h"

namespace gm720::testing {

using Pixels = std::set<std::pair<int, int>>;  // (x, y)

class RasterFixture : public DriverFixture {
 protected:
  void SetUp() override {
    DriverFixture::SetUp();
    ASSERT_EQ(Open(), 0);
  }

  template <class Fn>
  void Run(Fn fn) {
    pc.BeginDriverCall();
    fn();
    pc.EndDriverCall();
  }

  void Color(uint8_t host) {
    Run([&] { SetColor(host); });
  }
  void Xor() {
    Run([] { SetXorMode(); });
  }

  // Every non-zero pixel of the screen.
  Pixels Lit() const {
    Pixels lit;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        if (Pixel(x, y) != 0) lit.insert({x, y});
    return lit;
  }

  // Both banks, for before/after comparisons of the whole frame buffer.
  std::vector<uint8_t> Banks() const {
    std::vector<uint8_t> all(pc.adapter.Bank(0), pc.adapter.Bank(0) + 0x10000);
    all.insert(all.end(), pc.adapter.Bank(1), pc.adapter.Bank(1) + 0x10000);
    return all;
  }

  // The frame byte holding (x, y).
  uint8_t& FrameByte(int x, int y) { return pc.adapter.Bank((y & 2) ? 1 : 0)[RowTable.start[y] + (x >> 2)]; }

  void SetPixel(int x, int y, int v) {
    uint8_t& b = FrameByte(x, y);
    const int shift = 6 - 2 * (x & 3);
    b = static_cast<uint8_t>((b & ~(3 << shift)) | (v << shift));
  }

  // Clears both banks from the harness side, so that violations of earlier cases stay.
  void ClearScreen() {
    for (int b = 0; b < 2; ++b) std::fill_n(pc.adapter.Bank(b), 0x10000, uint8_t{0});
  }

  // A busy background of all four values, so that combining shows in every bit.
  void Scribble() {
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) SetPixel(x, y, (x * 7 + y * 3 + (x * y) % 5) & 3);
  }

  // Counters of one action: video writes and reads, bank-register writes and their values.
  struct Counts {
    uint64_t writes, reads, bankWrites;
    std::vector<uint8_t> bankValues;
  };

  template <class Fn>
  Counts Count(Fn fn) {
    const uint64_t w = pc.videoWrites, r = pc.videoReads, b = pc.adapter.bankRegisterWrites;
    const size_t log = pc.adapter.portLog.size();
    Run(fn);
    Counts c{pc.videoWrites - w, pc.videoReads - r, pc.adapter.bankRegisterWrites - b, {}};
    for (size_t i = log; i < pc.adapter.portLog.size(); ++i)
      if (pc.adapter.portLog[i].port == 0x39A) c.bankValues.push_back(pc.adapter.portLog[i].value);
    return c;
  }
};

}  // namespace gm720::testing
