#pragma once
// Tracks: straight bands of a given width between two world points.
#include <cstdint>

namespace gm720 {

void DrawTrack(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t width, uint8_t mode);
void DrawTrackRel(int16_t dx, int16_t dy, int16_t width, uint8_t mode);

}  // namespace gm720
