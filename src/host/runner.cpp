/*
 * Plays a parsed script statement by statement against a Backend and gathers what each call left
 * behind. RunScript goes through RunScriptUntilError to a short-lived Runner, which powers on the
 * machine, claims memory, loads the image and then executes the statements in order. The steps
 * depend on each other: loading yields the host segment, DriverInit uses it and yields the entry
 * table, and calls need both. A failure anywhere becomes a ScriptError that ends the run but keeps
 * the records made so far.
 */
#include "host/runner.h"

#include <algorithm>
#include <cstdio>

#include "host/host_memory.h"

namespace gm720::host {

namespace {

uint32_t Linear(FarPtr p) { return sim::Machine::Linear(p.segment, p.offset); }

// Serves a single run: Run moves the result out of the object, and the constructor keeps
// references to its arguments.
class Runner {
 public:
  Runner(const Script& script, Backend& backend, const PictureOptions& pictures,
         const CallObserver& afterCall)
      : script_(script), be_(backend), pictures_(pictures), afterCall_(afterCall) {}

  RunResult Run() {
    result_.script = script_.name;
    try {
      RunAll();
    } catch (const ScriptError& e) {
      result_.error = e;
    }
    // The move has to be spelled out, because a member, unlike a local variable, is copied when it
    // is returned.
    return std::move(result_);
  }

 private:
  void RunAll() {
    be_.PowerOn();
    Load();
    const std::vector<Statement>& all = script_.statements;
    // Directives are passed over in this search. A script that starts with @bios-mode and then
    // draws still counts as lacking a DriverInit, and the implied one runs before the @bios-mode.
    // A script of directives alone gets it too.
    const auto firstCall = std::find_if(all.begin(), all.end(), [](const Statement& s) {
      return s.kind == StatementKind::Call || s.kind == StatementKind::DriverInit;
    });
    if (firstCall == all.end() || firstCall->kind != StatementKind::DriverInit) {
      Statement init;
      init.kind = StatementKind::DriverInit;
      init.a = 0xA55A;  // the quiet signature: nothing printed, the block keeps its size
      init.b = 0xCCCC;
      Execute(init);
    }
    for (const Statement& s : all) Execute(s);
  }

  [[noreturn]] void Fail(int line, const std::string& message) const {
    throw ScriptError(script_.name, line, message);
  }

  // The host's block first, then the image's, as a host loads a driver.
  void Load() {
    // The calls share one area that starts over at kCallDataOffset, so the block is sized for the
    // largest single call and not for their sum. Items of 5 and 20 bytes in one call count as 16 +
    // 32 = 48.
    size_t data = 0;
    for (const Statement& s : script_.statements) {
      size_t bytes = 0;
      for (const Argument& a : s.args)
        bytes += AlignedItemBytes(a.form == ArgForm::Out ? a.outBytes : a.data.size());
      data = std::max(data, bytes);
    }
    // Adding 15 rounds up to whole paragraphs: 100 bytes give 115 / 16 = 7 paragraphs, or 112
    // bytes.
    const uint16_t hostParagraphs =
        std::max<uint16_t>(kHostBlockParagraphs, static_cast<uint16_t>((kCallDataOffset + data + 15) / 16));
    const sim::DosReply host = be_.DosAllocate(hostParagraphs, sim::kOwnerHost);
    const sim::DosReply image = be_.DosAllocate(be_.ImageBlockParagraphs(), sim::kOwnerImage);
    if (!host.ok || !image.ok) Fail(0, "DOS refused the host's or the image's block");
    host_ = host.ax;
    // Zeroing the whole block here lets PlaceCallData clear just the previous call's bytes later
    // and still start each call from zeros around its data.
    for (uint32_t i = 0; i < uint32_t{hostParagraphs} * 16; ++i) be_.Poke(Linear(FarPtr{0, host_}) + i, 0);
    be_.LoadImage(image.ax);
  }

  void Execute(const Statement& s) {
    switch (s.kind) {
      case StatementKind::DriverInit: DriverInit(s); break;
      case StatementKind::Call: Call(s); break;
      case StatementKind::BiosMode:
        be_.SetBiosMode(static_cast<uint8_t>(s.a), static_cast<uint8_t>(s.b));
        break;
      case StatementKind::LargestFree: LargestFree(s); break;
      case StatementKind::DosRefuse: be_.Plant(sim::Fault{sim::Fault::RefuseRequest, s.a}); break;
      case StatementKind::DosRefuseSize: be_.Plant(sim::Fault{sim::Fault::RefuseSize, s.a}); break;
      case StatementKind::DosGrant: be_.Plant(sim::Fault{sim::Fault::GrantRequest, s.a}); break;
      case StatementKind::BiosReports:
        be_.Plant(sim::Fault{sim::Fault::ReportMode, s.a, static_cast<uint8_t>(s.b)});
        break;
      case StatementKind::Png:
      case StatementKind::Pgm: {
        // The picture is decoded at this point of the run, so it shows the effect of the
        // statements before it and none after.
        const Screen screen = DecodeScreen(be_.VideoMemory());
        const std::string error =
            s.kind == StatementKind::Png ? WritePng(s.file, screen, pictures_) : WritePgm(s.file, screen);
        if (!error.empty()) Fail(s.line, (s.kind == StatementKind::Png ? "@png: " : "@pgm: ") + error);
        break;
      }
    }
  }

