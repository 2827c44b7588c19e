#pragma once
// The simulated PC behind the hosted build: 1 MB of memory addressed segment:offset, DOS
// with its memory control blocks, the video BIOS, the adapter, and the interrupt flag. A VGA
// sits beside the adapter when the options ask for one; it then owns the window at A000,
// and its ports answer (the adapter's, at 0x394 to 0x39A, are no VGA port).
//
// It is a test instrument as well as a stand-in, so it watches the driver. While the driver
// runs (between BeginDriverCall and EndDriverCall) it records as violations:
//   - a write to video memory outside the 400 displayed rows, other than the mode set's
//     clearing of a whole bank; with the VGA, a write to a plane offset that its picture does
//     not show (any at all while it shows no graphics picture), other than a clear;
//   - a write to conventional memory outside the driver's own live DOS blocks (the image
//     block and the blocks the driver allocated) and the host cells the running entry may
//     write;
//   - a read of memory that lies in a free DOS block.
// The harness's own accesses (Peek, Poke, the banks) are never checked.
//
// The block helpers (runs through the window, far words, fills and copies) check a run once
// and then touch its bytes in a plain loop; a run with any byte outside what may be touched
// goes byte by byte instead, so that it is reported exactly as single accesses are.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/hosted/adapter_model.h"
#include "platform/hosted/dos_memory.h"
#include "platform/hosted/vga_model.h"
#include "platform/platform_types.h"

namespace gm720::sim {

// v in upper-case hex, at least `digits` digits: how findings and differences name
// addresses and values.
std::string Hex(uint32_t v, int digits);

// The card that owns the window at A000.
enum class Display : uint8_t { GraphicsMaster, Vga };

struct MachineOptions {
  uint16_t conventionalTop = 0xA000;  // 640 KB
  uint8_t biosMode = 3;
  uint8_t biosPage = 0;
  Display display = Display::GraphicsMaster;
};

// Faults planted in the DOS and video BIOS services, so that the driver's answers to them
// can be tested: no PC refuses the driver's ordinary requests on cue, or grants the request
// for 0xFF00 paragraphs it relies on being refused. DOS memory requests are the driver's
// allocations (48h) and resizes (4Ah), counted from 1 after the fault is planted; faults
// planted one after another all wait for their request.
struct Fault {
  enum Kind : uint8_t {
    RefuseRequest,      // the `value`th request is refused for want of memory
    RefuseSize,         // the next request for `value` paragraphs is refused
    GrantRequest,       // the `value`th request, if refused for want of memory, is given the
                        // largest free block instead (a DOS that grants what it lacks)
    ReportMode,         // from now on BIOS 0Fh reports mode `value` and page `page`
  };
  Kind kind;
  uint16_t value;
  uint8_t page = 0;
};

// A range of host memory the running entry is allowed to write.
struct HostCell {
  uint32_t linear;
  uint32_t bytes;
};

// `count` bytes each combined with `pattern` by OR (kXor false) or XOR: thirty-two at a time
// as two vectors, whatever the optimisation level (the compiler would vectorise a byte loop
// only at -O3), then sixteen, eight, and the rest a byte at a time.
template <bool kXor>
inline void CombineBytes(uint8_t* bytes, uint32_t count, uint8_t pattern) {
  using Bytes16 = uint8_t __attribute__((vector_size(16)));
  const Bytes16 wide = Bytes16{} + pattern;
  uint8_t* const end = bytes + count;
  for (; end - bytes >= 32; bytes += 32) {
    Bytes16 a, b;
    std::memcpy(&a, bytes, 16);
    std::memcpy(&b, bytes + 16, 16);
    if constexpr (kXor) a ^= wide, b ^= wide;
    else a |= wide, b |= wide;
    std::memcpy(bytes, &a, 16);
    std::memcpy(bytes + 16, &b, 16);
  }
  if (end - bytes >= 16) {
    Bytes16 a;
    std::memcpy(&a, bytes, 16);
    if constexpr (kXor) a ^= wide;
    else a |= wide;
    std::memcpy(bytes, &a, 16);
    bytes += 16;
  }
  if (end - bytes >= 8) {
    uint64_t a;
    std::memcpy(&a, bytes, 8);
    if constexpr (kXor) a ^= pattern * uint64_t{0x0101010101010101};
    else a |= pattern * uint64_t{0x0101010101010101};
    std::memcpy(bytes, &a, 8);
    bytes += 8;
  }
  for (; bytes != end; ++bytes) *bytes = static_cast<uint8_t>(kXor ? *bytes ^ pattern : *bytes | pattern);
}

class Machine {
  // First, so that it exists before the DOS view of it is made. Not cleared by the
  // constructor: PowerOn clears it, unless it is known to hold the zeros that static storage
  // starts with (a megabyte cleared at every start of a program would cost more than a run).
  uint8_t memory_[0x100000];

