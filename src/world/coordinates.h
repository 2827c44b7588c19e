#pragma once
// From world to screen: the clip window, the zoom and its ZoomTable, the viewport origin.
#include <cstdint>

namespace gm720 {

void SetClipWindow(int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax);
void SetViewportOrigin(int16_t x, int16_t y);
void SetZoom(uint16_t zoom);
uint16_t GetZoom();

// v at zoom 1, ZoomTable[v] otherwise: the screen offset of world offset v.
uint16_t ZoomLookup(uint16_t v);

struct ScreenPoint {
  int16_t x;
  int16_t y;
};

// The screen point of a world point inside the clip window.
ScreenPoint MapToScreen(int16_t x, int16_t y);

// Whether a mapped point lies on the displayed 720 x 400. Settings outside their limits can
// map a point of the clip window off the screen; drawing entries drop such figures.
constexpr bool OnScreen(ScreenPoint p) { return p.x >= 0 && p.x <= 719 && p.y >= 0 && p.y <= 399; }

}  // namespace gm720
