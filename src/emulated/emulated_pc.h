#pragma once
// A PC that runs the real-mode image: Unicorn's 16-bit x86 over the simulated PC's memory,
// DOS, video BIOS and adapter (a sim::Machine of its own), with the same violation rules.
//
//   - INT 21h and INT 10h go to the machine's DOS and BIOS; any other interrupt (which is
//     how a CPU exception shows, a division by zero for one) stops the call. Both services
//     come back with garbage in the registers' upper halves, and INT 10h with BP, SI and DI
//     lost, as some video BIOSes leave them.
//   - OUT goes to the machine's adapter. The window at A000 is the machine's memory there,
//     holding the selected bank: a bank change puts the window back into the bank it showed
//     and copies in the newly selected one, and so does the end of each call.
//   - Every write the image makes passes the machine's rules (its DOS blocks, the host cells
//     of the call, the displayed rows); the mode set's word-string clear of a whole bank is
//     allowed. Reads cannot be watched (a read hook breaks far returns in this Unicorn), so
//     reads of freed memory show only as a difference from the hosted build.
//
//   - Strict as a 386 (strict_cpu.h): a memory operand past its segment's end, a 32-bit
//     address above 0xFFFF, an instruction the 386 lacks, each a finding with the address and
//     the instruction, kept as violations are; and timer interrupts at seeded instruction
//     boundaries inside calls, whose handler takes a fixed frame of the interrupted stack.
//   - Hostile interrupts: INT 21h and INT 10h come back with the direction flag set and
//     garbage in the upper half of ESP too, as nothing in the BIOS or DOS promises otherwise.
//
// The host side of a far call lives below the first DOS block: its stack at 0050:0200 and
// down, and the return address 0070:0000 at which the emulation stops.
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "emulated/mz_file.h"
#include "platform/far_ptr.h"
#include "platform/hosted/machine.h"
#include "state/driver_state.h"

struct uc_struct;

namespace gm720::emulated {

class InstructionCache;
struct DecodedInstruction;

// How hard the emulated PC is on the image; every image test runs with these defaults.
struct Strictness {
  bool hostileInterrupts = true;
  bool cpu386 = true;
  uint32_t timerMeanInstructions = 2000;  // between timer interrupts inside calls; 0: none
  uint16_t timerFrameBytes = 256;  // IRQ 0's frame, the BIOS handler's and a chained one's
};

inline constexpr uint16_t kHostStackSegment = 0x0050;
inline constexpr uint16_t kHostStackTop = 0x0200;
inline constexpr FarPtr kReturnAddress{0x0000, 0x0070};

struct CallReport {
  bool ok = true;
  std::string error;  // why the call failed, in a few words
  uint16_t ax = 0;
  uint16_t dx = 0;
  uint64_t instructions = 0;  // executed by the image during the call
  uint16_t stackUse = 0;  // the deepest use of the private stack, an interrupt's frame included
};

class EmulatedPc {
 public:
  explicit EmulatedPc(MzFile image, uint32_t garbageSeed = 0x6D720, Strictness strictness = {});
  ~EmulatedPc();
  EmulatedPc(const EmulatedPc&) = delete;
  EmulatedPc& operator=(const EmulatedPc&) = delete;

  sim::Machine& Machine() { return *machine_; }
  const sim::Machine& Machine() const { return *machine_; }
  const MzFile& Image() const { return image_; }

  void PowerOn(const sim::MachineOptions& options = {});

  // Copies the load image into the block at `segment` (which the host allocated) and adds
  // the segment to every fix-up, as a host loads it.
  void LoadImage(uint16_t segment);
  uint16_t ImageSegment() const { return segment_; }

  // Far call to image offset 0 with the LoadRecord's far pointer pushed.
  CallReport DriverInit(FarPtr record, const std::vector<sim::HostCell>& writable);
  // Far call to `target` with `pushed` (leftmost first, a far pointer as segment, offset).
  CallReport FarCall(FarPtr target, const std::vector<uint16_t>& pushed,
                     const std::vector<sim::HostCell>& writable);

  // The far address of a slot, read from the EntryTable in memory.
  FarPtr EntryAddress(int slot) const;

  // The image's records, read from its data area: the DriverInfo lies just before the name
  // the header points to, and the DriverState on the next 32-byte boundary after the name.
  DriverState ReadState() const;
  DriverInfo ReadInfo() const;

  uint64_t TotalInstructions() const { return totalInstructions_; }

  // The private stack: the bytes between its top (the header's SS:SP) and the end of the
  // load image, and the deepest use of them by any call so far, as CallReport::stackUse.
  uint16_t StackReserve() const;
  uint16_t DeepestStackUse() const { return deepestStackUse_; }
  uint64_t TimerInterrupts() const { return timerInterrupts_; }

 private:
  friend struct Hooks;

  void SyncWindow();
  void WatchWrites(uint32_t imageStart, uint32_t imageEnd);
  void AddWriteHook(uint32_t first, uint32_t last);
  uint32_t NameAddress() const;
  void StopWith(const std::string& why);
  void Violation(const std::string& what);

  // emulated_pc_strict.cpp: the per-instruction checks and the timer interrupts.
  void BeginStrictCall();
  void OnInstruction(uint32_t linear);
  void TimerInterrupt(uint16_t ss, uint16_t sp);
  void Finding(uint32_t linear, const std::string& what);

  MzFile image_;
  std::unique_ptr<sim::Machine> machine_;
  uc_struct* uc_ = nullptr;
  std::vector<size_t> writeHooks_;
  uint16_t segment_ = 0;
  uint16_t translatedSegment_ = 0;  // where the code Unicorn has translated was loaded
  uint32_t garbageSeed_;
  std::mt19937 garbage_;

  // Per call.
  std::string stopReason_;
  uint64_t instructions_ = 0;
  uint32_t ownBlockStart_ = 0, ownBlockEnd_ = 0;  // the image's block as the call began
  uint64_t totalInstructions_ = 0;
  // Instructions of the translated block starting at each linear address; 0 = not seen yet.
  std::vector<uint16_t> blockInstructions_ = std::vector<uint16_t>(0x110000);

  Strictness strictness_;
  std::unique_ptr<InstructionCache> decoded_;
  std::mt19937 timer_;
  uint32_t timerCountdown_ = 0;
  bool interruptsHeld_ = false;  // the last instruction holds interrupts off for one more
  std::vector<uint32_t> findingsAt_;  // this call's, one finding an instruction
  uint16_t stackUse_ = 0, deepestStackUse_ = 0;
  uint64_t timerInterrupts_ = 0;
};

}  // namespace gm720::emulated
