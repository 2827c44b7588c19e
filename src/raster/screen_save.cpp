#include "raster/screen_save.h"

#include "adapter/frame_buffer.h"
#include "platform/platform.h"
#include "raster/raster_ops.h"
#include "state/driver_state.h"

namespace gm720 {

namespace {

constexpr uint32_t kScratchBytes = uint32_t{kScratchParagraphs} * 16;
constexpr uint16_t kCaptureRowBytes = 90;
constexpr int16_t kCaptureRowsMax = 182;  // 182 rows of 90 bytes fill the ScratchBuffer

bool HaveScratchBuffer() { return info.scratchBuffer.segment != 0; }

// Bits 3..0: whether pixels 0..3 of a frame byte are non-zero.
unsigned NonZeroPixels(uint8_t b) {
  return ((b & 0xC0) ? 8u : 0u) | ((b & 0x30) ? 4u : 0u) | ((b & 0x0C) ? 2u : 0u) | ((b & 0x03) ? 1u : 0u);
}

}  // namespace

void SaveScreenRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  // Refused when off the screen, in the wrong order, larger than the ScratchBuffer or without
  // one; the pending save is dropped too, so that a later restore paints nothing stale.
  if (!HaveScratchBuffer() || !OnScreen(x1, y1) || !OnScreen(x2, y2) || x1 > x2 || y1 > y2) {
    state.screenRectSaved = 0;
    return;
  }
  const uint16_t left = static_cast<uint16_t>(x1 & ~3);
  const uint16_t bytesPerRow = static_cast<uint16_t>(((x2 - left) >> 2) + 1);
  const uint16_t rows = static_cast<uint16_t>(y2 - y1 + 1);
  if (uint32_t{bytesPerRow} * rows > kScratchBytes) {
    state.screenRectSaved = 0;
    return;
  }
  state.screenRectSaved = 0xFF;
  uint16_t offset = PixelAddress(left, static_cast<uint16_t>(y1));
  state.savedRect.position = FarPtr{offset, platform::kVideoSegment};
  state.savedRect.bank = state.currentBank;
  state.savedRect.bytesPerRow = bytesPerRow;
  state.savedRect.rows = rows;
  FarPtr to = info.scratchBuffer;
  for (uint16_t r = rows; r != 0; --r) {
    platform::VideoToFar(to, offset, bytesPerRow);
    to = FarAdd(to, bytesPerRow);
    StepRowDown(offset);
  }
}

void RestoreScreenRect() {
  if (state.screenRectSaved == 0) return;
  state.screenRectSaved = 0;
  if (!HaveScratchBuffer()) return;  // the saved bytes went with the freed buffer: refused
  const SavedRect& saved = state.savedRect;
  SelectBank(saved.bank);
  uint16_t offset = saved.position.offset;
  FarPtr from = info.scratchBuffer;
  for (uint16_t r = saved.rows; r != 0; --r) {
    platform::FarToVideo(offset, from, saved.bytesPerRow);
    from = FarAdd(from, saved.bytesPerRow);
    StepRowDown(offset);
  }
}

void ReadScreenRows(int16_t y, int16_t count, FarPtr desc) {
  // Refused whole, descriptor included, without a ScratchBuffer, with y off the screen or
  // with a count the buffer cannot hold.
  if (!HaveScratchBuffer() || y < 0 || y > kScreenHeight - 1 || count < 1 || count > kCaptureRowsMax) return;
  platform::FarWrite16(desc, info.scratchBuffer.offset);
  platform::FarWrite16(FarAdd(desc, 2), info.scratchBuffer.segment);
  platform::FarWrite16(FarAdd(desc, 4), kCaptureRowBytes);
  platform::FarFill16(info.scratchBuffer, static_cast<uint16_t>(count * (kCaptureRowBytes / 2)), 0);
  uint16_t rowStart = PixelAddress(0, static_cast<uint16_t>(y));
  int rows = count;
  if (y + count - 1 > info.maxY) rows = info.maxY + 1 - y;  // rows below the screen stay zero
  FarPtr to = info.scratchBuffer;
  for (; rows > 0; --rows) {
    uint16_t at = rowStart;
    for (uint16_t k = kCaptureRowBytes; k != 0; --k) {
      const uint8_t first = platform::VideoRead(at);
      const uint8_t second = platform::VideoRead(static_cast<uint16_t>(at + 1));
      at = static_cast<uint16_t>(at + 2);
      platform::FarWrite8(to, static_cast<uint8_t>((NonZeroPixels(first) << 4) | NonZeroPixels(second)));
      to = FarAdd(to, 1);
    }
    StepRowDown(rowStart);
  }
}

}  // namespace gm720
