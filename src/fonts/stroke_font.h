// The stroke font: scalable characters and schematic symbols, each a short list of pen
// moves in font units, ending with a word 0.
//
// A StrokeWord packs one move:
//   bit 15     1 = pen down (draw a line by dx, dy), 0 = pen up (move by dx, dy)
//   bits 8-14  dy, 7-bit two's complement (-64..63), y grows downward
//   bits 0-7   dx, 8-bit two's complement (-128..127)
// A word 0 ends the list, so a pen-up move by (0, 0) does not exist.
//
// A glyph starts at its reference point, the left end of its baseline; letters go up into
// negative y. Where the last word leaves the pen is where the next character starts.
#pragma once

#include <cstdint>

namespace gm720 {

using StrokeWord = uint16_t;

inline constexpr int kStrokeMainGlyphs = 128;      // codes 0x00..0x7F
inline constexpr int kStrokeAlternateGlyphs = 32;  // codes 0x00..0x1F

constexpr bool StrokePenDown(uint16_t w) { return (w & 0x8000u) != 0; }

// dy: sign-extend bits 8-14.
constexpr int16_t StrokeDy(uint16_t w) {
  const int v = (w >> 8) & 0x7F;
  return static_cast<int16_t>(v >= 0x40 ? v - 0x80 : v);
}

// dx: sign-extend bits 0-7.
constexpr int16_t StrokeDx(uint16_t w) {
  const int v = w & 0xFF;
  return static_cast<int16_t>(v >= 0x80 ? v - 0x100 : v);
}

// The stroke list of a character, terminated by 0. Only the low 7 bits of code select the
// glyph (bit 7 is the overbar, drawn by the caller). The alternate table holds codes below
// 0x20 only; asked for a higher code it gives the main glyph, as the text path wants.
const uint16_t* StrokeGlyph(uint8_t code, bool alternate);

}  // namespace gm720
