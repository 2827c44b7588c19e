#pragma once
// The PC a call script runs on, as the harness sees it.
//
// The parser, the runner and the report know the driver only through this interface, so
// that one script runs unchanged on any PC that can hold the driver:
//   - HostedBackend (hosted_backend.h): the hosted driver over the simulated PC, with entries
//     reached through the dispatcher;
//   - EmulatedBackend (emulated/emulated_backend.h): the real 16-bit image in
//     an emulated PC (`gm720 run --image FILE`), which implements the same calls: LoadImage loads the MZ
//     image with its fix-ups into the block, DriverInit and CallEntry make real far calls with the words
//     pushed on the emulated stack, ReadState/ReadInfo decode the records from the image's data area, and the
//     rest reads its model of memory, BIOS, DOS and the adapter.
//
// The runner does everything a host does itself (allocating its blocks, placing data,
// writing the LoadRecord, finding entries through the EntryTable in memory); a backend only
// performs the machine operations below. Addresses are linear (segment x 16 + offset) unless
// they are FarPtrs. Nothing here throws; a call that cannot be made says why in its outcome.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/host_memory.h"
#include "platform/far_ptr.h"
#include "platform/hosted/adapter_model.h"
#include "platform/hosted/dos_memory.h"
#include "platform/hosted/machine.h"
#include "state/driver_state.h"

namespace gm720::host {

// What a far call left behind. `ok` is false when the call could not be made at all (no
// entry at that address, a call the dispatcher refused, the CPU stopped); `error` then says why in
// a few words that follow "EntryName: " in the script error.
struct CallOutcome {
  bool ok = true;
  std::string error;
  uint16_t ax = 0;
  uint16_t dx = 0;
  std::optional<uint64_t> instructions;  // what the image executed, where a backend counts them
  // The deepest use of the image's private stack in bytes, an interrupt's frame at the deepest
  // point included, where a backend measures it.
  std::optional<uint16_t> stackUse;
};

// The adapter's registers as last written, and the driver's activity on it.
struct AdapterSnapshot {
  uint8_t modeControl = 0;
  uint8_t colorSelect = 0;
  uint8_t bankRegister = 0;
  std::array<uint8_t, sim::AdapterModel::kCrtcRegisters> crtc{};
  uint64_t portWrites = 0;
  uint64_t bankRegisterWrites = 0;
  uint64_t videoReads = 0;
  uint64_t videoWrites = 0;
};

struct BiosSnapshot {
  uint8_t mode = 3;
  uint8_t page = 0;
  uint8_t cursorRow = 0;
  uint8_t cursorCol = 0;
};

// Both backends keep their adapter and BIOS in a simulated PC; this is how it reads.
inline AdapterSnapshot SnapshotAdapter(const sim::Machine& m) {
  const sim::AdapterModel& a = m.adapter;
  AdapterSnapshot s;
  s.modeControl = a.modeControl;
  s.colorSelect = a.colorSelect;
  s.bankRegister = a.bankRegister;
  std::copy(std::begin(a.crtc), std::end(a.crtc), s.crtc.begin());
  s.portWrites = a.portLog.size();
  s.bankRegisterWrites = a.bankRegisterWrites;
  s.videoReads = m.videoReads;
  s.videoWrites = m.videoWrites;
  return s;
}

inline BiosSnapshot SnapshotBios(const sim::Machine& m) {
  return BiosSnapshot{m.biosMode, m.biosPage, m.cursorRow, m.cursorCol};
}

// Findings recorded since the previous TakeViolations: the texts kept, and how many more
// the machine counted but did not keep.
struct NewViolations {
  std::vector<std::string> texts;
  uint64_t notKept = 0;
};

// Both backends' findings and video memory, read the same way from their simulated PC.
// `taken` and `countTaken` remember how far the previous take went.
inline NewViolations TakeNewViolations(const sim::Machine& m, size_t& taken, uint64_t& countTaken) {
  NewViolations found;
  for (size_t i = taken; i < m.violations.size(); ++i) found.texts.push_back(m.violations[i]);
  found.notKept = m.violationCount - countTaken - found.texts.size();
  taken = m.violations.size();
  countTaken = m.violationCount;
  return found;
}

inline std::vector<uint8_t> BothBanks(const sim::Machine& m) {
  std::vector<uint8_t> bytes;
  bytes.reserve(2 * sim::AdapterModel::kBankBytes);
  for (int bank = 0; bank < 2; ++bank)
    bytes.insert(bytes.end(), m.adapter.Bank(bank), m.adapter.Bank(bank) + sim::AdapterModel::kBankBytes);
  return bytes;
}

class Backend {
 public:
  virtual ~Backend() = default;