 public:
  static constexpr uint32_t kMemoryBytes = 0x100000;
  static constexpr uint32_t kVideoWindow = uint32_t{platform::kVideoSegment} << 4;
  static constexpr uint32_t kTextMemory = uint32_t{platform::kTextSegment} << 4;
  static constexpr uint32_t kTextBytes = 0x4000;
  static constexpr uint16_t kFirstMcb = 0x0100;
  static constexpr uint16_t kFirstFreeSegment = 0x0800;
  static constexpr size_t kViolationsKept = 64;

  // A range of linear addresses, end exclusive.
  struct LinearRange {
    uint32_t start, end;
    bool Holds(uint32_t linear, uint32_t bytes) const { return linear >= start && linear + bytes <= end; }
  };

  Machine() : dos(&memory_[0]) {}
  // A machine in static storage, whose memory the program starts with as zeros.
  struct InStaticStorage {};
  explicit Machine(InStaticStorage) : vga(VgaModel::InStaticStorage{}), dos(&memory_[0]), memoryClear_(true) {}
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  void PowerOn(const MachineOptions& options = {});

  // --- the driver's side (through the platform functions) ---------------------------------
  // A byte inside the cell or block that held the last run is taken at once, as a far word
  // below is; the rest goes through every rule.
  uint8_t ReadByte(FarPtr p) {
    const uint32_t linear = Linear(p.segment, p.offset);
    return lastReadable_.Holds(linear, 1) ? memory_[linear] : ReadByteChecked(p);
  }
  void WriteByte(FarPtr p, uint8_t v) {
    const uint32_t linear = Linear(p.segment, p.offset);
    if (lastWritable_.Holds(linear, 1)) memory_[linear] = v;
    else WriteByteChecked(p, v);
  }
  // Far words, the span table's and the zoom table's traffic.
  uint16_t ReadWord(FarPtr p) {
    const uint32_t linear = Linear(p.segment, p.offset);
    if (p.offset == 0xFFFF || !lastReadable_.Holds(linear, 2)) return ReadWordChecked(p);
    return static_cast<uint16_t>(memory_[linear] | (memory_[linear + 1] << 8));
  }
  void WriteWord(FarPtr p, uint16_t v) {
    const uint32_t linear = Linear(p.segment, p.offset);
    if (p.offset == 0xFFFF || !lastWritable_.Holds(linear, 2)) return WriteWordChecked(p, v);
    memory_[linear] = static_cast<uint8_t>(v);
    memory_[linear + 1] = static_cast<uint8_t>(v >> 8);
  }
  void FillWords(FarPtr p, uint16_t words, uint16_t v);
  void VideoToFar(FarPtr dst, uint16_t offset, uint16_t count);
  void FarToVideo(uint16_t offset, FarPtr src, uint16_t count);
  void Interrupt(uint8_t vector, platform::IntRegs& regs);
  void NoteVideoWriteOutside(uint16_t offset);
  void Plant(const Fault& fault);

  // Ports: every write goes into the adapter's log, and to the VGA where there is one.
  void WritePort(uint16_t port, uint8_t v) {
    adapter.WritePort(port, v);
    if (vgaWindow_) vga.WritePort(port, v);
  }
  uint8_t ReadPort(uint16_t port) { return vgaWindow_ ? vga.ReadPort(port) : 0xFF; }

  // Video memory through the window. Kept inline: they are on every pixel path.
  uint8_t VideoRead(uint16_t offset) {
    ++videoReads;
    if (vgaWindow_) return vga.ReadWindow(offset);
    return adapter.Window()[offset];
  }
  void VideoWrite(uint16_t offset, uint8_t v) {
    ++videoWrites;
    if (vgaWindow_) {
      if (!vga.Displayed(offset)) NoteVideoWriteOutside(offset);
      return vga.WriteWindow(offset, v);
    }
    if ((offset & 0x7FFF) >= kDisplayedHalfBytes) NoteVideoWriteOutside(offset);
    adapter.Window()[offset] = v;
    adapter.MarkWritten(offset);
  }
  void VideoFill(uint16_t offset, uint16_t count, uint8_t v) {
    if (!RunDisplayed(offset, count)) {
      for (uint16_t i = 0; i < count; ++i) VideoWrite(static_cast<uint16_t>(offset + i), v);
      return;
    }
    if (count == 0) return;
    videoWrites += count;
    adapter.MarkWritten(offset, count);
    std::memset(adapter.Window() + offset, v, count);
  }
  // `count` bytes from `offset`, each combined with `pattern` by OR (kXor false) or XOR.
  template <bool kXor>
  void VideoCombineRun(uint16_t offset, uint16_t count, uint8_t pattern) {
    if (!RunDisplayed(offset, count)) {
      for (uint16_t i = 0; i < count; ++i) {
        const uint16_t at = static_cast<uint16_t>(offset + i);
        const uint8_t old = VideoRead(at);
        VideoWrite(at, static_cast<uint8_t>(kXor ? old ^ pattern : old | pattern));
      }
      return;
    }
    if (count == 0) return;
    videoReads += count;
    videoWrites += count;
    adapter.MarkWritten(offset, count);
    CombineBytes<kXor>(adapter.Window() + offset, count, pattern);
  }
  void ClearWindow();

