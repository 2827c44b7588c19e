#pragma once
// The Graphics Master as the driver sees it: write-only registers and two 64 KB banks of
// video memory behind one window.
//
//   0x394 CRT controller index (6845; registers R0..R17, only the index's low 5 bits decode)
//   0x395 CRT controller data for the selected register
//   0x398 mode control      0x399 colour select
//   0x39A bank register: bit 6 chooses the bank in the window at A000 (0 = bank 0x00,
//         1 = bank 0x40); the other bits are extension bits, kept but without effect here
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/platform_types.h"

namespace gm720::sim {

struct PortWriteRecord {
  uint16_t port;
  uint8_t value;
};

// Every port write in order, numbered from 0 at power-on. Only the latest kKept are held,
// so that a script of a million calls keeps megabytes, not gigabytes; readers that look
// after every call (the twin comparison, the checksum, the tests) never miss one, since no
// call comes near that many writes. Adding one is a store and an increment.
class PortLog {
 public:
  static constexpr uint64_t kKept = uint64_t{1} << 20;

  void clear() { count_ = 0; }
  void push_back(PortWriteRecord r) {
    // Left uninitialised: only the pages written to are ever touched.
    if (!records_) records_.reset(new PortWriteRecord[kKept]);
    records_[count_ % kKept] = r;
    ++count_;
  }
  // Writes since power-on (or the last clear), held or not.
  uint64_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // The number of the oldest write still held: the ones before it were dropped.
  uint64_t first() const { return count_ > kKept ? count_ - kKept : 0; }
  // Write number k, for k from first() to size() - 1.
  const PortWriteRecord& operator[](uint64_t k) const { return records_[k % kKept]; }

  // The writes held, oldest first.
  class Iterator {
   public:
    Iterator(const PortLog& log, uint64_t k) : log_(&log), k_(k) {}
    const PortWriteRecord& operator*() const { return (*log_)[k_]; }
    Iterator& operator++() {
      ++k_;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return k_ != other.k_; }

   private:
    const PortLog* log_;
    uint64_t k_;
  };
  Iterator begin() const { return Iterator(*this, first()); }
  Iterator end() const { return Iterator(*this, size()); }

 private:
  std::unique_ptr<PortWriteRecord[]> records_;
  uint64_t count_ = 0;
};

class AdapterModel {
 public:
  static constexpr int kCrtcRegisters = 18;
  static constexpr uint32_t kBankBytes = 0x10000;

  void PowerOn();
  // Every write is logged; the bank register, written for nearly every pixel, is taken here
  // and the others in WriteOtherPort.
  void WritePort(uint16_t port, uint8_t value) {
    portLog.push_back(PortWriteRecord{port, value});
    if (port != static_cast<uint16_t>(platform::Port::BankRegister)) return WriteOtherPort(port, value);
    bankRegister = value;
    ++bankRegisterWrites;
    window_ = banks_[WindowBank()];
    windowWritten_ = written_[WindowBank()];
  }

  // The bank the window shows: 0 for bank 0x00, 1 for bank 0x40.
  int WindowBank() const { return (bankRegister & 0x40) ? 1 : 0; }
  uint8_t* Window() { return window_; }
  uint8_t* Bank(int i) { return banks_[i]; }
  const uint8_t* Bank(int i) const { return banks_[i]; }

  // Video memory is watched in blocks of 64 bytes, so that what a call wrote is found without
  // comparing both banks: whatever writes through the window marks the blocks it writes.
  // Blocks are numbered over bank 0x00 and then bank 0x40.
  static constexpr uint32_t kBlockBytes = 64;
  static constexpr uint32_t kBankBlocks = kBankBytes / kBlockBytes;
  void MarkWritten(uint16_t offset) { windowWritten_[offset / kBlockBytes] = 1; }
  // `count` bytes from `offset` (at least one, within the bank).
  void MarkWritten(uint16_t offset, uint32_t count) {
    const uint32_t first = offset / kBlockBytes, last = (offset + count - 1) / kBlockBytes;
    windowWritten_[first] = windowWritten_[last] = 1;  // most runs lie in one or two blocks
    for (uint32_t b = first + 1; b < last; ++b) windowWritten_[b] = 1;
  }
  // The blocks marked since the last take, in order; the marks are cleared (they are the
  // watcher's bookkeeping, not the adapter's state).
  void TakeWritten(std::vector<uint16_t>& blocks) const;
  // A whole bank stored from `bytes`, marking the blocks that change: how the emulated PC's
  // window, which the image writes unwatched, goes back to its bank.
  void StoreBank(int bank, const uint8_t* bytes);

  // Last values written; each starts at 0 at power-on.
  uint8_t crtcIndex = 0;
  uint8_t crtc[kCrtcRegisters] = {};
  uint8_t modeControl = 0;
  uint8_t colorSelect = 0;
  uint8_t bankRegister = 0;

  PortLog portLog;
  uint64_t bankRegisterWrites = 0;

 private:
  void WriteOtherPort(uint16_t port, uint8_t value);

  uint8_t banks_[2][kBankBytes];  // cleared by PowerOn, not by the constructor
  uint8_t* window_ = banks_[0];
  mutable uint8_t written_[2][kBankBlocks] = {};
  uint8_t* windowWritten_ = written_[0];
};

}  // namespace gm720::sim
