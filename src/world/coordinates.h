#pragma once
// From world to screen: the clip window, the zoom and its ZoomTable, the viewport origin.
#include <cstdint>

namespace gm720 {

void SetClipWindow(int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax);
void SetViewportOrigin(int16_t x, int16_t y);
void SetZoom(uint16_t zoom);
uint16_t GetZoom();

// The steps of z entries each that SetZoom builds for zoom z (at least 1): a whole screen
// width where that fits in the 32,768 addressable entries, otherwise as many whole steps as
// 32,767 entries hold.
uint16_t ZoomTableSteps(uint16_t z);

// v at zoom 1, ZoomTable[v] otherwise: the screen offset of world offset v.
uint16_t ZoomLookup(uint16_t v);

// True when ZoomLookup(v) is v div zoom for every v from 0 to lastOffset: a zoom other than 1
// whose table the last SetZoom built that far.
bool ZoomTableBuiltFor(int32_t lastOffset);

// The first and the last world offset v from `from` to `to` (0 <= from <= to <= 65535) whose
// screen row, originY + ZoomLookup(v) in 16 bits as MapToScreen adds them, lies on the screen:
// no row of the window outside them can be drawn. first > last when none is.
struct OffsetRange {
  int32_t first, last;
};
OffsetRange OffsetsOnScreenRows(int32_t from, int32_t to);

struct ScreenPoint {
  int16_t x;
  int16_t y;
};

// The screen point of a world point inside the clip window. Settings outside their limits
// can map a point of the window off the screen (OnScreen tells); drawing entries drop such
// figures.
ScreenPoint MapToScreen(int16_t x, int16_t y);

}  // namespace gm720
