#pragma once
// Where a pixel lives. The interlaced 720 x 400 mode spreads the rows over two 64 KB banks
// and over the two halves of each bank:
//
//   y mod 4   bank        row start in the window
//      0      0 (0x00)    (y >> 2) * 180
//      1      0 (0x00)    0x8000 + (y >> 2) * 180
//      2      1 (0x40)    (y >> 2) * 180
//      3      1 (0x40)    0x8000 + (y >> 2) * 180
//
// so bit 0 of y is bit 15 of the offset and bit 1 of y is the bank. A row is 180 bytes of
// four 2-bit pixels each, the leftmost pixel in bits 7-6.
#include <cstdint>

#include "platform/platform.h"
#include "state/driver_state.h"

namespace gm720 {

inline constexpr int kScreenWidth = 720;
inline constexpr int kScreenHeight = 400;
inline constexpr uint16_t kRowBytes = 180;

struct RowTableType {
  uint16_t start[kScreenHeight];
};

constexpr RowTableType BuildRowTable() {
  RowTableType t{};
  for (int y = 0; y < kScreenHeight; ++y)
    t.start[y] = static_cast<uint16_t>((y & 1) * 0x8000 + (y >> 2) * kRowBytes);
  return t;
}

inline constexpr RowTableType RowTable = BuildRowTable();
static_assert(RowTable.start[399] == 0xC59C);

// True when (x, y) is a pixel of the 720 x 400 screen; negative values fail as large ones.
constexpr bool OnScreen(int16_t x, int16_t y) {
  return static_cast<uint16_t>(x) < kScreenWidth && static_cast<uint16_t>(y) < kScreenHeight;
}

// Indexed by x & 3.
inline constexpr uint8_t PixelMask[4] = {0xC0, 0x30, 0x0C, 0x03};
inline constexpr uint8_t LeftEdgeMask[4] = {0xFF, 0x3F, 0x0F, 0x03};   // pixel x and those right of it
inline constexpr uint8_t RightEdgeMask[4] = {0xC0, 0xF0, 0xFC, 0xFF};  // pixel x and those left of it

// BankRegister values: bit 6 picks the bank the window at A000 shows. In graphics mode the
// bank goes out ORed with the extension bits; returning to text writes 0.
inline constexpr uint8_t kBank0 = 0x00;
inline constexpr uint8_t kBank1 = 0x40;
inline constexpr uint8_t kBankExtensionBits = 0x3F;
inline constexpr uint8_t kBankRegisterText = 0x00;

constexpr uint8_t OtherBank(uint8_t bank) { return static_cast<uint8_t>(bank ^ (kBank0 ^ kBank1)); }

inline void WriteBankRegister(uint8_t bank) {
  platform::PortWrite(platform::Port::BankRegister, static_cast<uint8_t>(bank | kBankExtensionBits));
}

inline void SelectBank(uint8_t bank) {
  state.currentBank = bank;
  WriteBankRegister(bank);
}

// The bank that holds row y: bit 1 of y moved to bit 6.
constexpr uint8_t RowBank(uint16_t y) {
  static_assert(kBank0 == 0 && kBank1 == 2 << 5, "bit 1 of y moved to bit 6 is the bank");
  return static_cast<uint8_t>((y & 2) << 5);
}

// The byte offset of (x, y) in the window; selects the row's bank, always writing the
// register. Callers keep x < 720 and y < 400.
inline uint16_t PixelAddress(uint16_t x, uint16_t y) {
  SelectBank(RowBank(y));
  return static_cast<uint16_t>((x >> 2) + RowTable.start[y]);
}

// Row steps keep the byte's column and the bank in currentBank, and touch the BankRegister
// only when the bank changes. The step down is the inner step of every vertical walk, and a
// call would cost the image more than the step itself: it is always inlined.
[[gnu::always_inline]] inline void StepRowDown(uint16_t& offset) {
  const uint32_t sum = uint32_t{offset} + 0x8000;
  offset = static_cast<uint16_t>(sum);
  if (sum <= 0xFFFF) return;  // an even row: only bit 15 set
  state.currentBank = OtherBank(state.currentBank);
  if (state.currentBank == kBank0) offset = static_cast<uint16_t>(offset + kRowBytes);
  WriteBankRegister(state.currentBank);
}

inline void StepRowUp(uint16_t& offset) {
  offset = static_cast<uint16_t>(offset - 0x8000);
  if (offset < 0x8000) return;  // an odd row: only bit 15 cleared
  state.currentBank = OtherBank(state.currentBank);
  if (state.currentBank == kBank1) offset = static_cast<uint16_t>(offset - kRowBytes);
  WriteBankRegister(state.currentBank);
}

inline void StepTwoRowsUp(uint16_t& offset) {
  state.currentBank = OtherBank(state.currentBank);
  if (state.currentBank == kBank1) offset = static_cast<uint16_t>(offset - kRowBytes);
  WriteBankRegister(state.currentBank);
}

inline void StepTwoRowsDown(uint16_t& offset) {
  state.currentBank = OtherBank(state.currentBank);
  if (state.currentBank == kBank0) offset = static_cast<uint16_t>(offset + kRowBytes);
  WriteBankRegister(state.currentBank);
}

}  // namespace gm720
