#include "adapter/color.h"

#include "platform/platform.h"
#include "state/driver_state.h"

namespace gm720 {

void SetColor(uint8_t color) {
  if (color > 15) return;
  state.currentColor = state.colorMap.index[color];
  state.drawPattern = FillPattern[state.currentColor];
}

uint8_t GetColor() { return state.currentColor; }

// The mode switches change the ColorMap and the RasterOp as one step, with interrupts off;
// they return with interrupts on whatever the host had.
void SetNormalMode() {
  platform::DisableInterrupts();
  state.colorMap = DefaultColorMap;
  state.rasterOp = RasterOp::Or;
  platform::EnableInterrupts();
}

void SetXorMode() {
  platform::DisableInterrupts();
  state.colorMap = DefaultColorMap;
  state.rasterOp = RasterOp::Xor;
  platform::EnableInterrupts();
}

// Every colour but 0 draws with both bits set, so drawing a figure twice removes it.
void SetXorHighlightMode() {
  platform::DisableInterrupts();
  const uint8_t highlight = DefaultColorMap.index[15];
  for (int c = 1; c < 16; ++c) state.colorMap.index[c] = highlight;
  state.drawPattern = FillPattern[highlight];
  state.rasterOp = RasterOp::Xor;
  platform::EnableInterrupts();
}

}  // namespace gm720
