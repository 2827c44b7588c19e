/*
 * Simulates the PC around the driver: memory, DOS and video BIOS interrupts, and the checks on
 * what a running call touches. The inline accessors of the class act at once inside lastWritable_
 * or lastReadable_ and otherwise come here, where the address is sorted into video window, text
 * memory or the rest. MayWriteRun and MayReadRun judge a run from blocks_ and writable_ and
 * remember the range that held it. Such a range is good only while the rules stand, so the start
 * and end of a driver call and the DOS memory functions reset it.
 */
#include "platform/hosted/machine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace gm720::sim {

Machine theMachine{Machine::InStaticStorage{}};

std::string Hex(uint32_t v, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(v));
  return text;
}

namespace {

// The bytes of a DOS block, its control block left out.
Machine::LinearRange BlockRange(const BlockInfo& b) {
  const uint32_t start = uint32_t{b.segment} << 4;
  return Machine::LinearRange{start, start + (uint32_t{b.paragraphs} << 4)};
}

std::string Where(FarPtr p) { return Hex(p.segment, 4) + ":" + Hex(p.offset, 4); }

}  // namespace

void Machine::PowerOn(const MachineOptions& options) {
  // DOS writes nothing before its chain is laid out, so an unformatted chain has not either.
  if (!memoryClear_ || dos.Top() != 0) std::memset(memory_, 0, sizeof memory_);
  memoryClear_ = false;  // the chain laid out below is in memory from now on
  adapter.PowerOn();
  vgaWindow_ = options.display == Display::Vga;
  vga.PowerOn();
  dos.Format(kFirstMcb, kFirstFreeSegment, options.conventionalTop);
  dosStdout.clear();
  biosMode = options.biosMode;
  biosPage = options.biosPage;
  cursorRow = cursorCol = 0;
  biosModeCalls.clear();
  interruptsEnabled = true;
  imageSegment = 0;
  videoReads = videoWrites = 0;
  violations.clear();
  violationCount = 0;
  driverRunning_ = false;
  writable_.clear();
  memoryRequests_ = 0;
  faults_ = {};
  RefreshBlocks();
}

void Machine::Plant(const Fault& fault) {
  switch (fault.kind) {
    // Counted on from the requests already made: after three, a value of 1 strikes request 4.
    case Fault::RefuseRequest: faults_.refused.push_back(memoryRequests_ + fault.value); break;
    case Fault::GrantRequest: faults_.granted.push_back(memoryRequests_ + fault.value); break;
    case Fault::RefuseSize: faults_.refusedSizes.push_back(fault.value); break;
    case Fault::ReportMode:
      faults_.reportMode = true;
      faults_.reportedMode = static_cast<uint8_t>(fault.value);
      faults_.reportedPage = fault.page;
      break;
  }
}

void Machine::Violation(const std::string& what) {
  ++violationCount;
  if (violations.size() < kViolationsKept) violations.push_back(what);
}

// Must follow whatever changes the chain: a remembered range could otherwise still cover a block
// that has been freed or shrunk.
void Machine::RefreshBlocks() {
  dos.Walk(blocks_);
  ForgetRuns();
}

// While the driver runs, a run is taken at once only inside a cell or block already found
// to hold one; outside a call nothing is checked, so all conventional memory is such a place.
void Machine::ForgetRuns() {
  // The inline writes store inside lastWritable_ without touching this flag, so it has to fall
  // before a range is opened to them.
  memoryClear_ = false;
  lastWritable_ = lastReadable_ = driverRunning_ ? LinearRange{0, 0} : LinearRange{0, kVideoWindow};
}

bool Machine::MayWrite(uint32_t linear) { return MayWriteRun(linear, 1); }

bool Machine::InFreeBlock(uint32_t linear) { return !MayReadRun(linear, 1); }