  // A freshly powered-on PC: DOS memory formatted, BIOS mode 3 page 0, adapter reset,
  // counters and findings cleared. Nothing is loaded yet.
  virtual void PowerOn() = 0;

  // --- DOS memory, as the host asks for it (function 48h, 49h) ----------------------------
  virtual sim::DosReply DosAllocate(uint16_t paragraphs, uint16_t owner) = 0;
  virtual sim::DosReply DosFree(uint16_t segment) = 0;
  // The control-block chain in memory order, as it lies now (not merged).
  virtual std::vector<sim::BlockInfo> DosBlocks() const = 0;
  // What function 09h has printed since power-on.
  virtual std::string DosStdout() const = 0;

  // The paragraphs the host allocates for the image's block.
  virtual uint16_t ImageBlockParagraphs() const { return kImageBlockParagraphs; }

  // Puts the image into the DOS block at `segment`, which the host has allocated, as a host
  // loads it; the image's DriverState and DriverInfo hold their load-time values.
  virtual void LoadImage(uint16_t segment) = 0;

  // The host's own video BIOS calls: set mode (00h), then select the page (05h).
  virtual void SetBiosMode(uint8_t mode, uint8_t page) = 0;

  // A fault for DOS or the video BIOS to show the driver from now on (sim::Fault).
  virtual void Plant(const sim::Fault& fault) = 0;

  // --- conventional memory, unwatched (the host's own accesses) ---------------------------
  virtual uint8_t Peek(uint32_t linear) const = 0;
  virtual void Poke(uint32_t linear, uint8_t value) = 0;
  // `n` bytes from `linear`, as n Pokes; a backend may lay them in at once.
  virtual void PokeBytes(uint32_t linear, const uint8_t* bytes, size_t n) {
    for (size_t k = 0; k < n; ++k) Poke(static_cast<uint32_t>(linear + k), bytes[k]);
  }
  virtual void FillBytes(uint32_t linear, uint8_t value, size_t n) {
    for (size_t k = 0; k < n; ++k) Poke(static_cast<uint32_t>(linear + k), value);
  }

  // --- the driver's calls, watched: during each call the driver may write only its own
  // blocks, the displayed rows and the `writable` host cells ----------------------------------
  // Far call to image offset 0 with the far pointer to the LoadRecord pushed.
  virtual CallOutcome DriverInit(FarPtr record, const std::vector<sim::HostCell>& writable) = 0;
  // Far call to `entry` with `pushed` on the stack (leftmost argument first, a far pointer
  // as segment then offset); the entry removes them.
  virtual CallOutcome CallEntry(FarPtr entry, const std::vector<uint16_t>& pushed,
                                const std::vector<sim::HostCell>& writable) = 0;
  virtual NewViolations TakeViolations() = 0;

  // --- what the driver left -----------------------------------------------------------------
  // The 131072 bytes of video memory: bank 0x00, then bank 0x40.
  virtual std::vector<uint8_t> VideoMemory() const = 0;
  // What was written without a copy of both banks: the blocks of video memory written since
  // the last take (sim::AdapterModel's blocks of 64 bytes, bank 0x00's and then bank 0x40's),
  // and the banks to read them in. A PC that keeps no such record gives false and null.
  virtual bool TakeWrittenVideo(std::vector<uint16_t>&) const { return false; }
  virtual const uint8_t* VideoBank(int) const { return nullptr; }
  virtual const sim::PortLog& PortLog() const = 0;
  virtual AdapterSnapshot Adapter() const = 0;
  virtual BiosSnapshot Bios() const = 0;
  virtual DriverState ReadState() const = 0;
  virtual DriverInfo ReadInfo() const = 0;
};

}  // namespace gm720::host
