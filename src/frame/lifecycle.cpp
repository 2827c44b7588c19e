#include "frame/lifecycle.h"

#include "adapter/color.h"
#include "adapter/mode_set.h"
#include "platform/platform.h"
#include "platform/services.h"
#include "state/driver_state.h"

namespace gm720 {

namespace {

constexpr uint8_t kStatusNoMemory = 8;

// Entry v of a fresh table holds v; a block larger than the 32,768 addressable entries
// wraps its later values onto the first ones.
void FillZoomTableInitially(uint16_t segment, uint16_t paragraphs) {
  const uint32_t entries = uint32_t{paragraphs} * 8;
  for (uint32_t i = 0; i < entries; ++i)
    platform::FarWrite16(FarPtr{static_cast<uint16_t>((i & 0x7FFF) * 2), segment}, static_cast<uint16_t>(i));
}

}  // namespace

// DOS places first fit: a filler that takes the bottom of the largest free block leaves
// the wanted block at its top, and freeing the filler joins the memory below again.
TopAllocation AllocateAtTop(uint16_t paragraphs) {
  const platform::DosOutcome probe = platform::DosAllocate(0xFF00);
  if (probe.ok) {  // no DOS grants this much; give it back rather than keep it
    platform::DosFree(probe.ax);
    return TopAllocation{false, kStatusNoMemory};
  }
  const uint16_t largest = probe.bx;
  const uint16_t fillerSize = static_cast<uint16_t>(largest - 2 - paragraphs);  // wraps when too small
  const platform::DosOutcome filler = platform::DosAllocate(fillerSize);
  if (!filler.ok) return TopAllocation{false, filler.ax};
  const platform::DosOutcome wanted = platform::DosAllocate(paragraphs);
  if (!wanted.ok) {
    platform::DosFree(filler.ax);
    return TopAllocation{false, wanted.ax};
  }
  platform::DosFree(filler.ax);
  return TopAllocation{true, wanted.ax};
}

uint16_t ZoomTableParagraphs(uint16_t maxZoom) {
  uint32_t n = uint32_t{maxZoom} * info.screenWidth;
  if (n > 0xFFFF || n == 0) n = 0x8000;
  return static_cast<uint16_t>(n / 8 + 1);
}

uint8_t AllocateScratch(FarPtr scratchSegOut, FarPtr status) {
  if (info.scratchBuffer.segment != 0) {
    platform::FarWrite16(scratchSegOut, info.scratchBuffer.segment);
    platform::FarWrite8(status, 0);
    return 0;
  }
  const TopAllocation block = AllocateAtTop(kScratchParagraphs);
  if (!block.ok) {
    const uint8_t code = static_cast<uint8_t>(block.value);
    platform::FarWrite8(status, code);
    return code;
  }
  info.scratchBuffer.segment = block.value;
  info.scratchUpperHalf.segment = block.value;
  platform::FarWrite16(scratchSegOut, block.value);
  platform::FarWrite8(status, 0);
  return 0;
}

void FreeScratch() {
  if (info.scratchBuffer.segment == 0) return;
  platform::DosFree(info.scratchBuffer.segment);
  info.scratchBuffer.segment = 0;
  info.scratchUpperHalf.segment = 0;
}

uint16_t AllocateBuffers(FarPtr scratchSegOut, uint16_t maxZoom, FarPtr status) {
  if (state.zoomTableSegment == 0) {
    state.builtZoom = 0xFFFF;
    if (maxZoom != 1) {
      const uint16_t paragraphs = ZoomTableParagraphs(maxZoom);
      const TopAllocation block = AllocateAtTop(paragraphs);
      if (!block.ok) {
        platform::FarWrite8(status, kStatusNoMemory);
        return 0;
      }
      state.zoomTableSegment = block.value;
      const uint32_t entries = uint32_t{paragraphs} * 8;
      state.zoomTableEntries = static_cast<uint16_t>(entries < 0x8000 ? entries : 0x8000);
      FillZoomTableInitially(block.value, paragraphs);
    }
  }
  AllocateScratch(scratchSegOut, status);
  SetNormalMode();
  return 0;
}

uint16_t OpenGraphics(FarPtr scratchSegOut, uint16_t maxZoom, FarPtr status) {
  AllocateBuffers(scratchSegOut, maxZoom, status);
  if (state.graphicsOn == 0xFF) {
    // An opening that found no room for the ScratchBuffer left the display off. The one
    // that now holds it finishes that opening; one that still has none keeps the refusal
    // in the status rather than claim success over a dark screen.
    if (state.displayOn != 0) {
      platform::FarWrite8(status, 0);
    } else if (info.scratchBuffer.segment != 0) {
      TurnDisplayOn(status);
    }
  } else {
    state.graphicsOn = 0xFF;
    ModeSet();
    // The display comes on only with a ScratchBuffer; without one the status keeps DOS's code.
    if (AllocateScratch(scratchSegOut, status) == 0) TurnDisplayOn(status);
  }
  state.zoom = 1;
  SetNormalMode();
  return 0;
}

void CloseGraphics() {
  if (state.graphicsOn != 0) {
    state.graphicsOn = 0;
    TextRestore();
    FreeScratch();
  }
  FreeBuffers();
}

void FreeBuffers() {
  if (state.zoomTableSegment != 0) {
    platform::DosFree(state.zoomTableSegment);
    state.zoomTableSegment = 0;
    state.zoomTableEntries = 0;
  }
  state.builtZoom = 0xFFFF;
  FreeScratch();
}

}  // namespace gm720
