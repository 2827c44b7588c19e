#pragma once
// The DOS and video BIOS functions the driver uses, each one software interrupt.
#include <cstdint>

#include "platform/platform.h"

namespace gm720::platform {

struct DosOutcome {
  bool ok;
  uint16_t ax;  // segment on success, DOS error code on failure
  uint16_t bx;  // on a refused allocation: the largest free block, in paragraphs
};

// 48h: allocate memory.
inline DosOutcome DosAllocate(uint16_t paragraphs) {
  IntRegs r;
  r.ax = 0x4800;
  r.bx = paragraphs;
  IntCall(0x21, r);
  return DosOutcome{!r.carry, r.ax, r.bx};
}

// 49h: free memory. The driver never looks at the outcome.
inline void DosFree(uint16_t segment) {
  IntRegs r;
  r.ax = 0x4900;
  r.es = segment;
  IntCall(0x21, r);
}

// 4Ah: resize a memory block. The driver never looks at the outcome.
inline void DosResize(uint16_t segment, uint16_t paragraphs) {
  IntRegs r;
  r.ax = 0x4A00;
  r.bx = paragraphs;
  r.es = segment;
  IntCall(0x21, r);
}

// 09h: write a "$"-terminated string to standard output.
inline void DosPrint(FarPtr text) {
  IntRegs r;
  r.ax = 0x0900;
  r.ds = text.segment;
  r.dx = text.offset;
  IntCall(0x21, r);
}

struct BiosMode {
  uint8_t mode;
  uint8_t page;
};

// 0Fh: current video mode and active page.
inline BiosMode BiosGetMode() {
  IntRegs r;
  r.ax = 0x0F00;
  IntCall(0x10, r);
  return BiosMode{static_cast<uint8_t>(r.ax), static_cast<uint8_t>(r.bx >> 8)};
}

// 00h: set video mode.
inline void BiosSetMode(uint8_t mode) {
  IntRegs r;
  r.ax = mode;
  IntCall(0x10, r);
}

// 05h: select the active display page.
inline void BiosSetPage(uint8_t page) {
  IntRegs r;
  r.ax = static_cast<uint16_t>(0x0500 | page);
  IntCall(0x10, r);
}

// 02h: set the cursor position on a page.
inline void BiosSetCursor(uint8_t page, uint8_t row, uint8_t column) {
  IntRegs r;
  r.ax = 0x0200;
  r.bx = static_cast<uint16_t>(page << 8);
  r.dx = static_cast<uint16_t>((row << 8) | column);
  IntCall(0x10, r);
}

}  // namespace gm720::platform
