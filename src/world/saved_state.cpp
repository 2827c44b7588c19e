#include "world/saved_state.h"

#include "adapter/color.h"
#include "state/driver_state.h"
#include "world/coordinates.h"

namespace gm720 {

void SaveState() {
  SavedState& s = state.savedState;
  s.color = state.currentColor;
  s.zoom = state.zoom;
  s.posX = state.posX;
  s.posY = state.posY;
  s.clipXMin = state.clipXMin;
  s.clipYMin = state.clipYMin;
  s.clipXMax = state.clipXMax;
  s.clipYMax = state.clipYMax;
  s.originX = state.originX;
  s.originY = state.originY;
}

// The saved colour goes back through SetColor as a host colour number, under the ColorMap
// in force now. The zoom goes back through SetZoom, so that the ZoomTable is rebuilt when
// another zoom was built since the save: assigning it alone would map with the wrong table.
void RestoreState() {
  const SavedState& s = state.savedState;
  state.currentColor = s.color;
  SetColor(s.color);
  SetZoom(s.zoom);
  state.posX = s.posX;
  state.posY = s.posY;
  state.clipXMin = s.clipXMin;
  state.clipYMin = s.clipYMin;
  state.clipXMax = s.clipXMax;
  state.clipYMax = s.clipYMax;
  state.originX = s.originX;
  state.originY = s.originY;
}

}  // namespace gm720
