#pragma once
// A call script run as `gm720 run` runs it, on the hosted driver over the simulated PC,
// looking for a finding:
//   - a violation the simulated PC records that the host's own pointers do not explain
//     (a write through a raw out pointer lands in the cell the host named; a read through a
//     data pointer is the host's to aim, into free memory too);
//   - a call the harness cannot make, the handshake's included (an EntryTable the driver
//     overwrote, say); directives that cannot be met are no finding, only the end of the run;
//   - a call that costs more than the bound.
// Crashes and the sanitizers' reports end the process before any of this and are findings
// to the fuzzer by themselves.
//
// Cost is counted, never timed: the driver core is compiled with clang's profile counters,
// one per region of code, and a call costs the regions it enters, its "steps". The bound is
// what the costliest call within the limits costs on this very build (kWorstLegitimateCalls,
// measured at start-up), so that it follows the core as the core changes: no call, within
// the limits or beyond them, may cost more.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// The costliest calls within the limits, each on an opened screen with the clip window the
// whole screen at zoom 1; the bound is the cost of the dearest.
inline const char* const kWorstLegitimateCalls[] = {
    "DrawTrack 16383 719 719 16383 32767 3",  // a filled 45-degree band as wide as allowed
    "DrawGrid 1",                             // a dot on every pixel
};
inline constexpr const char* kBoundSetup = "OpenGraphics out 4 out\nSetClipWindow 0 0 719 399\n";

struct CostBound {
  uint64_t steps = 0;
  std::string call;  // the call that sets it
};

// Regions the core has entered since the program started.
uint64_t CoreSteps();

CostBound MeasureCostBound();

// `bound.steps` 0: no bound.
CheckedRun RunChecked(const host::Script& script, const CostBound& bound);

// Whether the simulated PC's finding `text` (as the runner or the twin gives it, with or
// without a "hosted: " or "image: " in front) is what `call`'s own far pointers asked for.
bool HostCaused(const host::Statement& call, const std::string& text);

// The script up to and including `line`, as `gm720 run` reads it.
std::string ScriptText(const host::Script& script, int line);

}  // namespace gm720::fuzz
