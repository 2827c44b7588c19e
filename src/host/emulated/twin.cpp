/*
 * Runs the same calls on two backends, the hosted driver and the image, and reports the first
 * observable difference. Start brings both to the same initial state and must come before Step,
 * which places a statement's data in each machine and calls the entry through that build's own
 * table. Both end in Compare when their calls were made. The host block's segment, the extent of
 * the last call's data, the result registers and the count of compared port writes carry over from
 * one step to the next.
 */
#include "host/emulated/twin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "frame/entry_table.h"
#include "host/host_memory.h"
#include "host/runner.h"

namespace gm720::host {

namespace {

// Room for the largest data a generated call places.
constexpr uint16_t kTwinHostParagraphs = 0x200;

uint32_t Linear(FarPtr p) { return sim::Machine::Linear(p.segment, p.offset); }

// The digit count is a minimum: shorter values are padded with zeros, longer ones are not cut.
std::string Hex(uint32_t v, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(v));
  return text;
}

// Words are stored low byte first, as on the 8086: bytes 34 12 read as 0x1234.
uint16_t PeekWord(const Backend& be, uint32_t at) {
  return static_cast<uint16_t>(be.Peek(at) | be.Peek(at + 1) << 8);
}

void PokeWord(Backend& be, uint32_t at, uint16_t v) {
  be.Poke(at, static_cast<uint8_t>(v));
  be.Poke(at + 1, static_cast<uint8_t>(v >> 8));
}

// Compares raw bytes, padding included, so T must be plain data that both sides fill in the same
// way.
template <class T>
bool SameBytes(const T& x, const T& y) {
  return std::memcmp(&x, &y, sizeof(T)) == 0;
}

}  // namespace

// Moves both machines' new findings into the step, hosted ones first, each marked with the build
// it came from.
void Twin::Violations(TwinStep& step) {
  const char* names[2] = {"hosted: ", "image: "};
  Backend* both[2] = {&a_, &b_};
  for (int i = 0; i < 2; ++i) {
    NewViolations v = both[i]->TakeViolations();
    for (std::string& t : v.texts) step.violations.push_back(names[i] + t);
  }
}

// Powers both machines on and initialises the driver in each. A DriverInit that fails leaves made
// false, and the states are then not compared.
TwinStep Twin::Start(uint16_t signature) {
  TwinStep step;
  uint16_t image[2] = {};
  Backend* both[2] = {&a_, &b_};
  // Both builds get the larger of the two image blocks, so DOS's chain is the same in both.
  const uint16_t imageParagraphs = std::max(a_.ImageBlockParagraphs(), b_.ImageBlockParagraphs());
  for (int i = 0; i < 2; ++i) {
    Backend& be = *both[i];
    be.PowerOn();
    // One host_ serves both machines. That holds because both make the same allocations in the
    // same order after power-on.
    host_ = be.DosAllocate(kTwinHostParagraphs, sim::kOwnerHost).ax;
    image[i] = be.DosAllocate(imageParagraphs, sim::kOwnerImage).ax;
    // Clears the whole host block, 0x200 paragraphs of 16 bytes or 8192 bytes, so that both calls
    // start from equal memory.
    for (uint32_t k = 0; k < uint32_t{kTwinHostParagraphs} * 16; ++k) be.Poke(Linear(FarPtr{0, host_}) + k, 0);
    be.LoadImage(image[i]);
    // The load record gets the signature word at offset 6 and 0xCC filler in the bytes around it.
    // The whole record is compared later, so a field that only one build writes shows up against
    // the filler.
    const uint32_t rec = Linear(FarPtr{kLoadRecordOffset, host_});
    for (int k = 0; k < 6; ++k) be.Poke(rec + k, 0xCC);
    PokeWord(be, rec + 6, signature);
    PokeWord(be, rec + 8, 0xCCCC);
    const CallOutcome r = be.DriverInit(FarPtr{kLoadRecordOffset, host_}, {sim::HostCell{rec, kLoadRecordBytes}});
    if (!r.ok) {
      step.made = step.same = false;
      step.difference = std::string(i ? "image" : "hosted") + " DriverInit: " + r.error;
    }
    if (i == 1) step.instructions = r.instructions.value_or(0);
  }
  // No call data has been placed yet, so the first Step has nothing to clear. Port comparison
  // starts at zero to take in the writes made by DriverInit.
  lastExtent_ = 0;
  portsCompared_ = 0;
  outCells_ = {{Linear(FarPtr{kLoadRecordOffset, host_}), kLoadRecordBytes}};
  lastResult_ = ResultKind::None;  // R differs by design: the image's own size against 0x4D0
  // Collected before the early return, so a failed start still carries its findings.
  Violations(step);
  if (!step.made) return step;
  return Compare(step);
}

