#pragma once
// One CRC-32 over everything a host can see after every call of a range of seeded call
// sequences: the results, the out cells, both banks of video memory, the ScratchBuffer, the
// port writes, the DriverState and DriverInfo, the BIOS and DOS. Comparing the two builds
// shows only that they agree; this value, kept with the tests, shows that the hosted build
// still draws what it drew, pixel for pixel, so a change in the shared core cannot pass
// unseen. A change that alters behaviour on purpose updates the kept value and says why.
#include <cstdint>
#include <string>
#include <vector>

#include "host/backend.h"
#include "host/call_sequences.h"

namespace gm720::host {

// One call of a traced sequence: its script line and the CRC of what it left.
struct CallChecksum {
  int line = 0;
  std::string statement;
  uint32_t crc = 0;
};

// The calls of one seed's sequence, each with its own CRC, so that two traces show the
// first call whose outcome differs.
std::vector<CallChecksum> TraceSequence(Backend& backend, uint32_t seed, const SequenceOptions& options);

// The CRC-32 of the per-call CRCs of seeds first .. first + count - 1, in order.
uint32_t SequenceChecksum(Backend& backend, uint32_t first, uint32_t count, const SequenceOptions& options);

}  // namespace gm720::host