  void DriverInit(const Statement& s) {
    const FarPtr record{kLoadRecordOffset, host_};
    const uint32_t at = Linear(record);
    // A field the driver leaves alone then reads back as 0xCCCC in the view below, where zero
    // could be mistaken for an answer.
    for (int i = 0; i < 6; ++i) be_.Poke(at + i, 0xCC);  // interfaceCode and entryTable, unwritten
    PokeWord(at + 6, s.a);
    PokeWord(at + 8, s.b);
    const CallOutcome r = be_.DriverInit(record, {sim::HostCell{at, kLoadRecordBytes}});
    if (!r.ok) Fail(s.line, "DriverInit: " + r.error);

    LoadRecordView view;
    view.interfaceCode = PeekWord(at);
    view.entryTable = FarPtr{PeekWord(at + 2), PeekWord(at + 4)};
    view.hostSignature = PeekWord(at + 6);
    view.offset8 = PeekWord(at + 8);
    // Later calls look up their entries here, so a second DriverInit in the script redirects the
    // calls that follow it.
    entryTable_ = view.entryTable;

    CallRecord call;
    call.line = s.line;
    call.entry = "DriverInit";
    call.ax = r.ax;
    call.dx = r.dx;
    call.instructions = r.instructions;
    call.stackUse = r.stackUse;
    call.loadRecord = view;
    Record(std::move(call));
  }

  void Call(const Statement& s) {
    const EntryDescription& spec = EntryTable[s.slot];
    const PlacedCall placed = PlaceCallData(be_, host_, s, lastExtent_);
    lastExtent_ = placed.extent;

    // The table holds 2-byte offsets without segments; the entries lie in the table's own segment.
    // Slot 5 is read 10 bytes into the table. The word is fetched anew for each call, so a changed
    // table takes effect.
    const FarPtr entry{PeekWord(Linear(FarAdd(entryTable_, static_cast<uint16_t>(2 * s.slot)))),
                       entryTable_.segment};
    const CallOutcome r = be_.CallEntry(entry, placed.pushed, placed.writable);
    if (!r.ok) Fail(s.line, std::string(spec.name) + ": " + r.error);

    CallRecord call;
    call.line = s.line;
    call.entry = spec.name;
    call.slot = s.slot;
    call.ax = r.ax;
    call.dx = r.dx;
    call.instructions = r.instructions;
    call.stackUse = r.stackUse;
    // The cells must be read before the next call, whose PlaceCallData zeroes this area. The
    // script's arguments, the entry's description and the placed cells share one index.
    for (size_t i = 0; i < s.args.size(); ++i) {
      if (s.args[i].form != ArgForm::Out) continue;
      OutCell cell{spec.args[i].name, spec.args[i].kind, {}};
      for (size_t k = 0; k < s.args[i].outBytes; ++k)
        cell.bytes.push_back(be_.Peek(Linear(placed.cells[i]) + k));
      call.outs.push_back(std::move(cell));
    }
    Record(std::move(call));
  }

  // Reached only when the call came back ok, since a failing one throws first. The violations copy
  // the line and entry out of the record before it is moved into the result, and the observer
  // comes last so that it sees the stored record.
  void Record(CallRecord call) {
    NewViolations found = be_.TakeViolations();
    for (std::string& text : found.texts)
      result_.violations.push_back(Violation{call.line, call.entry, std::move(text)});
    if (found.notKept > 0)
      result_.violations.push_back(
          Violation{call.line, call.entry, std::to_string(found.notKept) + " more findings, not kept"});
    result_.calls.push_back(std::move(call));
    if (afterCall_) afterCall_(result_.calls.back(), be_);
  }

  // A host filler block at the bottom of the largest free block leaves exactly N paragraphs
  // free above it. DOS places first fit, so the free blocks below the largest are taken
  // whole for the moment and given back afterwards.
  void LargestFree(const Statement& s) {
    // The pointer to the largest block is compared by address below, so the loops must go over
    // this vector by reference and leave it unchanged.
    const std::vector<sim::BlockInfo> blocks = MergedBlocks(be_.DosBlocks());
    const sim::BlockInfo* largest = nullptr;
    for (const sim::BlockInfo& b : blocks)
      if (b.owner == sim::kOwnerFree && (largest == nullptr || b.paragraphs > largest->paragraphs))
        largest = &b;
    const uint16_t n = s.a;
    const uint16_t size = largest ? largest->paragraphs : 0;
    if (n >= size)
      Fail(s.line, "@largest-free: " + std::to_string(n) + " is not smaller than the largest free block (" +
                       std::to_string(size) + " paragraphs)");
    // A second free block as large as the largest is refused here as well, because it would still
    // be the largest after the filler is in place.
    for (const sim::BlockInfo& b : blocks)
      if (b.owner == sim::kOwnerFree && &b != largest && b.paragraphs > n)
        Fail(s.line, "@largest-free: another free block of " + std::to_string(b.paragraphs) +
                         " paragraphs would stay larger than " + std::to_string(n));

    std::vector<uint16_t> held;
    for (const sim::BlockInfo& b : blocks) {
      if (&b == largest) break;
      if (b.owner == sim::kOwnerFree) held.push_back(be_.DosAllocate(b.paragraphs, sim::kOwnerHost).ax);
    }
    // One paragraph goes to the header DOS puts in front of the remaining free block. With 1000
    // free and 600 wanted, the filler takes 399, the header 1, and 600 stay free.
    const sim::DosReply filler = be_.DosAllocate(static_cast<uint16_t>(size - n - 1), sim::kOwnerHost);
    // The held blocks go back before the filler is judged, so a failure does not keep them
    // allocated.
    for (uint16_t segment : held) be_.DosFree(segment);
    if (!filler.ok || filler.ax != largest->segment)
      Fail(s.line, "@largest-free: DOS did not place the filler in the largest free block");
  }

