/*
 * Small entries that set, move, reset or report the driver's shared records directly, with no
 * drawing or clipping.
 */
#include "state/driver_state.h"

#include "platform/platform.h"
#include "state/word_math.h"

namespace gm720 {

void ResetDriverData() {
  // Segments held here are overwritten, not freed.
  state = DriverState{};
  info = DriverInfo{};
}

void MoveTo(int16_t x, int16_t y) {
  state.posX = x;
  state.posY = y;
}

void MoveRel(int16_t dx, int16_t dy) {
  // Wraps at 16 bits: from 32767, a dx of 1 gives -32768.
  state.posX = Add16(state.posX, dx);
  state.posY = Add16(state.posY, dy);
}

void GetScreenExtent(FarPtr maxXOut, FarPtr maxYOut) {
  platform::FarWrite16(maxXOut, static_cast<uint16_t>(info.maxX));
  platform::FarWrite16(maxYOut, static_cast<uint16_t>(info.maxY));
}

FarPtr GetScratchBuffer() { return info.scratchBuffer; }

void NullEntry(uint16_t, uint16_t, uint16_t) {}

}  // namespace gm720
