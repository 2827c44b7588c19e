#include "adapter/mode_set.h"

#include "adapter/frame_buffer.h"
#include "platform/platform.h"
#include "platform/services.h"
#include "state/driver_state.h"

namespace gm720 {

namespace {

using platform::Port;
using platform::PortWrite;

// A blank text cell: a space with attribute 7.
constexpr uint16_t kBlankTextCell = 0x0720;
constexpr uint16_t kTextMemoryWords = 8192;

void LoadCrtc(const CrtcTable& table) {
  const CrtcTable::Values values = table.InRegisterOrder();
  for (uint8_t r = 0; r < CrtcTable::kRegisters; ++r) {
    PortWrite(Port::CrtcIndex, r);
    PortWrite(Port::CrtcData, values.byRegister[r]);
  }
}

}  // namespace

void ModeSet() {
  const platform::BiosMode found = platform::BiosGetMode();
  state.savedBiosMode = found.mode;
  state.savedBiosPage = found.page;

  PortWrite(Port::ModeControl, kModeControlProgramming);
  state.displayOn = 0;
  PortWrite(Port::ColorSelect, kColorSelectCleared);
  WriteBankRegister(kBank1);
  LoadCrtc(GraphicsCrtcTable);

  // Both whole banks, the undisplayed ends of each half included; bank 0 stays selected.
  WriteBankRegister(kBank1);
  platform::VideoClearWindow();
  WriteBankRegister(kBank0);
  platform::VideoClearWindow();
}

void TurnDisplayOn(FarPtr status) {
  platform::FarWrite8(status, 0);
  PortWrite(Port::ModeControl, kModeControlGraphics);
  state.displayOn = 0xFF;
}

void TextRestore() {
  PortWrite(Port::ModeControl, kModeControlProgramming);
  state.displayOn = 0;
  PortWrite(Port::BankRegister, kBankRegisterText);
  if (state.savedBiosMode == kBiosMonochromeText) {
    // The BIOS's mode 7 set does not blank this adapter's text memory or reprogram its 6845.
    platform::FarFill16(FarPtr{0x0000, platform::kTextSegment}, kTextMemoryWords, kBlankTextCell);
    LoadCrtc(TextCrtcTable);
    PortWrite(Port::ModeControl, kModeControlText);
    PortWrite(Port::ColorSelect, kColorSelectCleared);
  }
  platform::BiosSetMode(state.savedBiosMode);
  platform::BiosSetPage(state.savedBiosPage);
  platform::BiosSetCursor(state.savedBiosPage, 0, 0);
}

}  // namespace gm720
