#include "fuzz/checked_run.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "frame/entry_table.h"
#include "host/hosted_backend.h"
#include "platform/hosted/machine.h"

// The counters of the core's regions, where the linker gathers them.
extern "C" {
extern uint64_t __start___llvm_prf_cnts[] __attribute__((weak, visibility("hidden")));
extern uint64_t __stop___llvm_prf_cnts[] __attribute__((weak, visibility("hidden")));
}

namespace gm720::fuzz {

namespace {

using host::ArgForm;
using host::Statement;

// The hosted driver, with the simulated PC's findings taken call by call: the machine keeps
// only the first few of a run, and a fuzzed run may make many that its pointers explain.
class FuzzBackend : public host::HostedBackend {
 public:
  host::NewViolations TakeViolations() override {
    sim::Machine& m = sim::theMachine;
    host::NewViolations found;
    found.texts = std::move(m.violations);
    found.notKept = m.violationCount - found.texts.size();
    m.violations.clear();
    m.violationCount = 0;
    return found;
  }
};

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Reads "SSSS:OOOO" at `at`; the linear address it names, within the first megabyte.
bool ParseFar(const std::string& s, size_t at, FarPtr& p) {
  unsigned segment = 0, offset = 0;
  if (std::sscanf(s.c_str() + at, "%4x:%4x", &segment, &offset) != 2) return false;
  p = FarPtr{static_cast<uint16_t>(offset), static_cast<uint16_t>(segment)};
  return true;
}

uint32_t Unwrapped(FarPtr p) { return (uint32_t{p.segment} << 4) + p.offset; }

// The far pointers of a call's arguments: those it reads host data through, and the bytes
// of the out cells it was handed as raw pointers.
struct CallPointers {
  std::vector<uint16_t> dataSegments;
  std::vector<uint32_t> rawCells;  // unwrapped linear addresses
};

CallPointers PointersOf(const Statement& call) {
  CallPointers p;
  if (call.kind != host::StatementKind::Call) return p;
  const EntrySpec& e = EntryTable[call.slot];
  for (size_t i = 0; i < call.args.size(); ++i) {
    const host::Argument& a = call.args[i];
    const uint8_t out = host::OutCellBytes(e.args[i].kind);
    if (a.form == ArgForm::Data) p.dataSegments.push_back(sim::Machine::kFirstFreeSegment);
    if (a.form != ArgForm::RawPointer) continue;
    if (out == 0) p.dataSegments.push_back(a.pointer.segment);
    for (uint16_t k = 0; k < out; ++k) p.rawCells.push_back(Unwrapped(FarAdd(a.pointer, k)));
  }
  return p;
}

bool HasPointers(const Statement& call) {
  const CallPointers p = PointersOf(call);
  return !p.dataSegments.empty() || !p.rawCells.empty();
}

bool InCells(const CallPointers& p, uint32_t linear, bool wrap) {
  for (uint32_t c : p.rawCells)
    if ((wrap ? c & 0xFFFFF : c) == linear) return true;
  return false;
}

}  // namespace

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
  if (StartsWith(text, "write to ") && ParseFar(text, 9, at)) return InCells(p, Unwrapped(at) & 0xFFFFF, true);
  unsigned offset = 0, linear = 0;
  if (std::sscanf(text.c_str(), "video write at offset %4x", &offset) == 1)
    return InCells(p, sim::Machine::kVideoWindow + offset, true);
  if (std::sscanf(text.c_str(), "write to linear %x, above the first megabyte", &linear) == 1)
    return InCells(p, linear, false);
  if (StartsWith(text, "read of ") && ParseFar(text, 8, at)) {
    for (uint16_t s : p.dataSegments)
      if (s == at.segment) return true;
    return false;
  }
  return false;
}

CostBound MeasureCostBound() {
  CostBound bound;
  for (const char* call : kWorstLegitimateCalls) {
    const host::Script script = host::ParseScript(std::string(kBoundSetup) + call + "\n", "bound.calls");
    const CheckedRun run = RunChecked(script, CostBound{});
    if (run.finding) {
      std::fprintf(stderr, "the call that sets the cost bound is a finding itself: %s\n", run.finding->what.c_str());
      std::abort();
    }
    if (run.costliest > bound.steps) bound = CostBound{run.costliest, call};
  }
  return bound;
}

CheckedRun RunChecked(const host::Script& script, const CostBound& bound) {
  static FuzzBackend backend;
  CheckedRun checked;
  uint64_t steps = CoreSteps();
  const auto observe = [&](const host::CallRecord& call, const host::Backend&) {
    const uint64_t now = CoreSteps();
    const uint64_t cost = now - steps;
    steps = now;
    if (call.slot < 0) return;  // the handshake's cost includes loading the image
    ++checked.calls;
    checked.costliest = std::max(checked.costliest, cost);
    checked.costs.push_back(CallCost{call.line, call.entry, cost});
    if (bound.steps != 0 && cost > bound.steps && !checked.finding)
      checked.finding = Finding{call.line, call.entry,
                                "costs " + std::to_string(cost) + " steps, more than the " +
                                    std::to_string(bound.steps) + " of " + bound.call};
  };
  const host::RunResult run = host::RunScriptUntilError(script, backend, {}, observe);

  std::map<int, const Statement*> byLine;
  for (const Statement& s : script.statements) byLine[s.line] = &s;
  // A call's findings that are not kept are explained if every kept one of it is.
  std::map<int, bool> unexplained;
  for (const host::Violation& v : run.violations) {
    const Statement* s = byLine.count(v.line) ? byLine[v.line] : nullptr;
    const bool notKept = v.text.find(" more findings, not kept") != std::string::npos;
    const bool explained = s != nullptr && (notKept ? !unexplained[v.line] && HasPointers(*s) : HostCaused(*s, v.text));
    if (explained) continue;
    unexplained[v.line] = true;
    if (!checked.finding || v.line < checked.finding->line)
      checked.finding = Finding{v.line, v.entry, v.text};
  }
  if (run.error) {
    const Statement* s = byLine.count(run.error->line()) ? byLine[run.error->line()] : nullptr;
    const bool directive = s != nullptr && s->kind != host::StatementKind::Call &&
                           s->kind != host::StatementKind::DriverInit;
    if (!directive && (!checked.finding || run.error->line() < checked.finding->line))
      checked.finding = Finding{run.error->line(), "", run.error->message()};
  }
  return checked;
}

std::string ScriptText(const host::Script& script, int line) {
  std::string text;
  for (const Statement& s : script.statements)
    if (s.line <= line) text += host::StatementText(s) + "\n";
  return text;
}

}  // namespace gm720::fuzz