  uint16_t PeekWord(uint32_t at) const { return static_cast<uint16_t>(be_.Peek(at) | be_.Peek(at + 1) << 8); }
  void PokeWord(uint32_t at, uint16_t v) {
    be_.Poke(at, static_cast<uint8_t>(v));
    be_.Poke(at + 1, static_cast<uint8_t>(v >> 8));
  }

  const Script& script_;
  Backend& be_;
  const PictureOptions& pictures_;
  const CallObserver& afterCall_;
  RunResult result_;
  uint16_t host_ = 0;
  FarPtr entryTable_;
  // Starts at 0 because Load has already zeroed the block, leaving the first call nothing to
  // clear.
  uint32_t lastExtent_ = 0;
};

}  // namespace

PlacedCall PlaceCallData(Backend& backend, uint16_t hostSegment, const Statement& call, uint32_t clear) {
  backend.FillBytes(Linear(FarPtr{kCallDataOffset, hostSegment}), 0, clear);
  PlacedCall placed;
  placed.pushed.reserve(2 * call.args.size());
  // Sized for all arguments so that indexes match; a number's cell stays at its default.
  placed.cells.resize(call.args.size());
  uint32_t next = kCallDataOffset;
  // A number pushes one word and a pointer two. For the number 7, a 5-byte item and a word out
  // cell, the words are 7, segment, offset, segment, offset, with the second item 16 bytes after
  // the first and an extent of 32.
  for (size_t i = 0; i < call.args.size(); ++i) {
    const Argument& a = call.args[i];
    if (a.form == ArgForm::Number) {
      placed.pushed.push_back(a.number);
      continue;
    }
    // A raw pointer is pushed as the script wrote it and takes no room in the host block.
    FarPtr p = a.pointer;
    if (a.form == ArgForm::Data || a.form == ArgForm::Out) {
      p = FarPtr{static_cast<uint16_t>(next), hostSegment};
      const bool out = a.form == ArgForm::Out;
      const size_t bytes = out ? a.outBytes : a.data.size();
      if (out) backend.FillBytes(Linear(p), 0xCC, bytes);
      else backend.PokeBytes(Linear(p), a.data.data(), bytes);
      if (out) placed.writable.push_back(sim::HostCell{Linear(p), a.outBytes});
      next += static_cast<uint32_t>(AlignedItemBytes(bytes));
    }
    placed.cells[i] = p;
    placed.pushed.push_back(p.segment);  // the segment first, so that the offset lies lower
    placed.pushed.push_back(p.offset);
  }
  placed.extent = next - kCallDataOffset;
  return placed;
}

RunResult RunScriptUntilError(const Script& script, Backend& backend, const PictureOptions& pictures,
                              const CallObserver& afterCall) {
  return Runner(script, backend, pictures, afterCall).Run();
}

RunResult RunScript(const Script& script, Backend& backend, const PictureOptions& pictures,
                    const CallObserver& afterCall) {
  RunResult run = RunScriptUntilError(script, backend, pictures, afterCall);
  // The records made before the error are lost to the caller here; RunScriptUntilError keeps them.
  if (run.error) throw *run.error;
  return run;
}

std::vector<sim::BlockInfo> MergedBlocks(const std::vector<sim::BlockInfo>& chain) {
  std::vector<sim::BlockInfo> merged;
  for (const sim::BlockInfo& b : chain) {
    if (!merged.empty() && b.owner == sim::kOwnerFree && merged.back().owner == sim::kOwnerFree) {
      sim::BlockInfo& last = merged.back();
      // Measuring from the first segment to the end of the second block takes in the header
      // paragraph between them. Blocks at 1001h with 10h paragraphs and at 1012h with 20h become
      // one of 31h. This needs the chain in address order.
      last.paragraphs = static_cast<uint16_t>(b.segment + b.paragraphs - last.segment);
    } else {
      merged.push_back(b);
    }
  }
  return merged;
}

std::string FarText(FarPtr p) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", p.segment, p.offset);
  return text;
}

}  // namespace gm720::host