// The run must fit one cell or one block; a run across two neighbouring cells fails here, and the
// callers of RunMayBeWritten then go byte by byte. Blocks owned by the host or DOS give no right
// to write, so only a cell opens them.
bool Machine::MayWriteRun(uint32_t linear, uint32_t bytes) {
  memoryClear_ = false;
  if (lastWritable_.Holds(linear, bytes)) return true;
  for (const HostCell& c : writable_) {
    const LinearRange cell{c.linear, c.linear + c.bytes};
    if (cell.Holds(linear, bytes)) return lastWritable_ = cell, true;
  }
  for (const BlockInfo& b : blocks_) {
    if (b.owner != kOwnerImage && b.owner != kOwnerDriver) continue;
    const LinearRange block = BlockRange(b);
    if (block.Holds(linear, bytes)) return lastWritable_ = block, true;
  }
  return false;
}

// Looser than writing: only contact with a free block refuses a read. A control block may be read
// too, but no range is remembered for it. The range is stored after the loop, once no block has
// refused the run.
bool Machine::MayReadRun(uint32_t linear, uint32_t bytes) {
  if (lastReadable_.Holds(linear, bytes)) return true;
  LinearRange holder{0, 0};
  for (const BlockInfo& b : blocks_) {
    const LinearRange block = BlockRange(b);
    if (b.owner == kOwnerFree && linear < block.end && linear + bytes > block.start) return false;
    if (block.Holds(linear, bytes)) holder = block;
  }
  if (holder.end != 0) lastReadable_ = holder;
  return true;
}

// A word at offset 0xFFFF would end at 0x10001 and is refused, so the caller splits it and FarAdd
// wraps the second byte to offset 0. Outside a driver call the ownership rules are skipped, but
// the segment and window limits still hold.
bool Machine::RunMayBeWritten(FarPtr p, uint32_t bytes) {
  memoryClear_ = false;
  const uint32_t linear = Linear(p.segment, p.offset);
  // Only a run that stays in its segment and in conventional memory is taken whole.
  if (p.offset + bytes > 0x10000 || linear + bytes > kVideoWindow) return false;
  return !driverRunning_ || MayWriteRun(linear, bytes);
}

bool Machine::RunMayBeRead(FarPtr p, uint32_t bytes) {
  const uint32_t linear = Linear(p.segment, p.offset);
  if (p.offset + bytes > 0x10000 || linear + bytes > kVideoWindow) return false;
  return !driverRunning_ || MayReadRun(linear, bytes);
}

// Video addresses go to the card, not to memory_. A read from a free block is recorded as a
// violation and still returns the byte there.
uint8_t Machine::ReadByteChecked(FarPtr p) {
  const uint32_t linear = Linear(p.segment, p.offset);
  if (linear >= kVideoWindow && linear < kVideoWindow + 0x10000)
    return VideoRead(static_cast<uint16_t>(linear - kVideoWindow));
  if (driverRunning_ && InFreeBlock(linear))
    Violation("read of " + Where(p) + ", which lies in a free DOS block");
  return memory_[linear];
}

// The window and text memory are sorted out before the ownership rule, so the driver needs no
// block or cell for them. A write that breaks the rule is recorded and still lands if it lies
// below the top of DOS memory; with a top of 0xA000, one at linear 0xF0000 is dropped.
void Machine::WriteByteChecked(FarPtr p, uint8_t v) {
  memoryClear_ = false;
  const uint32_t linear = Linear(p.segment, p.offset);
  if (linear >= kVideoWindow && linear < kVideoWindow + 0x10000) {
    VideoWrite(static_cast<uint16_t>(linear - kVideoWindow), v);
    return;
  }
  if (linear >= kTextMemory && linear < kTextMemory + kTextBytes) {
    memory_[linear] = v;
    return;
  }
  if (driverRunning_ && !MayWrite(linear)) {
    Violation("write to " + Where(p) + ", outside the driver's DOS blocks and the host cells of this call");
    if (linear >= (uint32_t{dos.Top()} << 4)) return;  // nothing is there to write
  }
  memory_[linear] = v;
}

uint16_t Machine::ReadWordChecked(FarPtr p) {
  if (!RunMayBeRead(p, 2))
    return static_cast<uint16_t>(ReadByteChecked(p) | (ReadByteChecked(FarAdd(p, 1)) << 8));
  const uint32_t linear = Linear(p.segment, p.offset);
  return static_cast<uint16_t>(memory_[linear] | (memory_[linear + 1] << 8));
}

