#pragma once
// Text in the 8 x 8 bitmap font, at zoom 1, and the driver banner.
#include <cstdint>

#include "adapter/frame_buffer.h"
#include "platform/far_ptr.h"
#include "platform/platform.h"
#include "state/driver_state.h"

namespace gm720 {

void DrawText(FarPtr text, int16_t x, int16_t y);
void DrawTextRel(FarPtr text, int16_t dx, int16_t dy);
void DrawZText(int16_t maxLen, FarPtr text, int16_t x, int16_t y);
void DrawZTextRel(int16_t maxLen, FarPtr text, int16_t dx, int16_t dy);
void ShowDriverBanner();

// A zero-terminated host string into the driver's TextBuffer, at most maxLen + 1 and at
// most 255 characters.
void ConvertZString(int16_t maxLen, FarPtr text);

// The banner's second line, after driverName.
inline constexpr char VersionText[] = "   V4.02   12-FEB-91\r\n";

// The CountedString a text call draws: the host's, through a far pointer, or the driver's
// own TextBuffer, which lives in the driver's data and is read directly.
//
// A host string never reaches past the end of its segment: the characters a count would
// place beyond offset 0xFFFF are not the string's, so they are left out.
class CountedText {
 public:
  static constexpr CountedText InHost(FarPtr p) { return CountedText(p, false); }
  static constexpr CountedText InTextBuffer() { return CountedText(FarPtr{}, true); }

  uint8_t Count() const {
    if (inTextBuffer_) return state.textBuffer.count;
    const uint8_t n = platform::FarRead8(host_);
    const uint16_t room = static_cast<uint16_t>(0xFFFF - host_.offset);
    return n < room ? n : static_cast<uint8_t>(room);
  }

  // Character i, counting from 0; i < Count().
  uint8_t Char(uint8_t i) const {
    if (inTextBuffer_) return state.textBuffer.chars[i];
    return platform::FarRead8(FarAdd(host_, static_cast<uint16_t>(1 + i)));
  }

  // The byte after the count, whatever the count (the alternate prefix's 0xFF sits there).
  // A string converted into the TextBuffer holds nothing past its count: what lies there
  // is left from an earlier string, so it reads as the terminator it stopped at.
  uint8_t FirstByte() const {
    if (inTextBuffer_) return state.textBuffer.count != 0 ? state.textBuffer.chars[0] : 0;
    if (host_.offset == 0xFFFF) return 0;
    return platform::FarRead8(FarAdd(host_, 1));
  }

 private:
  constexpr CountedText(FarPtr p, bool inTextBuffer) : host_(p), inTextBuffer_(inTextBuffer) {}

  FarPtr host_;
  bool inTextBuffer_;
};

// DrawText and DrawTextRel on either kind of CountedString.
void DrawCountedText(const CountedText& text, int16_t x, int16_t y);
void DrawCountedTextRel(const CountedText& text, int16_t dx, int16_t dy);

// The characters of s at the current position, as DrawGlyph puts them down.
void DrawGlyphString(const CountedText& s);

// DrawGlyphString with the glyph drawing handed to sink.Glyph(code, screenX, screenY), so
// that where each character goes can be checked on its own.
template <class GlyphSink>
void PlaceGlyphString(const CountedText& s, GlyphSink& sink) {
  if (state.zoom != 1) return;
  const int n = s.Count();
  if (n == 0) return;

  // In 32 bits, so that a position near the end of the 16-bit range cannot overflow.
  const int32_t x = state.posX, y = state.posY;
  const int32_t xmin = state.clipXMin, ymin = state.clipYMin;
  const int32_t xmax = state.clipXMax, ymax = state.clipYMax;
  if (x + 8 * n < xmin || x > xmax || y > ymax || y - 7 < ymin) return;

  const int32_t sx = x - xmin + state.originX;
  const int32_t sy = y - ymin + state.originY;
  // A clip window that does not map onto the screen would put cells off it: skip them.
  if (sy < 7 || sy >= kScreenHeight) return;

  for (int i = 0; i < n; ++i) {
    const int32_t cx = x + 8 * i;
    if (cx < xmin) continue;
    if (cx + 8 > xmax) break;  // one column short of the edge, as the host expects
    const int32_t column = sx + 8 * i;
    if (column < 0) continue;
    if (column > kScreenWidth - 8) break;
    sink.Glyph(s.Char(static_cast<uint8_t>(i)), static_cast<int16_t>(column), static_cast<int16_t>(sy));
  }
}

}  // namespace gm720
