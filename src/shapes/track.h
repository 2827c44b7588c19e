#pragma once
// Tracks: straight bands of a given width between two world points.
#include <cstdint>

namespace gm720 {

// The host's tracks. One beyond the limits (a negative width, a corner past 16 bits, a
// sloped track whose ends lie more than 21,845 apart in either axis) draws nothing.
void DrawTrack(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t width, uint8_t mode);
void DrawTrackRel(int16_t dx, int16_t dy, int16_t width, uint8_t mode);

// A track of any width up to 65,535: a filled oblong's, whose width 2r + 1 passes 32,767
// for a radius past 16,383.
void DrawTrackOfWidth(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t width, uint8_t mode);

// n div d, plus 1 when twice the remainder is at least d (halves round up). d 0 acts as 1.
uint32_t RoundDiv(uint32_t n, uint32_t d);

// Newton's estimate of the length of (dx, dy), at most eight passes, never 0.
uint16_t ApproximateLength(int16_t dx, int16_t dy);

enum class TrackCase : uint8_t { Horizontal, Vertical, Diagonal, General };

struct TrackCorner {
  int16_t x, y;
};

// A1 and A2 lie on one side of the centre line, B1 and B2 on the other; A1-B1 closes the
// first end and A2-B2 the second.
struct TrackShape {
  TrackCase kind;
  uint16_t halfWidth;
  TrackCorner a1, b1, a2, b2;
};

// The case and corners of the track, its width made odd first.
TrackShape ShapeTrack(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t width);

}  // namespace gm720
