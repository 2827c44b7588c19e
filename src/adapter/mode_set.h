#pragma once
// Into the 720 x 400 four-colour graphics mode and back to the host's text mode.
#include <cstdint>

#include "platform/far_ptr.h"

namespace gm720 {

// The 6845 registers the driver loads, R0 to R12 in that order; R13 and up are never written.
struct CrtcTable {
  uint8_t horizontalTotal;         // R0
  uint8_t horizontalDisplayed;     // R1, in character positions of 2 bytes
  uint8_t horizontalSyncPosition;  // R2
  uint8_t syncWidth;               // R3
  uint8_t verticalTotal;           // R4
  uint8_t verticalTotalAdjust;     // R5
  uint8_t verticalDisplayed;       // R6
  uint8_t verticalSyncPosition;    // R7
  uint8_t interlaceMode;           // R8
  uint8_t maxScanLine;             // R9
  uint8_t cursorStart;             // R10
  uint8_t cursorEnd;               // R11
  uint8_t startAddressHigh;        // R12

  static constexpr uint8_t kRegisters = 13;
  struct Values {
    uint8_t byRegister[kRegisters];
  };
  constexpr Values InRegisterOrder() const {
    return Values{{horizontalTotal, horizontalDisplayed, horizontalSyncPosition, syncWidth, verticalTotal,
                   verticalTotalAdjust, verticalDisplayed, verticalSyncPosition, interlaceMode, maxScanLine,
                   cursorStart, cursorEnd, startAddressHigh}};
  }
};

inline constexpr CrtcTable GraphicsCrtcTable{
    .horizontalTotal = 0x80,
    .horizontalDisplayed = 0x5A,  // 90 positions: 180 bytes, 720 pixels a row
    .horizontalSyncPosition = 0x62,
    .syncWidth = 0x0F,
    .verticalTotal = 0x40,
    .verticalTotalAdjust = 0x03,
    .verticalDisplayed = 0x32,
    .verticalSyncPosition = 0x38,
    .interlaceMode = 0x03,  // interlace sync and video
    .maxScanLine = 0x03,
    .cursorStart = 0x20,  // the hardware cursor off
    .cursorEnd = 0x00,
    .startAddressHigh = 0x00,
};

// The standard 80 x 25 colour text table: 8 scan lines a row, the cursor on lines 6 and 7.
inline constexpr CrtcTable TextCrtcTable{
    .horizontalTotal = 0x71,
    .horizontalDisplayed = 0x50,
    .horizontalSyncPosition = 0x5A,
    .syncWidth = 0x0A,
    .verticalTotal = 0x1F,
    .verticalTotalAdjust = 0x06,
    .verticalDisplayed = 0x19,
    .verticalSyncPosition = 0x1C,
    .interlaceMode = 0x02,
    .maxScanLine = 0x07,
    .cursorStart = 0x06,
    .cursorEnd = 0x07,
    .startAddressHigh = 0x00,
};

// Mode control values.
inline constexpr uint8_t kModeControlProgramming = 0x03;  // display off
inline constexpr uint8_t kModeControlGraphics = 0x0B;     // graphics, display on
inline constexpr uint8_t kModeControlText = 0x29;         // 80 x 25 text, display on, blink

// The colour select register is only ever cleared.
inline constexpr uint8_t kColorSelectCleared = 0x00;

// The BIOS mode whose set leaves this adapter's text memory and 6845 alone.
inline constexpr uint8_t kBiosMonochromeText = 7;

// Saves the BIOS mode and page, programs the adapter and clears both banks, leaving the
// display off: whether it comes on is the opening's decision (TurnDisplayOn).
void ModeSet();

// Status 0 and the display on: how an opening ends once it holds its ScratchBuffer.
void TurnDisplayOn(FarPtr status);

// Display off, back to the BIOS mode and page found by ModeSet, cursor home.
void TextRestore();

}  // namespace gm720
