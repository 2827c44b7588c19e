#include "adapter/mode_set.h"

#include "frame/driver_state.h"
#include "frame/lifecycle.h"
#include "platform/platform.h"
#include "platform/services.h"

namespace gm720 {

namespace {

using platform::Port;
using platform::PortWrite;

void LoadCrtc(const uint8_t (&table)[13]) {
  for (uint8_t r = 0; r < 13; ++r) {
    PortWrite(Port::CrtcIndex, r);
    PortWrite(Port::CrtcData, table[r]);
  }
}

}  // namespace

void ModeSet(FarPtr scratchSegOut, FarPtr status) {
  const platform::BiosMode found = platform::BiosGetMode();
  state.savedBiosMode = found.mode;
  state.savedBiosPage = found.page;

  PortWrite(Port::ModeControl, kModeControlProgramming);
  state.displayOn = 0;
  PortWrite(Port::ColorSelect, 0x00);
  PortWrite(Port::BankRegister, 0x7F);
  LoadCrtc(GraphicsCrtcTable);

  // Both whole banks, the undisplayed ends of each half included; bank 0x00 stays selected.
  PortWrite(Port::BankRegister, 0x7F);
  platform::VideoClearWindow();
  PortWrite(Port::BankRegister, 0x3F);
  platform::VideoClearWindow();

  if (AllocateScratch(scratchSegOut, status) == 0) TurnDisplayOn(status);
}

void TurnDisplayOn(FarPtr status) {
  platform::FarWrite8(status, 0);
  PortWrite(Port::ModeControl, kModeControlGraphics);
  state.displayOn = 0xFF;
}

void TextRestore() {
  PortWrite(Port::ModeControl, kModeControlProgramming);
  state.displayOn = 0;
  PortWrite(Port::BankRegister, 0x00);
  if (state.savedBiosMode == 7) {
    // The BIOS's mode 7 set does not blank this adapter's text memory or reprogram its 6845.
    platform::FarFill16(FarPtr{0x0000, 0xB800}, 8192, 0x0720);
    LoadCrtc(TextCrtcTable);
    PortWrite(Port::ModeControl, kModeControlText);
    PortWrite(Port::ColorSelect, 0x00);
  }
  platform::BiosSetMode(state.savedBiosMode);
  platform::BiosSetPage(state.savedBiosPage);
  platform::BiosSetCursor(state.savedBiosPage, 0, 0);
  FreeScratch();
}

}  // namespace gm720
