/*
 * Keeps two PCs in step by forwarding the host's changes to both, and makes a driver call fail
 * when the two show different results afterwards. DriverInit and CallEntry run the hosted build,
 * then the image, and pass both outcomes to Compared, which deals with refused calls before
 * Difference walks through memory, logs and DOS state. LoadImage records the segment that
 * CallEntry needs to translate entry addresses, and portsCompared_ remembers how far the port logs
 * have already been matched. CompareSequences runs generated scripts through the runner on such a
 * pair and stops at the first failure.
 */
#include "emulated/twin.h"

#include <algorithm>
#include <cstring>

#include "entries/entry_table.h"
#include "frame/image_layout.h"
#include "host/runner.h"

namespace gm720::host {

namespace {

using sim::Hex;

// Little-endian: bytes 34 12 give 1234. The shift binds tighter than the or, so only the second
// byte moves up.
uint16_t PeekWord(const Backend& be, uint32_t at) {
  return static_cast<uint16_t>(be.Peek(at) | be.Peek(at + 1) << 8);
}

// Compares the raw bytes, so any padding inside T counts as content.
template <class T>
bool SameBytes(const T& x, const T& y) {
  return std::memcmp(&x, &y, sizeof(T)) == 0;
}

// The slot whose EntryTable word in the image at `entry.segment` is `entry.offset`, or -1.
int SlotOf(const Backend& be, FarPtr entry) {
  // The table holds one offset word per slot, so slot 3 lies 6 bytes in. If two slots hold the
  // same offset, the lower one is returned.
  const uint32_t table = sim::Machine::Linear(entry.segment, kEntryTableOffset);
  for (int slot = 0; slot < kEntryCount; ++slot)
    if (PeekWord(be, table + 2 * static_cast<uint32_t>(slot)) == entry.offset) return slot;
  return -1;
}

}  // namespace

void TwinBackend::PowerOn() {
  a_.PowerOn();
  b_.PowerOn();
  // This is an index into both port logs; left at its old value it would make Difference skip
  // writes numbered below it.
  portsCompared_ = 0;
}

// Both builds get the larger of the two image blocks, so DOS's chain is the same in both.
uint16_t TwinBackend::ImageBlockParagraphs() const {
  return std::max(a_.ImageBlockParagraphs(), b_.ImageBlockParagraphs());
}

// Only the hosted reply is returned. A different outcome in the image's PC shows up after the next
// driver call, when Difference compares the chains of blocks.
sim::DosReply TwinBackend::DosAllocate(uint16_t paragraphs, uint16_t owner) {
  b_.DosAllocate(paragraphs, owner);
  return a_.DosAllocate(paragraphs, owner);
}

sim::DosReply TwinBackend::DosFree(uint16_t segment) {
  b_.DosFree(segment);
  return a_.DosFree(segment);
}

void TwinBackend::LoadImage(uint16_t segment) {
  a_.LoadImage(segment);
  b_.LoadImage(segment);
  // CallEntry recognises table entries by this segment and reads the image's table there, so the
  // load has to come before the calls.
  imageSegment_ = segment;
}

void TwinBackend::SetBiosMode(uint8_t mode, uint8_t page) {
  a_.SetBiosMode(mode, page);
  b_.SetBiosMode(mode, page);
}

void TwinBackend::Plant(const sim::Fault& fault) {
  a_.Plant(fault);
  b_.Plant(fault);
}

// Host writes land at the same linear address in both PCs, so they introduce no difference of
// their own.
void TwinBackend::Poke(uint32_t linear, uint8_t value) {
  a_.Poke(linear, value);
  b_.Poke(linear, value);
}

void TwinBackend::PokeBytes(uint32_t linear, const uint8_t* bytes, size_t n) {
  a_.PokeBytes(linear, bytes, n);
  b_.PokeBytes(linear, bytes, n);
}

void TwinBackend::FillBytes(uint32_t linear, uint8_t value, size_t n) {
  a_.FillBytes(linear, value, n);
  b_.FillBytes(linear, value, n);
}

// The cells the driver may write double as the out cells compared afterwards.
CallOutcome TwinBackend::DriverInit(FarPtr record, const std::vector<sim::HostCell>& writable) {
  const CallOutcome x = a_.DriverInit(record, writable);
  const CallOutcome y = b_.DriverInit(record, writable);
  // R differs by design: the image's own resident size against the hosted 0x4D0.
  return Compared(ResultKind::None, x, y, writable);
}

// The runner finds entries through the hosted build's EntryTable; the image's table is
// read for the same slot, wherever its own entries lie.
CallOutcome TwinBackend::CallEntry(FarPtr entry, const std::vector<uint16_t>& pushed,
                                   const std::vector<sim::HostCell>& writable) {
  // An entry outside the image segment, or absent from the table, gives -1: both builds are then
  // called at the same address and AX and DX are not compared. For slot 5 the image's offset is
  // the word 10 bytes into its own table, whatever offset the hosted build uses.
  const int slot = entry.segment == imageSegment_ ? SlotOf(a_, entry) : -1;
  const uint32_t imageTable = sim::Machine::Linear(imageSegment_, kEntryTableOffset);
  const FarPtr imageEntry =
      slot < 0 ? entry : FarPtr{PeekWord(b_, imageTable + 2 * static_cast<uint32_t>(slot)), imageSegment_};
  const CallOutcome x = a_.CallEntry(entry, pushed, writable);
  const CallOutcome y = b_.CallEntry(imageEntry, pushed, writable);
  return Compared(slot < 0 ? ResultKind::None : EntryTable[slot].result, x, y, writable);
}

NewViolations TwinBackend::TakeViolations() {
  NewViolations both;
  const char* names[2] = {"hosted: ", "image: "};
  Backend* pcs[2] = {&a_, &b_};
  for (int i = 0; i < 2; ++i) {
    NewViolations v = pcs[i]->TakeViolations();
    for (std::string& t : v.texts) both.texts.push_back(names[i] + t);
    both.notKept += v.notKept;
  }
  return both;
}

// The outcome starts as the hosted one, so AX and DX come from there, while the instruction count
// and stack use are the image's.
CallOutcome TwinBackend::Compared(ResultKind result, const CallOutcome& x, const CallOutcome& y,
                                  const std::vector<sim::HostCell>& outCells) {
  CallOutcome r = x;
  r.instructions = y.instructions;
  r.stackUse = y.stackUse;
  // If both refused, the hosted error stands; if one did, the message names that build and carries
  // its error. Difference is not run in either case, so portsCompared_ stays where it was.
  if (!x.ok || !y.ok) {
    if (x.ok != y.ok)
      r.error = std::string("only the ") + (x.ok ? "image" : "hosted build") +
                " refused the call: " + (x.ok ? y.error : x.error);
    r.ok = false;
    return r;
  }
  const std::string difference = Difference(result, x, y, outCells);
  if (!difference.empty()) {
    r.ok = false;
    r.error = "the builds differ: " + difference;
  }
  return r;
}

// Returns at the first mismatch, in the order result, out cells, video memory, ports, DOS and
// BIOS, then the driver's own data. Several later steps rely on an earlier one having matched.
std::string TwinBackend::Difference(ResultKind result, const CallOutcome& x, const CallOutcome& y,
                                    const std::vector<sim::HostCell>& outCells) {
  switch (result) {
    case ResultKind::None: break;
    case ResultKind::Byte:
      if ((x.ax & 0xFF) != (y.ax & 0xFF))
        return "AL: hosted " + Hex(x.ax & 0xFF, 2) + ", image " + Hex(y.ax & 0xFF, 2);
      break;
    // A far pointer is DX:AX, so after DX matches it falls through to the AX comparison that a
    // plain word uses.
    case ResultKind::FarPointer:
      if (x.dx != y.dx) return "DX: hosted " + Hex(x.dx, 4) + ", image " + Hex(y.dx, 4);
      [[fallthrough]];
    case ResultKind::Word:
      if (x.ax != y.ax) return "AX: hosted " + Hex(x.ax, 4) + ", image " + Hex(y.ax, 4);
      break;
  }
  for (const sim::HostCell& cell : outCells)
    for (uint32_t k = cell.linear; k < cell.linear + cell.bytes; ++k)
      if (a_.Peek(k) != b_.Peek(k))
        return "host cell at linear " + Hex(k, 5) + ": hosted " + Hex(a_.Peek(k), 2) + ", image " +
               Hex(b_.Peek(k), 2);

  const std::vector<uint8_t> va = a_.VideoMemory(), vb = b_.VideoMemory();
  // Equal vectors skip the scan. The index runs through both banks in turn: k = 10005 is bank
  // 0x40, offset 0005.
  for (size_t k = 0; va != vb && k < va.size(); ++k)
    if (va[k] != vb[k])
      return "video memory: bank " + std::string(k >= 0x10000 ? "0x40" : "0x00") + " offset " +
             Hex(k & 0xFFFF, 4) + ": hosted " + Hex(va[k], 2) + ", image " + Hex(vb[k], 2);

  const sim::PortLog& pa = a_.PortLog();
  const sim::PortLog& pb = b_.PortLog();
  // Starts at the first write that is both uncompared and still held by both logs. With 100
  // compared and the logs beginning at 120 and 110, it starts at 120.
  const uint64_t held = std::max({portsCompared_, pa.first(), pb.first()});
  for (uint64_t k = held; k < std::max(pa.size(), pb.size()); ++k) {
    // Reached when one log runs out, after the writes common to both have matched, so a wrong
    // value is reported before a wrong count.
    if (k >= pa.size() || k >= pb.size())
      return "port log: hosted " + std::to_string(pa.size()) + " writes, image " + std::to_string(pb.size());
    if (pa[k].port != pb[k].port || pa[k].value != pb[k].value)
      return "port write " + std::to_string(k) + ": hosted " + Hex(pa[k].port, 3) + "=" +
             Hex(pa[k].value, 2) + ", image " + Hex(pb[k].port, 3) + "=" + Hex(pb[k].value, 2);
  }
  // The next call's comparison resumes here instead of going over matched writes again.
  portsCompared_ = pa.size();

  if (a_.DosStdout() != b_.DosStdout()) return "DOS output";
  const BiosSnapshot ba = a_.Bios(), bb = b_.Bios();
  if (ba.mode != bb.mode || ba.page != bb.page || ba.cursorRow != bb.cursorRow ||
      ba.cursorCol != bb.cursorCol)
    return "video BIOS state";
  const std::vector<sim::BlockInfo> da = a_.DosBlocks(), db = b_.DosBlocks();
  // Equal counts come first because the loop below uses one index for both chains.
  if (da.size() != db.size())
    return "DOS chain: hosted " + std::to_string(da.size()) + " blocks, image " + std::to_string(db.size());
  for (size_t k = 0; k < da.size(); ++k) {
    // A DriverInit that shrinks the image's block keeps each build's own resident size, so
    // that block and the free block after it may split their paragraphs differently.
    const bool imageBlock = da[k].owner == sim::kOwnerImage && db[k].owner == sim::kOwnerImage;
    // The free block may start at a different place but must end at the same one: hosted 104E+8FB2
    // and image 1061+8F9F both end at A000 and pass.
    const bool afterImage = k > 0 && da[k - 1].owner == sim::kOwnerImage && da[k].owner == sim::kOwnerFree;
    // Only the size of the image's block is excused; a different segment falls through to the
    // strict comparison.
    if (imageBlock && da[k].segment == db[k].segment) continue;
    if (afterImage && da[k].owner == db[k].owner &&
        da[k].segment + da[k].paragraphs == db[k].segment + db[k].paragraphs)
      continue;
    if (da[k].segment != db[k].segment || da[k].paragraphs != db[k].paragraphs || da[k].owner != db[k].owner)
      return "DOS block " + std::to_string(k) + ": hosted " + Hex(da[k].segment, 4) + "+" +
             Hex(da[k].paragraphs, 4) + ", image " + Hex(db[k].segment, 4) + "+" + Hex(db[k].paragraphs, 4);
  }

  const DriverInfo ia = a_.ReadInfo(), ib = b_.ReadInfo();
  if (!SameBytes(ia, ib)) return "DriverInfo";
  // Segment 0 is taken as no buffer and skips the comparison. The two DriverInfos have just
  // matched, so the hosted pointer gives the right base for both PCs.
  if (ia.scratchBuffer.segment != 0) {
    const uint32_t base = sim::Machine::Linear(ia.scratchBuffer.segment, ia.scratchBuffer.offset);
    for (uint32_t k = 0; k < 0x4000; ++k)
      if (a_.Peek(base + k) != b_.Peek(base + k))
        return "ScratchBuffer offset " + Hex(k, 4) + ": hosted " + Hex(a_.Peek(base + k), 2) + ", image " +
               Hex(b_.Peek(base + k), 2);
  }
  for (uint32_t k = 0; k < sim::Machine::kTextBytes; ++k) {
    const uint32_t at = sim::Machine::kTextMemory + k;
    if (a_.Peek(at) != b_.Peek(at))
      return "text memory offset " + Hex(k, 4) + ": hosted " + Hex(a_.Peek(at), 2) + ", image " +
             Hex(b_.Peek(at), 2);
  }
  const DriverState sa = a_.ReadState(), sb = b_.ReadState();
  if (!SameBytes(sa, sb)) {
    const auto* x8 = reinterpret_cast<const uint8_t*>(&sa);
    const auto* y8 = reinterpret_cast<const uint8_t*>(&sb);
    // memcmp has already found a difference, so the scan below stops inside the struct without a
    // bound of its own.
    size_t k = 0;
    while (x8[k] == y8[k]) ++k;
    return "DriverState byte " + std::to_string(k) + ": hosted " + Hex(x8[k], 2) + ", image " + Hex(y8[k], 2);
  }
  return {};
}

// With count 0 nothing runs and the result is a pass. One TwinBackend serves all the sequences,
// and the totals include the sequence that failed.
SequenceRun CompareSequences(Backend& hosted, Backend& image, uint32_t first, uint32_t count,
                             const SequenceOptions& options) {
  SequenceRun run;
  TwinBackend twin(hosted, image);
  for (uint32_t n = 0; n < count; ++n) {
    const uint32_t seed = first + n;
    const Script script = RandomSequence(seed, options);
    const RunResult result = RunScriptUntilError(script, twin);
    ++run.sequences;
    for (const CallRecord& call : result.calls) {
      // Records with a negative slot are left out of the call count, though their instructions,
      // where known, are still added.
      run.calls += call.slot >= 0;
      run.instructions += call.instructions.value_or(0);
    }
    // The standing rule holds beyond the limits too: a finding fails like a difference.
    int failingLine = 0;
    // A run error takes precedence over violations; without one, the first violation supplies the
    // line and the message.
    if (result.error) {
      failingLine = result.error->line();
      run.failure = result.error->what();
    } else if (!result.violations.empty()) {
      const Violation& v = result.violations.front();
      failingLine = v.line;
      run.failure = script.name + ":" + std::to_string(v.line) + ": " + v.entry + ": " + v.text;
    } else {
      continue;
    }
    run.passed = false;
    run.seed = seed;
    // Statements after the failing line are dropped, so the saved script ends at the failure.
    for (const Statement& s : script.statements)
      if (s.line <= failingLine) run.script += StatementText(s) + "\n";
    return run;
  }
  return run;
}

}  // namespace gm720::host
