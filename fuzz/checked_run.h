#pragma once
// A call script run as `gm720 run` runs it, on the hosted driver over the simulated PC,
// looking for a finding:
//   - a violation the simulated PC records that the host's own pointers do not explain
//     (a write through a raw out pointer lands in the cell the host named; a read through a
//     data pointer is the host's to aim, into free memory too);
//   - a call the harness cannot make, the handshake's included (an EntryTable the driver
//     overwrote, say); directives that cannot be met are no finding, only the end of the run;
//   - a call that costs more than the bound.
// A call handed a raw out pointer into conventional memory other than the host's own block
// ends the search: what the driver wrote there at the host's word (into DOS's control
// blocks, or the image) may break DOS or the image, and nothing after it is the driver's
// doing.
// Crashes and the sanitizers' reports end the process before any of this and are findings
// to the fuzzer by themselves.
//
// Cost is counted, never timed: the driver core is compiled with clang's profile counters,
// one per region of code, and a call costs the regions it enters, its "steps". The bound is
// set from the screen, not from the costliest call found (see kScreenOfDots): no call,
// within the limits or beyond them, may cost more.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/hosted_backend.h"
#include "host/runner.h"
#include "host/script.h"

namespace gm720::fuzz {

struct Finding {
  int line = 0;
  std::string entry;
  std::string what;
};

struct CallCost {
  int line;
  std::string entry;
  uint64_t steps;
};

struct CheckedRun {
  std::optional<Finding> finding;  // the first, by line
  uint64_t calls = 0;              // entry calls made, the handshake not counted
  uint64_t costliest = 0;          // steps of the costliest of them
  std::vector<CallCost> costs;     // every call's
};

// The cost bound, from the screen: a call may cost what setting each of the screen's 288,000
// pixels twice, one at a time, costs. One screen of single pixels is measured at start-up, on
// this very build, so that the bound follows the core: a dot on every pixel (the grid of
// spacing 1) on an opened screen whose clip window is the whole screen at zoom 1, in Xor mode
// (each dot a read, a write back and its own bank write). The costliest calls within the
// limits set about every pixel of the screen once, one at a time: that grid, a 45-degree band
// across the screen (its line family pixel by pixel), an outline of a radius in the thousands
// at a large zoom (a point for each of its world points); a shape larger than the window
// walks only what can reach the window, so none costs more for being larger.
inline constexpr const char* kScreenOfDots = "DrawGridOffset 1 0 0";
inline constexpr const char* kBoundSetup = "OpenGraphics out 4 out\nSetClipWindow 0 0 719 399\nSetXorMode\n";
inline constexpr uint64_t kScreensOfDots = 2;

struct CostBound {
  uint64_t steps = 0;   // the bound
  uint64_t screen = 0;  // one screen of single pixels
};

// "two screens of single pixels (N UNIT for DrawGridOffset 1 0 0 in Xor mode)".
std::string BoundBasis(uint64_t screen, const char* unit);

// The hosted driver, with the simulated PC's findings taken call by call: the machine keeps
// only the first few of a run, and a fuzzed run may make many that its pointers explain.
class FuzzedBackend : public host::HostedBackend {
 public:
  host::NewViolations TakeViolations() override;
};

// Regions the core has entered since the program started.
uint64_t CoreSteps();

CostBound MeasureCostBound();

// "more than the bound of N (two screens of single pixels, ...)".
std::string BoundText(const CostBound& bound);

// The first finding among a run's violations and its error, by line.
std::optional<Finding> FindingOf(const host::Script& script, const host::RunResult& run);

// `bound.steps` 0: no bound.
CheckedRun RunChecked(const host::Script& script, const CostBound& bound);

// Whether the simulated PC's finding `text` (as the runner or the twin gives it, with or
// without a "hosted: " or "image: " in front) is what `call`'s own far pointers asked for.
bool HostCaused(const host::Statement& call, const std::string& text);

// The line of the first call in which the two builds may read different bytes through the
// host's far pointers, or INT_MAX: a pointer whose bytes, as far as the call may read them,
// reach below the host block (the vectors, DOS, and the emulated PC's host stack), into the
// image block (the real image there, the hosted build's stand-in of its header) or past
// the first megabyte (which the simulated PC wraps and the emulated one does not); or a
// host filler block placed after the image block was shrunk to its resident size, or
// before it, which the two builds give different sizes. The comparison ends before it.
int FirstIncomparableLine(const host::Script& script, uint16_t imageBlockParagraphs);

// The script without its statements from `line` on, with its DOS memory laid out as before:
// if the host block would shrink, a last call that draws nothing keeps its size.
host::Script Cut(host::Script script, int line);

// The script up to and including `line`, as `gm720 run` reads it.
std::string ScriptText(const host::Script& script, int line);

}  // namespace gm720::fuzz
