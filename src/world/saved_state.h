#pragma once
// One saved copy of the drawing state (colour, zoom, position, clip window, origin):
// SaveState writes it, RestoreState brings it back through SetColor and SetZoom.
namespace gm720 {

void SaveState();
void RestoreState();

}  // namespace gm720
