#pragma once
// Many horizontal screen runs in one go: the inner loop of the span fills, which draw one
// short run on each of a shape's rows. Each run is DrawScreenRun's, with its pixels and its
// bank write; the RasterOp and the masks are decided once for all of them, and the platform
// draws the rows in one loop.
#include <cstdint>

#include "adapter/frame_buffer.h"
#include "state/driver_state.h"

namespace gm720 {

// The BankRegister value PixelAddress writes for row y, by y & 3.
inline constexpr uint8_t kRowBankRegister[4] = {
    RowBank(0) | kBankExtensionBits, RowBank(1) | kBankExtensionBits, RowBank(2) | kBankExtensionBits,
    RowBank(3) | kBankExtensionBits};

// Draws the runs the table in `segment` holds for the rows of `runs` in the current RasterOp
// and colour (the masks are set here). The caller has made sure that every run it draws, cut
// to left..right where `cut` asks for it, lies on the screen: rows below 400, columns below 720.
inline void DrawRowRuns(uint16_t segment, platform::RowRuns& runs, bool cut) {
  // The four masks of each table ANDed with the pattern at once, as one doubleword.
  const uint32_t pattern4 = state.drawPattern * 0x01010101u;
  uint32_t masks;
  __builtin_memcpy(&masks, LeftEdgeMask, 4);
  masks &= pattern4;
  __builtin_memcpy(runs.masks.left, &masks, 4);
  __builtin_memcpy(&masks, RightEdgeMask, 4);
  masks &= pattern4;
  __builtin_memcpy(runs.masks.right, &masks, 4);
  runs.masks.pattern = static_cast<uint16_t>(pattern4);
  const uint8_t written =
      state.rasterOp == RasterOp::Xor
          ? platform::VideoXorRowRuns(segment, runs, cut, RowTable.start, kRowBankRegister)
          : platform::VideoOrRowRuns(segment, runs, cut, RowTable.start, kRowBankRegister);
  if (written != 0) state.currentBank = static_cast<uint8_t>(written & ~kBankExtensionBits);
}

}  // namespace gm720
