#pragma once
// Fuzz input bytes as a call script, and call scripts back as bytes.
//
// The bytes decode into the statements of a script, which the runner then runs exactly as
// `gm720 run` runs a script file: every input the fuzzer makes is a script a person can
// read, replay and shrink. The input is a run of statements, each an opcode byte and its
// operands:
//
//   opcode 0xD0..0xD3        DriverInit 0xA55A | 0xA55B | SIG | SIG OFFSET8   (words follow)
//          0xD4..0xD7        @bios-mode M P         (two bytes; P taken modulo 8)
//          0xD8..0xDB        @largest-free N        (word)
//          0xDC..0xDF        @dos-refuse N          (byte, N = byte + 1)
//          0xE0..0xE3        @dos-refuse-size P     (word)
//          0xE4..0xE7        @dos-grant N           (byte, N = byte + 1)
//          0xE8..0xEB        @bios-reports M P      (two bytes)
//          anything else     a call of slot (opcode mod 52), one operand per parameter
//
// A number operand is a tag byte, by its range:
//   0x00..0x3F  one of 64 edge values (kEdgeWords)      0x40..0x5F  the next byte, 0..255
//   0x60..0x7F  minus one more than the next byte        0x80..0xBF  the next two bytes
//   0xC0..0xFF  a value a drawing host would pass for the parameter (TypicalRange), chosen
//               by the next two bytes; one in four of them an edge: a coordinate on an
//               edge of the clip window the script set last (or the screen's) or one unit
//               beside it, any other parameter an end of its range
// A far-pointer operand is a tag byte, by tag mod 8:
//   data parameters (strings, point lists, bitmaps):
//     0..2  a literal item: a length byte (0xFF: a length word follows), then the bytes
//     3     a pattern: a length word, a pattern length byte (1..16), the pattern repeated
//     4     a canned text (kCannedTexts), chosen by the next byte
//   out parameters: 0..4 an out cell
//   either: 5..7  a raw pointer: a segment byte and an offset byte (kRawSegments,
//                 kRawOffsets), each possibly followed by a literal word
// The input ends where its bytes do; a statement cut short is left out.
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "host/script.h"

namespace gm720::fuzz {

// Statements an input decodes to at most, so that one input stays a short run.
inline constexpr size_t kMaxStatements = 1000;

host::Script DecodeCalls(const uint8_t* data, size_t size);

// Bytes that decode to `script`: every statement but @png and @pgm, which are left out, up
// to the kMaxStatements-th.
std::vector<uint8_t> EncodeCalls(const host::Script& script);

// One change a fuzzer makes to a script as a script: a statement inserted (made from noise
// as the decoder makes one), removed, repeated or moved, or one argument changed (a
// neighbouring value, a bit flipped, another argument's value, or a new one), or the script
// cut to a stretch of it. Byte mutations shift every operand after the byte they change;
// these change one thing.
void MutateCalls(host::Script& script, std::mt19937& rng);

}  // namespace gm720::fuzz
