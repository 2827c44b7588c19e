/*
 * Plays the adapter's side of a port write: it is logged first, whatever the port, then latched
 * into the register it names. A bank register write also re-aims the window pointer, which must
 * always follow that register.
 */
#include "platform/hosted/adapter_model.h"

#include <cstring>

#include "platform/platform_types.h"

namespace gm720::sim {

void AdapterModel::PowerOn() {
  crtcIndex = 0;
  std::memset(crtc, 0, sizeof crtc);
  modeControl = 0;
  colorSelect = 0;
  bankRegister = 0;
  portLog.clear();
  bankRegisterWrites = 0;
  std::memset(banks_, 0, sizeof banks_);
  window_ = banks_[0];
}

void AdapterModel::WritePort(uint16_t port, uint8_t value) {
  portLog.push_back(PortWriteRecord{port, value});
  using platform::Port;
  switch (static_cast<Port>(port)) {
    case Port::CrtcIndex: crtcIndex = value & 0x1F; break;
    case Port::CrtcData:
      // The index mask lets through 0 to 31, so 0x32 selects 18, and data for it is dropped here.
      if (crtcIndex < kCrtcRegisters) crtc[crtcIndex] = value;
      break;
    case Port::ModeControl: modeControl = value; break;
    case Port::ColorSelect: colorSelect = value; break;
    case Port::BankRegister:
      bankRegister = value;
      ++bankRegisterWrites;
      window_ = banks_[WindowBank()];
      break;
    default: break;  // not the adapter's: the write goes nowhere, but stays in the log
  }
}

}  // namespace gm720::sim