  // --- the harness's side -------------------------------------------------------------------
  void BeginDriverCall(const std::vector<HostCell>& writable = {});
  void EndDriverCall();
  bool DriverRunning() const { return driverRunning_; }

  uint8_t Peek(uint32_t linear) const { return memory_[linear & 0xFFFFF]; }
  uint16_t PeekWord(uint32_t linear) const {
    return static_cast<uint16_t>(Peek(linear) | (Peek(linear + 1) << 8));
  }
  void Poke(uint32_t linear, uint8_t v) {
    memoryClear_ = false;
    memory_[linear & 0xFFFFF] = v;
  }
  void PokeWord(uint32_t linear, uint16_t v) {
    Poke(linear, static_cast<uint8_t>(v));
    Poke(linear + 1, static_cast<uint8_t>(v >> 8));
  }
  // Whoever holds the pointer may write anything: the memory no longer counts as clear.
  uint8_t* Memory() {
    memoryClear_ = false;
    return memory_;
  }

  // DOS services used by the harness itself (allocations are owned as asked).
  DosReply HostAllocate(uint16_t paragraphs, uint16_t owner) { return dos.Allocate(paragraphs, owner); }

  static uint32_t Linear(uint16_t segment, uint16_t offset) {
    return ((uint32_t{segment} << 4) + offset) & 0xFFFFF;
  }

  // --- state, all of it -------------------------------------------------------------------
  AdapterModel adapter;
  VgaModel vga;  // there only with Display::Vga
  DosMemory dos;
  std::string dosStdout;
  uint8_t biosMode = 3, biosPage = 0, cursorRow = 0, cursorCol = 0;
  std::vector<uint8_t> biosModeCalls;  // every mode set through the BIOS, in order
  bool interruptsEnabled = true;
  uint16_t imageSegment = 0;
  uint64_t videoReads = 0, videoWrites = 0;
  std::vector<std::string> violations;  // the first kViolationsKept findings
  uint64_t violationCount = 0;

 private:
  // Faults wait side by side until their request comes; each strikes once.
  struct PlantedFaults {
    std::vector<uint64_t> refused, granted;  // request numbers since power-on
    std::vector<uint16_t> refusedSizes;
    bool reportMode = false;
    uint8_t reportedMode = 0, reportedPage = 0;
  };
  static constexpr uint16_t kDisplayedHalfBytes = 100 * 180;

  // True when the run lies wholly in the displayed rows of one half of the adapter's window.
  // The VGA's window goes byte by byte.
  bool RunDisplayed(uint16_t offset, uint16_t count) const {
    return !vgaWindow_ && (offset & 0x7FFFu) + uint32_t{count} <= kDisplayedHalfBytes;
  }

  void Violation(const std::string& what);
  bool MayWrite(uint32_t linear);
  bool InFreeBlock(uint32_t linear);
  // Whether the running driver may write (read) all `bytes` from `linear`: one writable cell
  // or own block holds them all (no free block meets them).
  bool MayWriteRun(uint32_t linear, uint32_t bytes);
  bool MayReadRun(uint32_t linear, uint32_t bytes);
  // The same for a run through a far pointer, which must also stay inside its segment and
  // in conventional memory; false sends the caller byte by byte.
  bool RunMayBeWritten(FarPtr p, uint32_t bytes);
  bool RunMayBeRead(FarPtr p, uint32_t bytes);
  uint8_t ReadByteChecked(FarPtr p);
  void WriteByteChecked(FarPtr p, uint8_t v);
  uint16_t ReadWordChecked(FarPtr p);
  void WriteWordChecked(FarPtr p, uint16_t v);
  void RefreshBlocks();
  void ForgetRuns();
  void Dos(platform::IntRegs& regs);
  DosReply MemoryRequest(uint16_t paragraphs, uint16_t resizedSegment, uint16_t owner, bool allocate);
  void Bios(platform::IntRegs& regs);

  bool driverRunning_ = false;
  bool vgaWindow_ = false;  // the VGA is there and owns the window
  // True while memory holds only the zeros it was made with, so that the first power-on has
  // nothing to clear. Whatever may write memory ends it for good: Poke and Memory(), the
  // checked writes, and anything that opens a cell or block to the unchecked ones.
  bool memoryClear_ = false;
  std::vector<HostCell> writable_;
  std::vector<BlockInfo> blocks_;  // the chain as last walked, for the access rules
  // The cell or block that last held a whole run, tried first; emptied when the rules change.
  LinearRange lastWritable_{0, 0};
  LinearRange lastReadable_{0, 0};
  uint64_t memoryRequests_ = 0;
  PlantedFaults faults_;
};

// The one machine the hosted platform functions act on.
extern Machine theMachine;

}  // namespace gm720::sim
