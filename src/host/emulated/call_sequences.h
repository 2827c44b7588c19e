#pragma once
// Seeded random call sequences over every built entry, run on both builds call for call.
//
// Each seed makes one sequence: within the limits, it opens graphics, sets a clip window and
// then makes calls whose arguments a host could pass (coordinates near the screen, sizes a
// drawing would use, data that matches its counts); beyond the limits, every argument is any
// word (biased to the edges of the ranges) and the data any bytes.
#include <cstdint>
#include <string>

#include "host/backend.h"
#include "host/script.h"

namespace gm720::host {

struct SequenceOptions {
  bool beyondLimits = false;
  int calls = 24;
};

// The sequence of `seed`, as call statements of a script.
Script RandomSequence(uint32_t seed, const SequenceOptions& options);

struct SequenceRun {
  bool same = true;
  uint32_t seed = 0;            // the failing sequence's
  size_t failingPrefix = 0;     // calls up to and including the first that differs
  std::string difference;
  std::string script;           // the failing prefix as a call script
  uint64_t sequences = 0, calls = 0;
  uint64_t instructions = 0;    // executed by the image over all calls
  uint64_t violations = 0;      // findings of either PC (expected only beyond the limits)
  std::string firstViolation;
};

// Runs the sequences of seeds first .. first + count - 1 on `hosted` and `image`, stopping
// at the first that differs.
SequenceRun CompareSequences(Backend& hosted, Backend& image, uint32_t first, uint32_t count,
                             const SequenceOptions& options);

}  // namespace gm720::host
