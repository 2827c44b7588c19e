#pragma once
// Opening and closing graphics, and the driver's two DOS blocks: the ZoomTable and the
// 16 KB ScratchBuffer, both placed at the top of the largest free block.
#include <cstdint>

#include "platform/far_ptr.h"

namespace gm720 {

// The outcome of AllocateAtTop: a segment, or DOS's error code.
struct TopAllocation {
  bool ok;
  uint16_t value;
};

TopAllocation AllocateAtTop(uint16_t paragraphs);

// Paragraphs of the ZoomTable block for a host's largest zoom.
uint16_t ZoomTableParagraphs(uint16_t maxZoom);

uint8_t AllocateScratch(FarPtr scratchSegOut, FarPtr status);
void FreeScratch();

uint16_t OpenGraphics(FarPtr scratchSegOut, uint16_t maxZoom, FarPtr status);
void CloseGraphics();
uint16_t AllocateBuffers(FarPtr scratchSegOut, uint16_t maxZoom, FarPtr status);
void FreeBuffers();

}  // namespace gm720
