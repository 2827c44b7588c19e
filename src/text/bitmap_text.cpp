#include "text/bitmap_text.h"

#include "platform/platform.h"
#include "raster/glyph.h"
#include "state/driver_state.h"
#include "state/word_math.h"

namespace gm720 {

namespace {

struct ScreenGlyphs {
  void Glyph(uint8_t code, int16_t x, int16_t y) { DrawGlyph(code, x, y); }
};

// Cells whose bottom row is screen row 28, from the column given; stops at the first byte
// whose low 7 bits are 0 and returns the column reached.
int16_t DrawBannerLine(const char* text, int16_t column) {
  for (;; ++text) {
    const uint8_t code = static_cast<uint8_t>(*text) & 0x7F;
    if (code == 0) return column;
    if (code >= 0x20) DrawGlyph(code, column, 28);
    column = static_cast<int16_t>(column + 8);
  }
}

}  // namespace

void DrawGlyphString(const CountedText& s) {
  ScreenGlyphs screen;
  PlaceGlyphString(s, screen);
}

void DrawCountedText(const CountedText& text, int16_t x, int16_t y) {
  state.posX = x;
  state.posY = y;
  DrawGlyphString(text);
}

void DrawCountedTextRel(const CountedText& text, int16_t dx, int16_t dy) {
  state.posX = Add16(state.posX, dx);
  state.posY = Add16(state.posY, dy);
  DrawGlyphString(text);
}

void DrawText(FarPtr text, int16_t x, int16_t y) { DrawCountedText(CountedText::InHost(text), x, y); }

void DrawTextRel(FarPtr text, int16_t dx, int16_t dy) {
  DrawCountedTextRel(CountedText::InHost(text), dx, dy);
}

void ConvertZString(int16_t maxLen, FarPtr text) {
  int32_t limit = int32_t{maxLen} + 1;
  if (limit > 255) limit = 255;
  // A negative maxLen asks for less than nothing: the string comes out empty.
  if (limit < 0) limit = 0;
  // Nor does the string run on past the end of its segment.
  const int32_t room = int32_t{0x10000} - text.offset;
  if (limit > room) limit = room;

  TextBuffer& buffer = state.textBuffer;
  uint8_t count = 0;
  while (count < limit) {
    const uint8_t c = platform::FarRead8(FarAdd(text, count));
    if (c == 0) break;
    buffer.chars[count] = c;
    ++count;
  }
  buffer.count = count;
}

void DrawZText(int16_t maxLen, FarPtr text, int16_t x, int16_t y) {
  state.posX = x;
  state.posY = y;
  if (state.zoom != 1) return;
  ConvertZString(maxLen, text);
  DrawCountedText(CountedText::InTextBuffer(), state.posX, state.posY);
}

void DrawZTextRel(int16_t maxLen, FarPtr text, int16_t dx, int16_t dy) {
  state.posX = Add16(state.posX, dx);
  state.posY = Add16(state.posY, dy);
  if (state.zoom != 1) return;
  ConvertZString(maxLen, text);
  DrawCountedText(CountedText::InTextBuffer(), state.posX, state.posY);
}

void ShowDriverBanner() {
  const int16_t column = DrawBannerLine(DriverName, 0);
  DrawBannerLine(VersionText, column);
}

}  // namespace gm720
