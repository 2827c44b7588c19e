#pragma once
// Cohen-Sutherland clipping of a world segment against the clip window, on its own so that
// the line entries and the tests share it.
#include <cstdint>

namespace gm720 {

struct ClipWindow {
  int16_t xMin, yMin, xMax, yMax;  // inclusive
};

// The clip window DriverState holds now.
ClipWindow CurrentClipWindow();

// OutCode bits, handled in this order when the moving end is brought onto an edge.
enum OutCodeBit : uint8_t {
  kOutBelow = 8,  // y > yMax
  kOutAbove = 4,  // y < yMin
  kOutRight = 2,  // x > xMax
  kOutLeft = 1,   // x < xMin
};

uint8_t OutCode(int16_t x, int16_t y, const ClipWindow& w);

// (x1, y1) is the moving end, (x2, y2) the far end.
struct WorldSegment {
  int16_t x1, y1, x2, y2;
};

// Cuts s to the window in place and returns true, or returns false when nothing of it is
// inside. The ends come back in the order the clipper left them: exchanged when only the
// far end started outside.
bool ClipSegment(WorldSegment& s, const ClipWindow& w);

// Cuts s as DrawLine does: a vertical or horizontal line (or a single point) is clamped to
// the window with its ends in ascending order, any other goes through ClipSegment. False
// when nothing of it is inside.
bool ClipLine(WorldSegment& s, const ClipWindow& w);

}  // namespace gm720
