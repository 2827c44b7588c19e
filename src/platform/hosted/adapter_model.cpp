#include "platform/hosted/adapter_model.h"

#include <cstring>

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
  switch (port) {
    case 0x394: crtcIndex = value & 0x1F; break;
    case 0x395: if (crtcIndex < kCrtcRegisters) crtc[crtcIndex] = value; break;
    case 0x398: modeControl = value; break;
    case 0x399: colorSelect = value; break;
    case 0x39A:
      bankRegister = value;
      ++bankRegisterWrites;
      window_ = banks_[WindowBank()];
      break;
    default: break;  // not the adapter's: the write goes nowhere, but stays in the log
  }
}

}  // namespace gm720::sim
