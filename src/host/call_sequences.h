#pragma once
// Seeded random call sequences over all the entries, for comparing builds and checksums.
//
// Each seed makes one sequence: within the limits, it opens graphics, sets a clip window and
// then makes calls whose arguments a host could pass (coordinates near the screen, sizes a
// drawing would use, data that matches its counts); beyond the limits, every argument is any
// word (biased to the edges of the ranges) and the data any bytes.
#include <cstdint>
#include <string>

#include "host/script.h"

namespace gm720::host {

struct SequenceOptions {
  bool beyondLimits = false;
  int calls = 24;
};

// The sequence of `seed`, as call statements of a script.
Script RandomSequence(uint32_t seed, const SequenceOptions& options);

}  // namespace gm720::host