void Machine::WriteWordChecked(FarPtr p, uint16_t v) {
  if (!RunMayBeWritten(p, 2)) {
    WriteByte(p, static_cast<uint8_t>(v));
    WriteByte(FarAdd(p, 1), static_cast<uint8_t>(v >> 8));
    return;
  }
  const uint32_t linear = Linear(p.segment, p.offset);
  memory_[linear] = static_cast<uint8_t>(v);
  memory_[linear + 1] = static_cast<uint8_t>(v >> 8);
}

// The byte count is kept in 32 bits, as 0x8000 words already make 0x10000 bytes. In the
// word-by-word path the offset wraps inside the segment.
void Machine::FillWords(FarPtr p, uint16_t words, uint16_t v) {
  if (!RunMayBeWritten(p, 2 * uint32_t{words})) {
    for (uint16_t i = 0; i < words; ++i) WriteWord(FarAdd(p, static_cast<uint16_t>(2 * i)), v);
    return;
  }
  uint8_t* bytes = memory_ + Linear(p.segment, p.offset);
  for (uint32_t i = 0; i < words; ++i) {
    bytes[2 * i] = static_cast<uint8_t>(v);
    bytes[2 * i + 1] = static_cast<uint8_t>(v >> 8);
  }
}

// A destination in video memory fails RunMayBeWritten, so a copy within the window goes byte by
// byte in rising order. The block copy thus works between separate arrays, and counts as many
// reads as the single accesses would.
void Machine::VideoToFar(FarPtr dst, uint16_t offset, uint16_t count) {
  if (vgaWindow_ || offset + uint32_t{count} > 0x10000 || !RunMayBeWritten(dst, count)) {
    for (uint16_t i = 0; i < count; ++i)
      WriteByte(FarAdd(dst, i), VideoRead(static_cast<uint16_t>(offset + i)));
    return;
  }
  videoReads += count;
  std::memcpy(memory_ + Linear(dst.segment, dst.offset), adapter.Window() + offset, count);
}

void Machine::FarToVideo(uint16_t offset, FarPtr src, uint16_t count) {
  if (!RunDisplayed(offset, count) || !RunMayBeRead(src, count)) {
    for (uint16_t i = 0; i < count; ++i)
      VideoWrite(static_cast<uint16_t>(offset + i), ReadByte(FarAdd(src, i)));
    return;
  }
  // MarkWritten needs at least one byte: with offset 0 and count 0 its last byte would come out as
  // 0xFFFFFFFF, and the mark would land far outside the array.
  if (count == 0) return;
  videoWrites += count;
  adapter.MarkWritten(offset, count);
  std::memcpy(adapter.Window() + offset, memory_ + Linear(src.segment, src.offset), count);
}

void Machine::NoteVideoWriteOutside(uint16_t offset) {
  if (!driverRunning_) return;
  if (vgaWindow_)
    return Violation("video write at offset " + Hex(offset, 4) + " of the VGA's planes, outside the displayed picture");
  Violation("video write at offset " + Hex(offset, 4) + " of bank " +
            (adapter.WindowBank() ? std::string("0x40") : std::string("0x00")) +
            ", outside the displayed rows");
}

void Machine::ClearWindow() {
  if (vgaWindow_) {
    // Through the write logic, as the stores would go, each plane the map mask lets in.
    for (uint32_t i = 0; i < VgaModel::kPlaneBytes; ++i) vga.WriteWindow(static_cast<uint16_t>(i), 0);
    videoWrites += VgaModel::kPlaneBytes;
    return;
  }
  // Goes round VideoWrite, so clearing the rows that are not displayed is no violation; the marks
  // and the write count must therefore be kept up here.
  std::memset(adapter.Window(), 0, AdapterModel::kBankBytes);
  adapter.MarkWritten(0, AdapterModel::kBankBytes);
  videoWrites += AdapterModel::kBankBytes;
}

void Machine::BeginDriverCall(const std::vector<HostCell>& writable) {
  // Set before RefreshBlocks: ForgetRuns looks at it, and with the old value would leave
  // conventional memory open to unchecked writes during the call.
  driverRunning_ = true;
  writable_ = writable;
  RefreshBlocks();
}

void Machine::EndDriverCall() {
  driverRunning_ = false;
  writable_.clear();
  ForgetRuns();
}