// Makes one statement on both machines. Kinds other than a call or a BIOS mode set do nothing and
// return a step that counts as the same.
TwinStep Twin::Step(const Statement& s) {
  TwinStep step;
  if (s.kind == StatementKind::BiosMode) {  // the host's own mode set, as @bios-mode asks
    a_.SetBiosMode(static_cast<uint8_t>(s.a), static_cast<uint8_t>(s.b));
    b_.SetBiosMode(static_cast<uint8_t>(s.a), static_cast<uint8_t>(s.b));
    // Nothing is compared here; a difference left by the mode set appears in the Compare of the
    // next call.
    return step;
  }
  if (s.kind != StatementKind::Call) return step;
  const EntrySpec& spec = EntryTable[s.slot];
  Backend* both[2] = {&a_, &b_};
  std::vector<std::pair<uint32_t, uint8_t>> outs;
  // Copied before the loop because the first pass overwrites lastExtent_. Both machines must clear
  // the extent of the previous call, not that of this one.
  const uint32_t clear = lastExtent_;
  for (int i = 0; i < 2; ++i) {
    Backend& be = *both[i];
    const PlacedCall placed = PlaceCallData(be, host_, s, clear);
    // Emptied for each machine, so the list holds this call's out cells once and not twice.
    outs.clear();
    for (size_t k = 0; k < s.args.size(); ++k)
      if (s.args[k].form == ArgForm::Out) outs.emplace_back(Linear(placed.cells[k]), s.args[k].outBytes);
    lastExtent_ = placed.extent;
    // After DriverInit the record holds the entry table's far pointer at offset 2, the offset word
    // before the segment word.
    const uint32_t table = Linear(FarPtr{kLoadRecordOffset, host_}) + 2;
    const FarPtr entries{PeekWord(be, table), PeekWord(be, table + 2)};
    // The table holds near offsets, two bytes a slot, in the table's own segment: slot 5 is the
    // word 10 bytes in. It is read from each machine, so the two builds may place their entries
    // differently.
    const FarPtr entry{PeekWord(be, Linear(FarAdd(entries, static_cast<uint16_t>(2 * s.slot)))), entries.segment};
    const CallOutcome r = be.CallEntry(entry, placed.pushed, placed.writable);
    if (!r.ok) {
      step.made = step.same = false;
      // When both calls fail, the hosted message is kept.
      if (step.difference.empty()) step.difference = std::string(i ? "image " : "hosted ") + spec.name + ": " + r.error;
    }
    lastAx_[i] = r.ax;
    lastDx_[i] = r.dx;
    if (i == 1) step.instructions = r.instructions.value_or(0);
  }
  outCells_ = outs;
  lastResult_ = spec.result;
  Violations(step);
  if (!step.made) return step;
  return Compare(step);
}

