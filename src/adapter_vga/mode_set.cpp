#include "adapter_vga/mode_set.h"

#include "adapter_vga/mode_table.h"
#include "platform/platform.h"
#include "platform/services.h"
#include "state/driver_state.h"

namespace gm720::vga {

namespace {

using platform::Port;
using platform::PortWrite;

constexpr uint8_t kSequencerReset = 0, kSequencerClocking = 1, kCrtcRetraceEnd = 0x11;
constexpr uint8_t kSynchronousReset = 0x01;

void Indexed(Port index, Port data, uint8_t r, uint8_t value) {
  PortWrite(index, r);
  PortWrite(data, value);
}

void Sequencer(uint8_t r, uint8_t value) {
  Indexed(Port::VgaSequencerIndex, Port::VgaSequencerData, r, value);
}

void LoadRegisters(const ModeTable& t) {
  // The clock changes only with the sequencer held in reset.
  Sequencer(kSequencerReset, kSynchronousReset);
  PortWrite(Port::VgaMiscOutput, t.misc);
  Sequencer(kSequencerClocking, t.sequencer[kSequencerClocking] | kScreenOff);
  for (uint8_t r = 2; r < ModeTable::kSequencer; ++r) Sequencer(r, t.sequencer[r]);
  Sequencer(kSequencerReset, t.sequencer[kSequencerReset]);

  // The BIOS leaves registers 0 to 7 protected; the table's own register 0x11 sets the
  // protection again after them.
  Indexed(Port::VgaCrtcIndex, Port::VgaCrtcData, kCrtcRetraceEnd, t.crtc[kCrtcRetraceEnd] & ~kCrtcProtect);
  for (uint8_t r = 0; r < ModeTable::kCrtc; ++r) Indexed(Port::VgaCrtcIndex, Port::VgaCrtcData, r, t.crtc[r]);

  for (uint8_t r = 0; r < ModeTable::kGraphics; ++r)
    Indexed(Port::VgaGraphicsIndex, Port::VgaGraphicsData, r, t.graphics[r]);

  // A read of input status 1 makes the attribute controller take an index first.
  (void)platform::PortRead(Port::VgaInputStatus1);
  for (uint8_t r = 0; r < ModeTable::kAttribute; ++r) {
    PortWrite(Port::VgaAttribute, r);
    PortWrite(Port::VgaAttribute, t.attribute[r]);
  }
  PortWrite(Port::VgaAttribute, kPaletteToDisplay);

  PortWrite(Port::VgaDacWriteIndex, 0);
  for (const auto& colour : t.dac)
    for (uint8_t component : colour) PortWrite(Port::VgaDacData, component);
}

}  // namespace

void ModeSet() {
  const platform::BiosMode found = platform::BiosGetMode();
  state.savedBiosMode = found.mode;
  state.savedBiosPage = found.page;

  platform::BiosSetMode(kBiosPlanarMode);
  LoadRegisters(kMode720x400);
  state.displayOn = 0;
  // The table's write mode 0, all planes and every bit: zero bytes clear all four planes.
  platform::VideoFill(0, kPlaneBytesShown, 0);
}

void TurnDisplayOn(FarPtr status) {
  platform::FarWrite8(status, 0);
  Sequencer(kSequencerClocking, kMode720x400.sequencer[kSequencerClocking]);
  state.displayOn = 0xFF;
}

void TextRestore() {
  Sequencer(kSequencerClocking, kMode720x400.sequencer[kSequencerClocking] | kScreenOff);
  state.displayOn = 0;
  platform::BiosSetMode(state.savedBiosMode);
  platform::BiosSetPage(state.savedBiosPage);
  platform::BiosSetCursor(state.savedBiosPage, 0, 0);
}

}  // namespace gm720::vga