void Machine::Interrupt(uint8_t vector, platform::IntRegs& regs) {
  switch (vector) {
    case 0x21: Dos(regs); break;
    case 0x10: Bios(regs); break;
    default: Violation("unexpected software interrupt " + Hex(vector, 2) + "h"); break;
  }
}

void Machine::Dos(platform::IntRegs& regs) {
  const uint8_t function = static_cast<uint8_t>(regs.ax >> 8);
  const uint16_t owner = driverRunning_ ? kOwnerDriver : kOwnerHost;
  DosReply reply{true, regs.ax, regs.bx};
  switch (function) {
    case 0x09: {
      // DOS reads the string up to "$" wherever it lies; a missing "$" stops at 64 KB.
      for (uint32_t i = 0; i < 0x10000; ++i) {
        const uint8_t c = Peek(Linear(regs.ds, static_cast<uint16_t>(regs.dx + i)));
        if (c == '$') break;
        dosStdout.push_back(static_cast<char>(c));
      }
      return;
    }
    case 0x48: reply = MemoryRequest(regs.bx, 0, owner, true); break;
    case 0x49: reply = dos.Free(regs.es); break;
    case 0x4A: reply = MemoryRequest(regs.bx, regs.es, owner, false); break;
    default: Violation("unexpected DOS function " + Hex(function, 2) + "h"); return;
  }
  regs.carry = !reply.ok;
  regs.ax = reply.ax;
  // BX is replaced only when space was lacking; after another error the caller's value stays.
  if (!reply.ok && reply.ax == kErrorNoMemory) regs.bx = reply.bx;
  RefreshBlocks();
}

DosReply Machine::MemoryRequest(uint16_t paragraphs, uint16_t resizedSegment, uint16_t owner, bool allocate) {
  // Numbered before the faults are tried, so refused requests count too.
  const uint64_t n = ++memoryRequests_;
  const auto strikes = [](auto& planted, auto value) {
    const auto at = std::find(planted.begin(), planted.end(), value);
    if (at == planted.end()) return false;
    planted.erase(at);
    return true;
  };
  // A refusal by number skips the search of the size list, so a size fault stays waiting for a
  // later request.
  const bool byNumber = strikes(faults_.refused, n);
  if (byNumber || strikes(faults_.refusedSizes, paragraphs)) return DosReply{false, kErrorNoMemory, dos.LargestFree()};
  DosReply reply = allocate ? dos.Allocate(paragraphs, owner) : dos.Resize(resizedSegment, paragraphs);
  // The strike is tried first and so is used up even if the request succeeds or is a resize. When
  // 0xFF00 paragraphs are asked for and 0x5000 are free, the caller gets success and a block of
  // 0x5000.
  if (strikes(faults_.granted, n) && allocate && !reply.ok && reply.ax == kErrorNoMemory && reply.bx > 0)
    reply = dos.Allocate(reply.bx, owner);
  return reply;
}

void Machine::Bios(platform::IntRegs& regs) {
  const uint8_t function = static_cast<uint8_t>(regs.ax >> 8);
  switch (function) {
    case 0x0F: {
      const uint8_t mode = faults_.reportMode ? faults_.reportedMode : biosMode;
      const uint8_t page = faults_.reportMode ? faults_.reportedPage : biosPage;
      const uint8_t columns = (mode == 0 || mode == 1) ? 40 : 80;
      // Columns go to AH and the mode to AL: mode 3 gives 0x5003. BL is passed through.
      regs.ax = static_cast<uint16_t>((columns << 8) | mode);
      regs.bx = static_cast<uint16_t>((page << 8) | (regs.bx & 0xFF));
      break;
    }
    case 0x00:
      biosMode = static_cast<uint8_t>(regs.ax);
      biosModeCalls.push_back(biosMode);
      biosPage = 0;
      cursorRow = cursorCol = 0;
      break;
    case 0x05: biosPage = static_cast<uint8_t>(regs.ax) & 7; break;
    case 0x02:
      cursorRow = static_cast<uint8_t>(regs.dx >> 8);
      cursorCol = static_cast<uint8_t>(regs.dx);
      break;
    default: Violation("unexpected video BIOS function " + Hex(function, 2) + "h"); break;
  }
}

}  // namespace gm720::sim
