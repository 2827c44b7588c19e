#pragma once
// Scalable text in the stroke font, drawn as clipped world lines.
#include <cstdint>

#include "fonts/stroke_font.h"
#include "platform/far_ptr.h"
#include "state/driver_state.h"
#include "state/word_math.h"
#include "text/bitmap_text.h"

namespace gm720 {

void DrawScaledText(FarPtr text, int16_t x, int16_t y, int16_t size);
void DrawScaledTextRel(FarPtr text, int16_t dx, int16_t dy, int16_t size);
void DrawScaledZText(int16_t maxLen, FarPtr text, int16_t x, int16_t y, int16_t size);
void DrawScaledZTextRel(int16_t maxLen, FarPtr text, int16_t dx, int16_t dy, int16_t size);

// DrawScaledText on either kind of CountedString (the Z forms pass the TextBuffer).
void DrawScaledCountedText(const CountedText& text, int16_t x, int16_t y, int16_t size);

// A CountedString of count 0 whose first character byte is 0xFF: the next character comes
// from the alternate table.
inline bool IsAlternatePrefix(const CountedText& text) {
  return text.Count() == 0 && text.FirstByte() == 0xFF;
}

// The strokes of s at the current position, drawn with DrawLineRel.
void DrawStrokeString(const CountedText& s, int16_t size);

// DrawStrokeString with every pen-down move handed to pen.Line(dx, dy), which draws from
// the current position and leaves it at the line's end, as DrawLineRel does.
//
// Products are taken in 32 bits and wrapped to 16, so a size too large for the text's
// extent gives wrapped lines, never an overflow.
template <class Pen>
void TraceStrokeString(const CountedText& s, int16_t size, Pen& pen) {
  const int16_t refX = state.posX, refY = state.posY;
  const int n = s.Count();
  if (n != 0 && size != 0) {
    int32_t scale = size;
    int16_t corrX = 0, corrY = 0;
    if (size < 0) {
      // A column: each character starts 10 units below the last, back at the left.
      scale = -int32_t{size};
      corrX = Wrap16(-8 * scale);
      corrY = Wrap16(10 * scale);
      state.posX = Wrap16(refX + 8 * scale);
      state.posY = Wrap16(refY - 10 * scale);
    }
    const int16_t bar = Wrap16(8 * scale);
    for (int i = 0;; ++i) {
      state.posX = Add16(state.posX, corrX);
      state.posY = Add16(state.posY, corrY);
      if (i == n) break;
      const uint8_t c = s.Char(static_cast<uint8_t>(i));

      if (c & 0x80) {
        const int16_t px = state.posX, py = state.posY;
        state.posY = Sub16(py, bar);
        pen.Line(bar, 0);
        state.posX = px;
        state.posY = py;
      }

      const bool alternate = state.alternateGlyphPending != 0;
      state.alternateGlyphPending = 0;
      for (const uint16_t* w = StrokeGlyph(c, alternate); *w != 0; ++w) {
        const int16_t ddx = Wrap16(StrokeDx(*w) * scale);
        const int16_t ddy = Wrap16(StrokeDy(*w) * scale);
        if (StrokePenDown(*w)) {
          pen.Line(ddx, ddy);
        } else {
          state.posX = Add16(state.posX, ddx);
          state.posY = Add16(state.posY, ddy);
        }
      }
    }
  }
  state.posX = refX;
  state.posY = refY;
  state.alternateGlyphPending = 0;
}

}  // namespace gm720
