#pragma once
// The VGA into the 720 x 400 planar mode and back to the host's text mode, as the Graphics
// Master's mode set and text restore do it for that adapter.
#include "platform/far_ptr.h"

namespace gm720::vga {

// Saves the BIOS mode and page, loads the mode's registers over the BIOS's planar mode and
// clears the four planes' displayed bytes, leaving the screen off: whether it comes on is the
// opening's decision (TurnDisplayOn).
void ModeSet();

// Status 0 and the screen on.
void TurnDisplayOn(FarPtr status);

// Screen off, back to the BIOS mode and page found by ModeSet, cursor home. The BIOS's mode
// set loads every register, the palette and the text memory itself.
void TextRestore();

}  // namespace gm720::vga
