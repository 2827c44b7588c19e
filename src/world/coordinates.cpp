#include "world/coordinates.h"

#include "adapter/frame_buffer.h"
#include "platform/platform.h"
#include "state/driver_state.h"
#include "state/word_math.h"

namespace gm720 {

namespace {

// Table entries are addressed by a 16-bit byte offset, so at most this many are usable.
constexpr uint16_t kAddressableEntries = 0x8000;

FarPtr ZoomEntry(uint16_t index) { return FarPtr{static_cast<uint16_t>(index * 2), state.zoomTableSegment}; }

bool HaveZoomTable() { return state.zoomTableSegment != 0 && state.zoomTableEntries != 0; }

}  // namespace

uint16_t ZoomTableSteps(uint16_t z) {
  if (uint32_t{z} * info.screenWidth < kAddressableEntries) return info.screenWidth;
  return static_cast<uint16_t>(32767u / z);
}

void SetClipWindow(int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax) {
  state.clipXMin = xmin;
  state.clipYMin = ymin;
  state.clipXMax = xmax;
  state.clipYMax = ymax;
}

void SetViewportOrigin(int16_t x, int16_t y) {
  state.originX = x;
  state.originY = y;
}

// A zoom the table cannot serve (no table, zoom 0, or more steps than the block holds) is
// refused by falling back to zoom 1: the table stays as it is and nothing divides by 0.
void SetZoom(uint16_t z) {
  if (z == 1) {
    state.zoom = 1;
    return;
  }
  if (z == 0 || !HaveZoomTable()) {
    state.zoom = 1;
    return;
  }
  if (z == state.builtZoom) {
    state.zoom = z;
    return;
  }
  const uint16_t steps = ZoomTableSteps(z);
  if (uint32_t{steps} * z > state.zoomTableEntries) {
    state.zoom = 1;
    return;
  }
  uint16_t index = 0;
  for (uint16_t k = 0; k < steps; ++k) {
    platform::FarFill16(ZoomEntry(index), z, k);
    index = static_cast<uint16_t>(index + z);
  }
  state.builtZoom = z;
  state.zoom = z;
}

uint16_t GetZoom() { return state.zoom; }

uint16_t ZoomLookup(uint16_t v) {
  if (state.zoom == 1) return v;
  // A zoom left over after the table was freed (RestoreState, FreeBuffers) draws unzoomed.
  if (!HaveZoomTable()) return v;
  uint16_t index = static_cast<uint16_t>(v % kAddressableEntries);
  // Offsets past the block only come from windows wider than the built part; read its last
  // entry rather than memory beyond it.
  if (index >= state.zoomTableEntries) index = static_cast<uint16_t>(state.zoomTableEntries - 1);
  return platform::FarRead16(ZoomEntry(index));
}

bool ZoomTableBuiltFor(int32_t lastOffset) {
  const uint16_t z = state.zoom;
  return z != 1 && HaveZoomTable() && z == state.builtZoom && lastOffset < int32_t{ZoomTableSteps(z)} * z;
}

OffsetRange OffsetsOnScreenRows(int32_t from, int32_t to) {
  const int32_t originY = state.originY;
  const uint16_t z = state.zoom;
  const bool table = z != 1 && HaveZoomTable();
  // Offsets the last SetZoom built map to v div z, which rises with v: the rows whose
  // quotient lands on the screen follow from the origin alone.
  if (ZoomTableBuiltFor(to)) {
    const int32_t qlo = Max32(0, -originY), qhi = Min32(ZoomTableSteps(z) - 1, kScreenHeight - 1 - originY);
    OffsetRange r{Max32(from, qlo * z), Min32(to, qhi * z + z - 1)};
    if (r.first > r.last) r = OffsetRange{from, from - 1};
    return r;
  }
  // Any other table, read entry by entry as ZoomLookup reads it; without one, v itself.
  const uint16_t entries = state.zoomTableEntries;
  const platform::FarView zoomTable(state.zoomTableSegment);
  const auto onScreen = [&](int32_t v) {
    uint16_t w = static_cast<uint16_t>(v);
    if (table) {
      uint16_t index = static_cast<uint16_t>(w % kAddressableEntries);
      if (index >= entries) index = static_cast<uint16_t>(entries - 1);
      w = zoomTable.Read16(static_cast<uint16_t>(index * 2));
    }
    return static_cast<uint16_t>(Add16(state.originY, Wrap16(w))) < kScreenHeight;
  };
  OffsetRange r{from, to};
  while (r.first <= to && !onScreen(r.first)) ++r.first;
  if (r.first > to) return OffsetRange{from, from - 1};
  while (r.last > r.first && !onScreen(r.last)) --r.last;
  return r;
}

ScreenPoint MapToScreen(int16_t x, int16_t y) {
  const uint16_t v = ZoomLookup(static_cast<uint16_t>(Sub16(x, state.clipXMin)));
  const uint16_t w = ZoomLookup(static_cast<uint16_t>(Sub16(y, state.clipYMin)));
  return ScreenPoint{Add16(state.originX, Wrap16(v)), Add16(state.originY, Wrap16(w))};
}

}  // namespace gm720
