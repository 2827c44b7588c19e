#include "text/stroke_text.h"

#include "state/driver_state.h"
#include "state/word_math.h"
#include "text/bitmap_text.h"
#include "world/clipped_lines.h"

namespace gm720 {

namespace {

struct WorldPen {
  void Line(int16_t dx, int16_t dy) { DrawLineRel(dx, dy); }
};

// Size 1 at zoom 1 is the bitmap font's size, except for a lone blank or control character,
// which goes to the strokes (where it is a symbol or the blank advance).
bool TakesBitmapPath(const CountedText& text, int16_t size) {
  if (size != 1 || state.zoom != 1) return false;
  return !(text.Count() == 1 && text.Char(0) <= 0x20);
}

}  // namespace

void DrawStrokeString(const CountedText& s, int16_t size) {
  WorldPen pen;
  TraceStrokeString(s, size, pen);
}

void DrawScaledCountedText(const CountedText& text, int16_t x, int16_t y, int16_t size) {
  if (IsAlternatePrefix(text)) {
    state.alternateGlyphPending = 1;
    return;
  }
  if (TakesBitmapPath(text, size)) {
    DrawCountedText(text, x, y);
    state.alternateGlyphPending = 0;
    return;
  }
  state.posX = x;
  state.posY = y;
  DrawStrokeString(text, size);
}

void DrawScaledText(FarPtr text, int16_t x, int16_t y, int16_t size) {
  DrawScaledCountedText(CountedText::InHost(text), x, y, size);
}

// No prefix test here: the prefix is an empty string to the relative form.
void DrawScaledTextRel(FarPtr text, int16_t dx, int16_t dy, int16_t size) {
  const CountedText t = CountedText::InHost(text);
  if (TakesBitmapPath(t, size)) {
    DrawCountedTextRel(t, dx, dy);
    state.alternateGlyphPending = 0;
    return;
  }
  state.posX = Add16(state.posX, dx);
  state.posY = Add16(state.posY, dy);
  DrawStrokeString(t, size);
}

void DrawScaledZText(int16_t maxLen, FarPtr text, int16_t x, int16_t y, int16_t size) {
  state.posX = x;
  state.posY = y;
  ConvertZString(maxLen, text);
  DrawScaledCountedText(CountedText::InTextBuffer(), state.posX, state.posY, size);
}

void DrawScaledZTextRel(int16_t maxLen, FarPtr text, int16_t dx, int16_t dy, int16_t size) {
  state.posX = Add16(state.posX, dx);
  state.posY = Add16(state.posY, dy);
  ConvertZString(maxLen, text);
  DrawScaledCountedText(CountedText::InTextBuffer(), state.posX, state.posY, size);
}

}  // namespace gm720
