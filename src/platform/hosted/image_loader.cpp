/*
 * Builds the image header in simulated memory and gives each entry slot an offset that can be
 * turned back into its slot. LayImage writes into the entry table the same offsets that
 * HostedSlotAt recognises, so both must keep using one formula.
 */
#include "platform/hosted/image_loader.h"

#include "frame/image_layout.h"
#include "state/driver_state.h"

namespace gm720::sim {

uint16_t HostedEntryOffset(int slot) { return static_cast<uint16_t>(kCodeOffset + 0x25 + 8 * slot); }

int HostedSlotAt(uint16_t offset) {
  for (int slot = 0; slot < kEntryCount; ++slot)
    if (HostedEntryOffset(slot) == offset) return slot;
  return -1;
}

void LayImage(Machine& machine, uint16_t segment) {
  const uint32_t base = uint32_t{segment} << 4;
  // A near jump counts from the byte after its own three, so kCodeOffset - 3 lands on kCodeOffset.
  const uint16_t jump = static_cast<uint16_t>(kCodeOffset - 3);
  machine.Poke(base, 0xE9);
  machine.PokeWord(base + 1, jump);
  machine.PokeWord(base + kNamePointerOffset, kHostedNameOffset);
  machine.PokeWord(base + kNamePointerOffset + 2, segment);
  for (int i = 0; i < 80; ++i) machine.Poke(base + kNoticeOffset + i, static_cast<uint8_t>(SignOnNotice[i]));
  for (int i = 0; i < 28; ++i) machine.Poke(base + kStubsOffset + i, FarReturnStubs.bytes[i]);
  for (int slot = 0; slot < kEntryCount; ++slot)
    machine.PokeWord(base + kEntryTableOffset + 2 * slot, HostedEntryOffset(slot));
  for (int i = 0; i < static_cast<int>(sizeof DriverName); ++i)
    machine.Poke(base + kHostedNameOffset + i, static_cast<uint8_t>(DriverName[i]));
  machine.imageSegment = segment;
}

}  // namespace gm720::sim
