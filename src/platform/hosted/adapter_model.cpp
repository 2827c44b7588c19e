/*
 * Holds the simulated adapter's registers and two banks of video memory, with a mark for each
 * 64-byte block written. Port writes other than the bank register's end up in WriteOtherPort.
 * Writes through the window and StoreBank set marks; TakeWritten collects and clears them, so a
 * second reader finds none until something is written again.
 */
#include "platform/hosted/adapter_model.h"

#include <cstring>

#include "platform/platform_types.h"

namespace gm720::sim {

void AdapterModel::PowerOn() {
  crtcIndex = 0;
  std::memset(crtc, 0, sizeof crtc);
  modeControl = 0;
  colorSelect = 0;
  bankRegister = 0;
  portLog.clear();
  bankRegisterWrites = 0;
  std::memset(banks_, 0, sizeof banks_);
  window_ = banks_[0];
  std::memset(written_, 0, sizeof written_);
  windowWritten_ = written_[0];
}

void AdapterModel::TakeWritten(std::vector<uint16_t>& blocks) const {
  blocks.clear();
  // Both rows of marks are walked as one, so number 1024 is the first block of bank 0x40.
  uint8_t* marks = &written_[0][0];
  // Eight marks at a time: after most calls nearly all are clear.
  for (uint32_t i = 0; i < 2 * kBankBlocks; i += 8) {
    uint64_t eight;
    std::memcpy(&eight, marks + i, 8);
    if (eight == 0) continue;
    for (uint32_t k = i; k < i + 8; ++k)
      if (marks[k]) blocks.push_back(static_cast<uint16_t>(k));
    std::memset(marks + i, 0, 8);
  }
}

void AdapterModel::StoreBank(int bank, const uint8_t* bytes) {
  for (uint32_t block = 0; block < kBankBlocks; ++block) {
    uint8_t* to = banks_[bank] + block * kBlockBytes;
    const uint8_t* from = bytes + block * kBlockBytes;
    if (std::memcmp(to, from, kBlockBytes) == 0) continue;
    std::memcpy(to, from, kBlockBytes);
    written_[bank][block] = 1;
  }
}

void AdapterModel::WriteOtherPort(uint16_t port, uint8_t value) {
  using platform::Port;
  switch (static_cast<Port>(port)) {
    case Port::CrtcIndex: crtcIndex = value & 0x1F; break;
    case Port::CrtcData:
      // After masking, the index can still be 18 to 31, which has no place in crtc; such data is
      // dropped.
      if (crtcIndex < kCrtcRegisters) crtc[crtcIndex] = value;
      break;
    case Port::ModeControl: modeControl = value; break;
    case Port::ColorSelect: colorSelect = value; break;
    default: break;  // not the adapter's: the write goes nowhere, but stays in the log
  }
}

}  // namespace gm720::sim