// Checks from the call's results outward to memory, ports, DOS and BIOS, and stops at the first
// mismatch. DriverState comes last, so a difference the host could see is named before an internal
// one.
TwinStep Twin::Compare(TwinStep step) {
  const auto differ = [&](const std::string& what) {
    step.same = false;
    step.difference = what;
    return step;
  };
  switch (lastResult_) {
    case ResultKind::None: break;
    case ResultKind::Byte:
      // Only AL carries a byte result, so differing values in AH are ignored.
      if ((lastAx_[0] & 0xFF) != (lastAx_[1] & 0xFF))
        return differ("AL: hosted " + Hex(lastAx_[0] & 0xFF, 2) + ", image " + Hex(lastAx_[1] & 0xFF, 2));
      break;
    case ResultKind::FarPointer:
      if (lastDx_[0] != lastDx_[1]) return differ("DX: hosted " + Hex(lastDx_[0], 4) + ", image " + Hex(lastDx_[1], 4));
      // A far pointer has its segment in DX and its offset in AX, so the word check completes it.
      [[fallthrough]];
    case ResultKind::Word:
      if (lastAx_[0] != lastAx_[1]) return differ("AX: hosted " + Hex(lastAx_[0], 4) + ", image " + Hex(lastAx_[1], 4));
      break;
  }
  for (const auto& [at, bytes] : outCells_)
    for (uint32_t k = 0; k < bytes; ++k)
      if (a_.Peek(at + k) != b_.Peek(at + k))
        return differ("host cell at linear " + Hex(at + k, 5) + ": hosted " + Hex(a_.Peek(at + k), 2) + ", image " +
                      Hex(b_.Peek(at + k), 2));

  const std::vector<uint8_t> va = a_.VideoMemory(), vb = b_.VideoMemory();
  // Comparing the whole vectors first skips the search when they are equal. Bank 0x40 follows bank
  // 0x00, so index 0x10005 is reported as bank 0x40 offset 0005.
  for (size_t k = 0; va != vb && k < va.size(); ++k)
    if (va[k] != vb[k])
      return differ("video memory: bank " + std::string(k >= 0x10000 ? "0x40" : "0x00") + " offset " +
                    Hex(k & 0xFFFF, 4) + ": hosted " + Hex(va[k], 2) + ", image " + Hex(vb[k], 2));

  const std::vector<sim::PortWriteRecord>& pa = a_.PortLog();
  const std::vector<sim::PortWriteRecord>& pb = b_.PortLog();
  // Only writes since the last agreeing step are compared. With 40 already compared and logs of 45
  // and 44, writes 40 to 43 are checked by value and the lengths are reported at 44.
  for (size_t k = portsCompared_; k < std::max(pa.size(), pb.size()); ++k) {
    if (k >= pa.size() || k >= pb.size())
      return differ("port log: hosted " + std::to_string(pa.size()) + " writes, image " + std::to_string(pb.size()));
    if (pa[k].port != pb[k].port || pa[k].value != pb[k].value)
      return differ("port write " + std::to_string(k) + ": hosted " + Hex(pa[k].port, 3) + "=" + Hex(pa[k].value, 2) +
                    ", image " + Hex(pb[k].port, 3) + "=" + Hex(pb[k].value, 2));
  }
  // Reached only when the new writes agree, so a step that differs in them leaves the count where
  // it was.
  portsCompared_ = pa.size();

  if (a_.DosStdout() != b_.DosStdout()) return differ("DOS output");
  const BiosSnapshot ba = a_.Bios(), bb = b_.Bios();
  if (ba.mode != bb.mode || ba.page != bb.page || ba.cursorRow != bb.cursorRow || ba.cursorCol != bb.cursorCol)
    return differ("video BIOS state");
  const std::vector<sim::BlockInfo> da = a_.DosBlocks(), db = b_.DosBlocks();
  if (da.size() != db.size()) return differ("DOS chain: hosted " + std::to_string(da.size()) + " blocks, image " +
                                            std::to_string(db.size()));
  // The message shows segment and size but not the owner. If both sides of it look alike, the
  // owner is what differs.
  for (size_t k = 0; k < da.size(); ++k)
    if (da[k].segment != db[k].segment || da[k].paragraphs != db[k].paragraphs || da[k].owner != db[k].owner)
      return differ("DOS block " + std::to_string(k) + ": hosted " + Hex(da[k].segment, 4) + "+" +
                    Hex(da[k].paragraphs, 4) + ", image " + Hex(db[k].segment, 4) + "+" + Hex(db[k].paragraphs, 4));

  const DriverInfo ia = a_.ReadInfo(), ib = b_.ReadInfo();
  if (!SameBytes(ia, ib)) return differ("DriverInfo");
  // A zero segment means there is no buffer to compare; otherwise all 0x4000 bytes are.
  if (ia.scratchBuffer.segment != 0) {
    const uint32_t base = Linear(ia.scratchBuffer);
    for (uint32_t k = 0; k < 0x4000; ++k)
      if (a_.Peek(base + k) != b_.Peek(base + k))
        return differ("ScratchBuffer offset " + Hex(k, 4) + ": hosted " + Hex(a_.Peek(base + k), 2) + ", image " +
                      Hex(b_.Peek(base + k), 2));
  }
  for (uint32_t k = 0; k < sim::Machine::kTextBytes; ++k) {
    const uint32_t at = sim::Machine::kTextMemory + k;
    if (a_.Peek(at) != b_.Peek(at))
      return differ("text memory offset " + Hex(k, 4) + ": hosted " + Hex(a_.Peek(at), 2) + ", image " + Hex(b_.Peek(at), 2));
  }
  const DriverState sa = a_.ReadState(), sb = b_.ReadState();
  if (!SameBytes(sa, sb)) {
    const auto* x = reinterpret_cast<const uint8_t*>(&sa);
    const auto* y = reinterpret_cast<const uint8_t*>(&sb);
    // The search needs no bound, because SameBytes has just found that some byte differs.
    size_t k = 0;
    while (x[k] == y[k]) ++k;
    return differ("DriverState byte " + std::to_string(k) + ": hosted " + Hex(x[k], 2) + ", image " + Hex(y[k], 2));
  }
  return step;
}

// Writes a statement back as a script line, so that a failing sequence can be shown as text. Kinds
// other than calls and BIOS mode sets give an empty string.
std::string StatementText(const Statement& s) {
  if (s.kind == StatementKind::BiosMode) return "@bios-mode " + std::to_string(s.a) + " " + std::to_string(s.b);
  if (s.kind != StatementKind::Call) return "";
  const EntrySpec& spec = EntryTable[s.slot];
  std::string text = spec.name;
  for (size_t i = 0; i < s.args.size(); ++i) {
    const Argument& a = s.args[i];
    text += ' ';
    switch (a.form) {
      case ArgForm::Number: {
        const ArgKind kind = spec.args[i].kind;
        // Numbers are held as unsigned words, so a signed argument is converted first: 65535 is
        // written as -1.
        text += kind == ArgKind::Int16 ? std::to_string(static_cast<int16_t>(a.number)) : std::to_string(a.number);
        break;
      }
      case ArgForm::Out: text += "out"; break;
      case ArgForm::RawPointer: text += "ptr:" + Hex(a.pointer.segment, 4) + ":" + Hex(a.pointer.offset, 4); break;
      case ArgForm::Data:
        // Each byte becomes two hex digits with no separator; empty data leaves just the prefix.
        text += "bytes:";
        for (uint8_t b : a.data) text += Hex(b, 2);
        break;
    }
  }
  return text;
}

}  // namespace gm720::host
