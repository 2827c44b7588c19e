#pragma once
// The hosted stand-in for loading the image: the fixed header a host sees at the start of
// the image block (jump, name pointer, notice, stubs, EntryTable) is laid into simulated
// memory. The hosted entries live in the host program, so each slot gets a distinct stand-in
// offset that the harness maps back to its slot.
#include <cstdint>

#include "platform/hosted/machine.h"

namespace gm720::sim {

inline constexpr uint16_t kHostedNameOffset = 0x3650;

uint16_t HostedEntryOffset(int slot);
// The slot whose stand-in offset this is, or -1.
int HostedSlotAt(uint16_t offset);

// Lays the header into the block at `segment` and makes it the image's segment.
void LayImage(Machine& machine, uint16_t segment);

}  // namespace gm720::sim
