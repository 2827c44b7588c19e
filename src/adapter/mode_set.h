#pragma once
// Into the 720 x 400 four-colour graphics mode and back to the host's text mode.
#include <cstdint>

#include "platform/far_ptr.h"

namespace gm720 {

// 6845 registers R0..R12.
inline constexpr uint8_t GraphicsCrtcTable[13] = {0x80, 0x5A, 0x62, 0x0F, 0x40, 0x03, 0x32,
                                                  0x38, 0x03, 0x03, 0x20, 0x00, 0x00};
inline constexpr uint8_t TextCrtcTable[13] = {0x71, 0x50, 0x5A, 0x0A, 0x1F, 0x06, 0x19,
                                              0x1C, 0x02, 0x07, 0x06, 0x07, 0x00};

// Mode control values.
inline constexpr uint8_t kModeControlProgramming = 0x03;  // display off
inline constexpr uint8_t kModeControlGraphics = 0x0B;     // graphics, display on
inline constexpr uint8_t kModeControlText = 0x29;         // 80 x 25 text, display on, blink

// Saves the BIOS mode and page, programs the adapter, clears both banks, allocates the
// ScratchBuffer and turns the display on only if that succeeded.
void ModeSet(FarPtr scratchSegOut, FarPtr status);

// Status 0 and the display on: how an opening ends once it holds its ScratchBuffer.
void TurnDisplayOn(FarPtr status);

// Display off, back to the BIOS mode and page found by ModeSet, cursor home, ScratchBuffer
// freed.
void TextRestore();

}  // namespace gm720
