/*
 * Prices each call of a script by the growth of the core's profile counters across it, and reduces
 * what a run turned up to one finding at the lowest line. Violation texts are parsed back into
 * addresses and compared with the pointers the call itself passed, so that only what those do not
 * explain remains. The bound comes from a run of the same kind made with no bound, which has to
 * happen before scripts are judged. The rest works on the script alone, repeating the runner's
 * memory layout to tell where a comparison must stop and to cut the script there without moving
 * its blocks.
 */
#include "fuzz/checked_run.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <map>

#include "frame/driver_init.h"
#include "entries/entry_table.h"
#include "host/host_memory.h"
#include "platform/hosted/machine.h"

// The counters of the core's regions, where the linker gathers them.
extern "C" {
// Weak, so that a build without profile counters still links: both symbols are then null and
// CoreSteps adds up nothing.
extern uint64_t __start___llvm_prf_cnts[] __attribute__((weak, visibility("hidden")));
extern uint64_t __stop___llvm_prf_cnts[] __attribute__((weak, visibility("hidden")));
}

namespace gm720::fuzz {

namespace {

using host::ArgForm;
using host::Statement;

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Reads "SSSS:OOOO" at `at`; the linear address it names, within the first megabyte.
bool ParseFar(const std::string& s, size_t at, FarPtr& p) {
  unsigned segment = 0, offset = 0;
  // At most four hex digits are read for each half, so both fit the 16-bit casts; p stays as it
  // was when the text does not match.
  if (std::sscanf(s.c_str() + at, "%4x:%4x", &segment, &offset) != 2) return false;
  p = FarPtr{static_cast<uint16_t>(offset), static_cast<uint16_t>(segment)};
  return true;
}

// The sum is not cut to 20 bits: FFFF:0010 gives 0x100000, not 0. Callers mask it where they want
// the wrapped address.
uint32_t Unwrapped(FarPtr p) { return (uint32_t{p.segment} << 4) + p.offset; }

// The far pointers of a call's arguments: those it reads host data through, and the bytes
// of the out cells it was handed as raw pointers.
struct CallPointers {
  // Offsets are dropped on purpose: a read is matched by its segment alone.
  std::vector<uint16_t> dataSegments;
  std::vector<uint32_t> rawCells;  // unwrapped linear addresses
};

CallPointers PointersOf(const Statement& call) {
  CallPointers p;
  if (call.kind != host::StatementKind::Call) return p;
  const EntryDescription& e = EntryTable[call.slot];
  for (size_t i = 0; i < call.args.size(); ++i) {
    const host::Argument& a = call.args[i];
    const uint8_t out = host::OutCellBytes(e.args[i].kind);
    // Literal data has no pointer in the script; the runner lays it in the host block, so the call
    // reads it through that block's segment.
    if (a.form == ArgForm::Data) p.dataSegments.push_back(sim::Machine::kFirstFreeSegment);
    if (a.form != ArgForm::RawPointer) continue;
    if (out == 0) p.dataSegments.push_back(a.pointer.segment);
    // One entry for each byte of the cell, so a write that touches only its second byte is still
    // recognised.
    for (uint16_t k = 0; k < out; ++k) p.rawCells.push_back(Unwrapped(FarAdd(a.pointer, k)));
  }
  return p;
}

bool HasPointers(const Statement& call) {
  const CallPointers p = PointersOf(call);
  return !p.dataSegments.empty() || !p.rawCells.empty();
}

// With `wrap` the cells are compared modulo one megabyte. A cell at FFFF:0010 then matches address
// 0; without it, it matches 0x100000.
bool InCells(const CallPointers& p, uint32_t linear, bool wrap) {
  for (uint32_t c : p.rawCells)
    if ((wrap ? c & 0xFFFFF : c) == linear) return true;
  return false;
}

// The host block the runner lays the call data into: from the first free segment, as large
// as the largest call's data needs.
uint32_t HostBlockEnd(const host::Script& script) {
  size_t data = 0;
  for (const Statement& s : script.statements) {
    size_t bytes = 0;
    for (const host::Argument& a : s.args)
      bytes += host::AlignedItemBytes(a.form == ArgForm::Out ? a.outBytes : a.data.size());
    data = std::max(data, bytes);
  }
  // Rounds up to whole 16-byte paragraphs (33 bytes take 3) and never goes below the runner's
  // usual block size.
  const size_t paragraphs = std::max<size_t>(host::kHostBlockParagraphs, (host::kCallDataOffset + data + 15) / 16);
  return (uint32_t{sim::Machine::kFirstFreeSegment} << 4) + static_cast<uint32_t>(paragraphs << 4);
}

// The line of the first call whose raw out pointer aims at conventional memory outside the
// host block, or INT_MAX.
int LastExaminedLine(const host::Script& script) {
  const uint32_t start = uint32_t{sim::Machine::kFirstFreeSegment} << 4, end = HostBlockEnd(script);
  for (const Statement& s : script.statements)
    for (uint32_t c : PointersOf(s).rawCells) {
      const uint32_t linear = c & 0xFFFFF;
      // Pointers into the video window or above do not end the search. The line returned is itself
      // still examined; only later ones are dropped.
      if (linear < sim::Machine::kVideoWindow && (linear < start || linear >= end)) return s.line;
    }
  return INT_MAX;
}

}  // namespace

host::NewViolations FuzzedBackend::TakeViolations() {
  sim::Machine& m = sim::theMachine;
  host::NewViolations found;
  found.texts = std::move(m.violations);
  // The count covers every violation, the texts only those kept, so the difference is what was
  // lost. It is taken from `found` because the machine's own list has just been moved from.
  found.notKept = m.violationCount - found.texts.size();
  m.violations.clear();
  // Starting again from zero gives the next call the machine's full room for texts.
  m.violationCount = 0;
  return found;
}

// A running total over all counters; it means something only as the difference between two
// readings.
uint64_t CoreSteps() {
  uint64_t sum = 0;
  for (const uint64_t* c = __start___llvm_prf_cnts; c < __stop___llvm_prf_cnts; ++c) sum += *c;
  return sum;
}

bool HostCaused(const Statement& call, const std::string& found) {
  std::string text = found;
  for (const char* side : {"hosted: ", "image: "})
    if (StartsWith(text, side)) text = text.substr(std::strlen(side));
  const CallPointers p = PointersOf(call);
  FarPtr at;
  // The 9 skips "write to ", as the 8 below skips "read of ".
  if (StartsWith(text, "write to ") && ParseFar(text, 9, at)) return InCells(p, Unwrapped(at) & 0xFFFFF, true);
  unsigned offset = 0, linear = 0;
  if (std::sscanf(text.c_str(), "video write at offset %4x", &offset) == 1)
    return InCells(p, sim::Machine::kVideoWindow + offset, true);
  // Compared without wrapping: the text gives an address past 0xFFFFF, which a masked cell could
  // never equal.
  if (std::sscanf(text.c_str(), "write to linear %x, above the first megabyte", &linear) == 1)
    return InCells(p, linear, false);
  if (StartsWith(text, "read of ") && ParseFar(text, 8, at)) {
    // Any offset in a segment the host passed counts as the host's, since the length of what is
    // read there comes from the host's data.
    for (uint16_t s : p.dataSegments)
      if (s == at.segment) return true;
    return false;
  }
  return false;
}

CostBound MeasureCostBound() {
  const host::Script script = host::ParseScript(std::string(kBoundSetup) + kScreenOfDots + "\n", "bound.calls");
  // A bound with 0 steps switches the cost check off, which is needed while the bound does not
  // exist yet.
  const CheckedRun run = RunChecked(script, CostBound{});
  if (run.finding || run.costs.empty()) {
    std::fprintf(stderr, "the screen of dots that sets the cost bound is a finding itself: %s\n",
                 run.finding ? run.finding->what.c_str() : "no call made");
    std::abort();
  }
  // The grid is the last statement of the script, so its cost is the last one. If it took
  // 1,000,000 steps, the bound would be 2,000,000.
  const uint64_t screen = run.costs.back().steps;
  return CostBound{kScreensOfDots * screen, screen};
}

std::string BoundBasis(uint64_t screen, const char* unit) {
  return (kScreensOfDots == 2 ? std::string("two") : std::to_string(kScreensOfDots)) +
         " screens of single pixels (" + std::to_string(screen) + " " + unit + " for " + kScreenOfDots +
         " in Xor mode)";
}

std::string BoundText(const CostBound& bound) {
  return "more than the bound of " + std::to_string(bound.steps) + " (" + BoundBasis(bound.screen, "steps") + ")";
}

std::optional<Finding> FindingOf(const host::Script& script, const host::RunResult& run) {
  std::optional<Finding> first;
  const int last = LastExaminedLine(script);
  const auto note = [&first, last](Finding f) {
    // Strictly less, so of two findings on one line the first noted stays; violations are noted
    // before the run's error.
    if (f.line <= last && (!first || f.line < first->line)) first = std::move(f);
  };
  std::map<int, const Statement*> byLine;
  for (const Statement& s : script.statements) byLine[s.line] = &s;
  // A call's findings that are not kept are explained if every kept one of it is.
  std::map<int, bool> unexplained;
  for (const host::Violation& v : run.violations) {
    // A line that belongs to no statement gives null, and a violation there is never explained
    // away.
    const Statement* s = byLine.count(v.line) ? byLine[v.line] : nullptr;
    const bool notKept = v.text.find(" more findings, not kept") != std::string::npos;
    // The summary of findings not kept has no address to check. It is judged by the call's kept
    // findings, which must therefore come before it in the list, and by whether the call has
    // pointers at all.
    const bool explained = s != nullptr && (notKept ? !unexplained[v.line] && HasPointers(*s) : HostCaused(*s, v.text));
    if (explained) continue;
    unexplained[v.line] = true;
    note(Finding{v.line, v.entry, v.text});
  }
  if (run.error) {
    const Statement* s = byLine.count(run.error->line()) ? byLine[run.error->line()] : nullptr;
    // A directive that fails merely ends the run; a failed call or handshake is a finding.
    const bool directive = s != nullptr && s->kind != host::StatementKind::Call &&
                           s->kind != host::StatementKind::DriverInit;
    if (!directive) note(Finding{run.error->line(), "", run.error->message()});
  }
  return first;
}

CheckedRun RunChecked(const host::Script& script, const CostBound& bound) {
  static FuzzedBackend backend;
  CheckedRun checked;
  uint64_t steps = CoreSteps();
  const auto observe = [&](const host::CallRecord& call, const host::Backend&) {
    const uint64_t now = CoreSteps();
    const uint64_t cost = now - steps;
    // Moved on before the handshake is skipped, or the cost of loading would be charged to the
    // first call.
    steps = now;
    if (call.slot < 0) return;  // the handshake's cost includes loading the image
    ++checked.calls;
    checked.costliest = std::max(checked.costliest, cost);
    checked.costs.push_back(CallCost{call.line, call.entry, cost});
    // Only the first call over the bound is kept, but the costs of later calls are still
    // collected.
    if (bound.steps != 0 && cost > bound.steps && !checked.finding)
      checked.finding = Finding{call.line, call.entry, "costs " + std::to_string(cost) + " steps, " + BoundText(bound)};
  };
  const host::RunResult run = host::RunScriptUntilError(script, backend, {}, observe);

  // On the same line the cost finding stays.
  if (std::optional<Finding> f = FindingOf(script, run); f && (!checked.finding || f->line < checked.finding->line))
    checked.finding = f;
  return checked;
}

namespace {

// Bytes a call may read or write through its far-pointer argument `i`.
uint32_t Extent(const Statement& s, size_t i) {
  const EntryDescription& e = EntryTable[s.slot];
  switch (e.args[i].kind) {
    case ArgKind::CountedString:
    // An upper limit; the text itself is not looked at.
    case ArgKind::ZString: return 256;
    case ArgKind::PointList: {
      // The count is the argument just before the list, read as signed. A count of -5 still gives
      // one point, 4 bytes; 20000 gives 80000, cut to 65536.
      const int32_t count = static_cast<int16_t>(s.args[i - 1].number);
      return static_cast<uint32_t>(std::min<int32_t>(4 * std::max(count, 1), 0x10000));
    }
    case ArgKind::Bitmap: {
      const uint32_t height = s.args[1].number, widthBytes = s.args[2].number;
      // A row width of 0 or above 255 gives no extent, so such a bitmap never stops the
      // comparison. 400 rows of 90 bytes give 36000.
      return widthBytes == 0 || widthBytes > 255 ? 0 : std::min<uint32_t>(height * widthBytes, 0x10000);
    }
    default: return host::OutCellBytes(e.args[i].kind);
  }
}

// Half-open ranges: 0..16 and 16..32 only touch, and do not overlap.
bool Overlaps(uint32_t start, uint32_t end, uint32_t lo, uint32_t hi) { return start < hi && lo < end; }

}  // namespace

int FirstIncomparableLine(const host::Script& script, uint16_t imageBlockParagraphs) {
  const uint32_t host = uint32_t{sim::Machine::kFirstFreeSegment} << 4, hostEnd = HostBlockEnd(script);
  const uint32_t imageEnd = hostEnd + 16 + (uint32_t{imageBlockParagraphs} << 4);
  bool shrunk = false, hostFiller = false;
  for (const Statement& s : script.statements) {
    // Both flags stay set, so the line returned is that of whichever statement completes the pair,
    // in either order.
    shrunk |= s.kind == host::StatementKind::DriverInit && s.a != kSignatureQuiet;
    hostFiller |= s.kind == host::StatementKind::LargestFree;
    if (shrunk && hostFiller) return s.line;
    if (s.kind != host::StatementKind::Call) continue;
    uint32_t next = host::kCallDataOffset;  // where the runner lays the call's items
    for (size_t i = 0; i < s.args.size(); ++i) {
      const host::Argument& a = s.args[i];
      if (a.form == ArgForm::Number) continue;
      FarPtr p = a.pointer;
      if (a.form != ArgForm::RawPointer) {
        p = FarPtr{static_cast<uint16_t>(next), sim::Machine::kFirstFreeSegment};
        // Must follow the runner's order and alignment, or later items would be checked at the
        // wrong addresses. Raw pointers take no room.
        next += static_cast<uint32_t>(host::AlignedItemBytes(a.form == ArgForm::Out ? a.outBytes : a.data.size()));
      }
      const uint32_t extent = Extent(s, i), base = uint32_t{p.segment} << 4;
      // Offsets wrap inside their segment, so the bytes may fall in two pieces. 256 bytes at
      // 1000:FFF0 are 16 bytes from 0x1FFF0 and 240 from 0x10000.
      const uint32_t firstPart = std::min<uint32_t>(extent, 0x10000 - p.offset);
      const uint32_t ranges[2][2] = {{base + p.offset, base + p.offset + firstPart}, {base, base + extent - firstPart}};
      for (const auto& r : ranges)
        if (r[1] > r[0] && (Overlaps(r[0], r[1], 0, host) || Overlaps(r[0], r[1], hostEnd, imageEnd) || r[1] > 0x100000))
          return s.line;
    }
  }
  return INT_MAX;
}

host::Script Cut(host::Script script, int line) {
  // Measured before the erase, while the largest call is still in the script.
  const uint32_t hostEnd = HostBlockEnd(script);
  // Everything from the first such statement on goes, which relies on lines rising through the
  // script.
  script.statements.erase(std::find_if(script.statements.begin(), script.statements.end(),
                                       [&](const Statement& s) { return s.line >= line; }),
                          script.statements.end());
  // As much data as the old block holds past the start of the call data, so the padding call alone
  // asks for a block of the old size.
  const uint32_t data = hostEnd - (uint32_t{sim::Machine::kFirstFreeSegment} << 4) - host::kCallDataOffset;
  if (HostBlockEnd(script) < hostEnd) {
    Statement pad;
    pad.line = line;
    pad.slot = FindEntry("DrawText");
    pad.args.resize(3);
    pad.args[0].form = ArgForm::Data;
    pad.args[0].data.assign(data, 0);  // a count of 0: nothing drawn
    script.statements.push_back(std::move(pad));
  }
  return script;
}

std::string ScriptText(const host::Script& script, int line) {
  std::string text;
  for (const Statement& s : script.statements)
    if (s.line <= line) text += host::StatementText(s) + "\n";
  return text;
}

}  // namespace gm720::fuzz
