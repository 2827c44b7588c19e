// The stroke font's glyphs, written as pen paths and packed into StrokeWords at compile time.
//
// A path is a list of commands in absolute font units, the pen starting at the origin:
//   Mx,y  lift the pen and move it to (x, y)
//   Lx,y  draw a line to (x, y)
// separated by spaces. Each command becomes one word, relative to the previous point. A
// command the packer cannot turn into a word (a typo, a pen-up move that goes nowhere, a step
// too long for the word) stops the compile at a call to one of the undefined functions below,
// whose name says what is wrong.
//
// Lettering: capitals and digits stand from the baseline (y 0) to y -7, small letters to
// y -4, ascenders to -7 and descenders to +2; the body is 4 units wide with corners cut by
// one unit, leaving a gap of 4 to the next character. Every character ends with a pen-up
// move to (8, 0), its advance.
#include "fonts/stroke_font.h"

namespace gm720 {
namespace detail {

// Never defined: reaching one while the tables are built is a compile error.
void StrokePathExpectsMOrL();
void StrokePathExpectsNumber();
void StrokePathExpectsComma();
void StrokePathExpectsSpace();
void StrokePathPenUpGoesNowhere();
void StrokePathStepTooLong();
void StrokePathTooManyWords();
void StrokePathIsEmpty();

}  // namespace detail

namespace {

// The blank glyph: one pen-up move 8 to the right.
constexpr char kBlank[] = "M8,0";

// clang-format off
constexpr const char* kMainPaths[kStrokeMainGlyphs] = {
    // Schematic symbols, up to 6 high (0x14 and 0x15 from -2 to +2) and 18 wide. No
    // advance: the pen stays where the outline ends.
    /* 0x00 triangle, apex up      */ "M6,0 L0,0 L3,-6 L6,0",
    /* 0x01 triangle, apex down    */ "M6,-6 L0,-6 L3,0 L6,-6",
    /* 0x02 triangle, apex right   */ "M6,-3 L0,-6 L0,0 L6,-3",
    /* 0x03 triangle, apex left    */ "M6,0 L6,-6 L0,-3 L6,0",
    /* 0x04 diamond                */ "M6,-3 L3,-6 L0,-3 L3,0 L6,-3",
    /* 0x05 square                 */ "M6,0 L6,-6 L0,-6 L0,0 L6,0",
    /* 0x06 circle (octagon)       */ "M6,-2 L6,-4 L4,-6 L2,-6 L0,-4 L0,-2 L2,0 L4,0 L6,-2",
    /* 0x07 chevron right          */ "M6,-3 L3,0 L0,0 L3,-3 L0,-6 L3,-6 L6,-3",
    /* 0x08 chevron left           */ "M6,0 L3,0 L0,-3 L3,-6 L6,-6 L3,-3 L6,0",
    /* 0x09 chevron up             */ "M6,0 L6,-3 L3,-6 L0,-3 L0,0 L3,-3 L6,0",
    /* 0x0A chevron down           */ "M6,-6 L6,-3 L3,0 L0,-3 L0,-6 L3,-3 L6,-6",
    /* 0x0B arrow right            */ "M5,-6 L8,-3 L5,0 M0,-3 L8,-3",
    /* 0x0C arrow left             */ "M3,-6 L0,-3 L3,0 M8,-3 L0,-3",
    /* 0x0D arrow up               */ "M0,-3 L3,-6 L6,-3 M3,0 L3,-6",
    /* 0x0E arrow down             */ "M0,-3 L3,0 L6,-3 M3,-6 L3,0",
    /* 0x0F rising step            */ "L6,0 L6,-6 L12,-6",
    /* 0x10 falling step           */ "M0,-6 L6,-6 L6,0 L12,0",
    /* 0x11 ramp (sawtooth)        */ "L6,-6 L6,0 L12,-6 L12,0",
    /* 0x12 square wave            */ "L0,-6 L4,-6 L4,0 L8,0 L8,-6 L12,-6 L12,0 L16,0",
    /* 0x13 square pulse           */ "L6,0 L6,-6 L12,-6 L12,0 L18,0",
    /* 0x14 zigzag on the baseline */ "L1,-2 L3,2 L5,-2 L7,2 L9,-2 L11,2 L12,0",
    /* 0x15 wave on the baseline   */ "L1,-2 L3,-2 L5,2 L7,2 L9,-2 L11,-2 L13,2 L15,2 L16,0",
    /* 0x16-0x1F unused            */ kBlank, kBlank, kBlank, kBlank, kBlank,
                                      kBlank, kBlank, kBlank, kBlank, kBlank,
    /* 0x20 space                  */ kBlank,
    /* 0x21 !  */ "M2,-7 L2,-3 M2,-1 L2,0 M8,0",
    /* 0x22 "  */ "M1,-7 L1,-5 M3,-7 L3,-5 M8,0",
    /* 0x23 #  */ "M1,-1 L1,-6 M3,-6 L3,-1 M4,-2 L0,-2 M0,-5 L4,-5 M8,0",
    /* 0x24 $  */ "M4,-5 L3,-6 L1,-6 L0,-5 L0,-4 L1,-3 L3,-3 L4,-2 L4,-1 L3,0 L1,0 L0,-1 M2,-7 L2,1 M8,0",
    /* 0x25 %  */ "L4,-7 M1,-7 L2,-6 L1,-5 L0,-6 L1,-7 M3,-2 L4,-1 L3,0 L2,-1 L3,-2 M8,0",
    /* 0x26 &  */ "M4,0 L1,-5 L1,-6 L2,-7 L3,-6 L3,-5 L0,-2 L0,-1 L1,0 L2,0 L4,-2 M8,0",
    /* 0x27 '  */ "M2,-7 L2,-5 M8,0",
    /* 0x28 (  */ "M3,-7 L1,-5 L1,-1 L3,1 M8,0",
    /* 0x29 )  */ "M1,-7 L3,-5 L3,-1 L1,1 M8,0",
    /* 0x2A *  */ "M2,-6 L2,-2 M0,-5 L4,-3 M0,-3 L4,-5 M8,0",
    /* 0x2B +  */ "M2,-5 L2,-1 M0,-3 L4,-3 M8,0",
    /* 0x2C ,  */ "M2,-1 L2,0 L1,1 M8,0",
    /* 0x2D -  */ "M0,-3 L4,-3 M8,0",
    /* 0x2E .  */ "M2,-1 L2,0 M8,0",
    /* 0x2F /  */ "L4,-7 M8,0",
    /* 0x30 0  */ "M0,-1 L0,-6 L1,-7 L3,-7 L4,-6 L4,-1 L3,0 L1,0 L0,-1 L4,-6 M8,0",
    /* 0x31 1  */ "M1,-6 L2,-7 L2,0 M1,0 L3,0 M8,0",
    /* 0x32 2  */ "M0,-6 L1,-7 L3,-7 L4,-6 L4,-4 L0,0 L4,0 M8,0",
    /* 0x33 3  */ "M0,-6 L1,-7 L3,-7 L4,-6 L4,-5 L3,-4 L4,-3 L4,-1 L3,0 L1,0 L0,-1 M3,-4 L1,-4 M8,0",
    /* 0x34 4  */ "M3,0 L3,-7 L0,-2 L4,-2 M8,0",
    /* 0x35 5  */ "M4,-7 L0,-7 L0,-4 L3,-4 L4,-3 L4,-1 L3,0 L1,0 L0,-1 M8,0",
    /* 0x36 6  */ "M4,-6 L3,-7 L1,-7 L0,-6 L0,-1 L1,0 L3,0 L4,-1 L4,-3 L3,-4 L0,-4 M8,0",
    /* 0x37 7  */ "M0,-7 L4,-7 L1,0 M8,0",
    /* 0x38 8  */ "M1,-4 L0,-5 L0,-6 L1,-7 L3,-7 L4,-6 L4,-5 L3,-4 L1,-4 L0,-3 L0,-1 L1,0 L3,0 L4,-1 L4,-3 L3,-4 M8,0",
    /* 0x39 9  */ "M0,-1 L1,0 L3,0 L4,-1 L4,-6 L3,-7 L1,-7 L0,-6 L0,-4 L1,-3 L4,-3 M8,0",
    /* 0x3A :  */ "M2,-4 L2,-3 M2,-1 L2,0 M8,0",
    /* 0x3B ;  */ "M2,-4 L2,-3 M2,-1 L2,0 L1,1 M8,0",
    /* 0x3C <  */ "M4,-6 L0,-3 L4,0 M8,0",
    /* 0x3D =  */ "M0,-4 L4,-4 M4,-2 L0,-2 M8,0",
    /* 0x3E >  */ "M0,-6 L4,-3 L0,0 M8,0",
    /* 0x3F ?  */ "M0,-6 L1,-7 L3,-7 L4,-6 L4,-5 L2,-3 M2,-1 L2,0 M8,0",
    /* 0x40 @  */ "M3,-2 L3,-4 L1,-4 L1,-2 L4,-2 L4,-5 L3,-6 L1,-6 L0,-5 L0,-1 L1,0 L4,0 M8,0",
    /* 0x41 A  */ "L0,-6 L1,-7 L3,-7 L4,-6 L4,0 M4,-3 L0,-3 M8,0",
    /* 0x42 B  */ "L0,-7 L3,-7 L4,-6 L4,-5 L3,-4 L4,-3 L4,-1 L3,0 L0,0 M0,-4 L3,-4 M8,0",
    /* 0x43 C  */ "M4,-6 L3,-7 L1,-7 L0,-6 L0,-1 L1,0 L3,0 L4,-1 M8,0",
    /* 0x44 D  */ "L0,-7 L3,-7 L4,-6 L4,-1 L3,0 L0,0 M8,0",
    /* 0x45 E  */ "M4,0 L0,0 L0,-7 L4,-7 M0,-4 L3,-4 M8,0",
    /* 0x46 F  */ "L0,-7 L4,-7 M0,-4 L3,-4 M8,0",
    /* 0x47 G  */ "M4,-6 L3,-7 L1,-7 L0,-6 L0,-1 L1,0 L3,0 L4,-1 L4,-3 L2,-3 M8,0",
    /* 0x48 H  */ "L0,-7 M4,-7 L4,0 M4,-4 L0,-4 M8,0",
    /* 0x49 I  */ "M1,0 L3,0 M2,0 L2,-7 M1,-7 L3,-7 M8,0",
    /* 0x4A J  */ "M0,-1 L1,0 L3,0 L4,-1 L4,-7 L2,-7 M8,0",
    /* 0x4B K  */ "L0,-7 M4,-7 L0,-3 M1,-4 L4,0 M8,0",
    /* 0x4C L  */ "M0,-7 L0,0 L4,0 M8,0",
    /* 0x4D M  */ "L0,-7 L2,-4 L4,-7 L4,0 M8,0",
    /* 0x4E N  */ "L0,-7 L4,0 L4,-7 M8,0",
    /* 0x4F O  */ "M1,0 L0,-1 L0,-6 L1,-7 L3,-7 L4,-6 L4,-1 L3,0 L1,0 M8,0",
    /* 0x50 P  */ "L0,-7 L3,-7 L4,-6 L4,-5 L3,-4 L0,-4 M8,0",
    /* 0x51 Q  */ "M1,0 L0,-1 L0,-6 L1,-7 L3,-7 L4,-6 L4,-1 L3,0 L1,0 M2,-2 L4,0 M8,0",
    /* 0x52 R  */ "L0,-7 L3,-7 L4,-6 L4,-5 L3,-4 L0,-4 M2,-4 L4,0 M8,0",
    /* 0x53 S  */ "M4,-6 L3,-7 L1,-7 L0,-6 L0,-5 L1,-4 L3,-4 L4,-3 L4,-1 L3,0 L1,0 L0,-1 M8,0",
    /* 0x54 T  */ "M0,-7 L4,-7 M2,-7 L2,0 M8,0",
    /* 0x55 U  */ "M0,-7 L0,-1 L1,0 L3,0 L4,-1 L4,-7 M8,0",
    /* 0x56 V  */ "M0,-7 L2,0 L4,-7 M8,0",
    /* 0x57 W  */ "M0,-7 L0,0 L2,-3 L4,0 L4,-7 M8,0",
    /* 0x58 X  */ "M0,-7 L4,0 M0,0 L4,-7 M8,0",
    /* 0x59 Y  */ "M0,-7 L2,-4 L4,-7 M2,-4 L2,0 M8,0",
    /* 0x5A Z  */ "M0,-7 L4,-7 L0,0 L4,0 M8,0",
    /* 0x5B [  */ "M3,-7 L1,-7 L1,1 L3,1 M8,0",
    /* 0x5C \  */ "M0,-7 L4,0 M8,0",
    /* 0x5D ]  */ "M1,-7 L3,-7 L3,1 L1,1 M8,0",
    /* 0x5E ^  */ "M0,-5 L2,-7 L4,-5 M8,0",
    /* 0x5F _  */ "L8,0",
    /* 0x60 `  */ "M1,-7 L3,-5 M8,0",
    /* 0x61 a  */ "M4,-4 L4,0 M4,-1 L3,0 L1,0 L0,-1 L0,-3 L1,-4 L3,-4 L4,-3 M8,0",
    /* 0x62 b  */ "M0,-7 L0,0 M0,-1 L1,0 L3,0 L4,-1 L4,-3 L3,-4 L1,-4 L0,-3 M8,0",
    /* 0x63 c  */ "M4,-3 L3,-4 L1,-4 L0,-3 L0,-1 L1,0 L3,0 L4,-1 M8,0",
    /* 0x64 d  */ "M4,-7 L4,0 M4,-1 L3,0 L1,0 L0,-1 L0,-3 L1,-4 L3,-4 L4,-3 M8,0",
    /* 0x65 e  */ "M0,-2 L4,-2 L4,-3 L3,-4 L1,-4 L0,-3 L0,-1 L1,0 L3,0 M8,0",
    /* 0x66 f  */ "M1,0 L1,-6 L2,-7 L3,-7 L4,-6 M0,-4 L3,-4 M8,0",
    /* 0x67 g  */ "M4,-1 L3,0 L1,0 L0,-1 L0,-3 L1,-4 L3,-4 L4,-3 M4,-4 L4,1 L3,2 L1,2 L0,1 M8,0",
    /* 0x68 h  */ "M0,-7 L0,0 M0,-3 L1,-4 L3,-4 L4,-3 L4,0 M8,0",
    /* 0x69 i  */ "M2,-6 L2,-5 M2,-4 L2,0 M8,0",
    /* 0x6A j  */ "M3,-6 L3,-5 M3,-4 L3,1 L2,2 L1,2 L0,1 M8,0",
    /* 0x6B k  */ "M0,-7 L0,0 M4,-4 L0,-2 M2,-3 L4,0 M8,0",
    /* 0x6C l  */ "M1,-7 L2,-7 L2,-1 L3,0 M8,0",
    /* 0x6D m  */ "L0,-4 M0,-3 L1,-4 L2,-3 L2,0 M2,-3 L3,-4 L4,-3 L4,0 M8,0",
    /* 0x6E n  */ "L0,-4 M0,-3 L1,-4 L3,-4 L4,-3 L4,0 M8,0",
    /* 0x6F o  */ "M1,0 L0,-1 L0,-3 L1,-4 L3,-4 L4,-3 L4,-1 L3,0 L1,0 M8,0",
    /* 0x70 p  */ "M0,-4 L0,2 M0,-3 L1,-4 L3,-4 L4,-3 L4,-1 L3,0 L1,0 L0,-1 M8,0",
    /* 0x71 q  */ "M4,-4 L4,2 M4,-3 L3,-4 L1,-4 L0,-3 L0,-1 L1,0 L3,0 L4,-1 M8,0",
    /* 0x72 r  */ "M0,-4 L0,0 M0,-3 L1,-4 L3,-4 L4,-3 M8,0",
    /* 0x73 s  */ "M4,-3 L3,-4 L1,-4 L0,-3 L1,-2 L3,-2 L4,-1 L3,0 L1,0 L0,-1 M8,0",
    /* 0x74 t  */ "M1,-6 L1,-1 L2,0 L4,0 M0,-4 L3,-4 M8,0",
    /* 0x75 u  */ "M0,-4 L0,-1 L1,0 L3,0 L4,-1 M4,-4 L4,0 M8,0",
    /* 0x76 v  */ "M0,-4 L2,0 L4,-4 M8,0",
    /* 0x77 w  */ "M0,-4 L1,0 L2,-2 L3,0 L4,-4 M8,0",
    /* 0x78 x  */ "M0,-4 L4,0 M0,0 L4,-4 M8,0",
    /* 0x79 y  */ "M0,-4 L2,0 M4,-4 L1,2 M8,0",
    /* 0x7A z  */ "M0,-4 L4,-4 L0,0 L4,0 M8,0",
    /* 0x7B {  */ "M3,-7 L2,-6 L2,-4 L1,-3 L2,-2 L2,0 L3,1 M8,0",
    /* 0x7C |  */ "M2,-7 L2,1 M8,0",
    /* 0x7D }  */ "M1,-7 L2,-6 L2,-4 L3,-3 L2,-2 L2,0 L1,1 M8,0",
    /* 0x7E ~  */ "M0,-3 L1,-4 L3,-2 L4,-3 M8,0",
    /* 0x7F square spiral */ "L0,-6 L6,-6 L6,0 L2,0 L2,-4 L4,-4 L4,-2 M8,0",
};

constexpr const char* kAlternatePaths[kStrokeAlternateGlyphs] = {
    // The symbols of 0x00-0x15 again, larger: up to 8 high (0x14 and 0x15 still -2 to +2)
    // and 26 wide.
    /* 0x00 triangle, apex up      */ "M8,0 L0,0 L4,-8 L8,0",
    /* 0x01 triangle, apex down    */ "M8,-8 L0,-8 L4,0 L8,-8",
    /* 0x02 triangle, apex right   */ "M8,-4 L0,-8 L0,0 L8,-4",
    /* 0x03 triangle, apex left    */ "M8,0 L8,-8 L0,-4 L8,0",
    /* 0x04 diamond                */ "M8,-4 L4,-8 L0,-4 L4,0 L8,-4",
    /* 0x05 square                 */ "M8,0 L8,-8 L0,-8 L0,0 L8,0",
    /* 0x06 circle (octagon)       */ "M8,-2 L8,-6 L6,-8 L2,-8 L0,-6 L0,-2 L2,0 L6,0 L8,-2",
    /* 0x07 chevron right          */ "M8,-4 L4,0 L0,0 L4,-4 L0,-8 L4,-8 L8,-4",
    /* 0x08 chevron left           */ "M8,0 L4,0 L0,-4 L4,-8 L8,-8 L4,-4 L8,0",
    /* 0x09 chevron up             */ "M8,0 L8,-4 L4,-8 L0,-4 L0,0 L4,-4 L8,0",
    /* 0x0A chevron down           */ "M8,-8 L8,-4 L4,0 L0,-4 L0,-8 L4,-4 L8,-8",
    /* 0x0B arrow right            */ "M8,-8 L12,-4 L8,0 M0,-4 L12,-4",
    /* 0x0C arrow left             */ "M4,-8 L0,-4 L4,0 M12,-4 L0,-4",
    /* 0x0D arrow up               */ "M0,-4 L4,-8 L8,-4 M4,0 L4,-8",
    /* 0x0E arrow down             */ "M0,-4 L4,0 L8,-4 M4,-8 L4,0",
    /* 0x0F rising step            */ "L8,0 L8,-8 L16,-8",
    /* 0x10 falling step           */ "M0,-8 L8,-8 L8,0 L16,0",
    /* 0x11 ramp (sawtooth)        */ "L8,-8 L8,0 L16,-8 L16,0",
    /* 0x12 square wave            */ "L0,-8 L6,-8 L6,0 L12,0 L12,-8 L18,-8 L18,0 L24,0",
    /* 0x13 square pulse           */ "L8,0 L8,-8 L16,-8 L16,0 L24,0",
    /* 0x14 zigzag on the baseline */ "L2,-2 L6,2 L10,-2 L14,2 L18,-2 L22,2 L24,0",
    /* 0x15 wave on the baseline   */ "L2,-2 L4,-2 L8,2 L10,2 L14,-2 L16,-2 L20,2 L22,2 L24,0",
    // Five more small symbols, up to 7 wide and 6 high, the pen again left where they end.
    /* 0x16 degree                 */ "M0,-5 L1,-6 L2,-6 L3,-5 L3,-4 L2,-3 L1,-3 L0,-4 L0,-5",
    /* 0x17 plus-minus             */ "M3,-6 L3,-2 M0,-4 L6,-4 M6,0 L0,0",
    /* 0x18 diameter               */ "L6,-6 M6,-2 L6,-4 L4,-6 L2,-6 L0,-4 L0,-2 L2,0 L4,0 L6,-2",
    /* 0x19 ohm                    */ "L2,0 L2,-1 L0,-3 L0,-5 L1,-6 L5,-6 L6,-5 L6,-3 L4,-1 L4,0 L6,0",
    /* 0x1A angle                  */ "M6,-6 L0,0 L7,0",
    /* 0x1B-0x1F unused            */ kBlank, kBlank, kBlank, kBlank, kBlank,
};
// clang-format on

// Room for the longest glyph's words and its terminator.
constexpr int kMaxListWords = 40;

struct StrokeList {
  uint16_t words[kMaxListWords] = {};
  int count = 0;  // words before the terminator
};

consteval uint16_t PackStrokeWord(bool penDown, int dx, int dy) {
  return static_cast<uint16_t>((penDown ? 0x8000u : 0u) | ((static_cast<unsigned>(dy) & 0x7Fu) << 8) |
                               (static_cast<unsigned>(dx) & 0xFFu));
}

consteval int ReadCoordinate(const char*& p) {
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  }
  if (*p < '0' || *p > '9') detail::StrokePathExpectsNumber();
  int v = 0;
  for (int digits = 0; *p >= '0' && *p <= '9'; ++digits, ++p) {
    if (digits == 3) detail::StrokePathStepTooLong();
    v = v * 10 + (*p - '0');
  }
  return negative ? -v : v;
}

consteval StrokeList PackStrokePath(const char* p) {
  StrokeList list;
  int x = 0;
  int y = 0;
  while (*p != '\0') {
    if (*p == ' ') {
      ++p;
      continue;
    }
    bool penDown = false;
    if (*p == 'L') {
      penDown = true;
    } else if (*p != 'M') {
      detail::StrokePathExpectsMOrL();
    }
    ++p;
    const int toX = ReadCoordinate(p);
    if (*p != ',') detail::StrokePathExpectsComma();
    ++p;
    const int toY = ReadCoordinate(p);
    if (*p != ' ' && *p != '\0') detail::StrokePathExpectsSpace();

    const int dx = toX - x;
    const int dy = toY - y;
    if (!penDown && dx == 0 && dy == 0) detail::StrokePathPenUpGoesNowhere();
    if (dx < -128 || dx > 127 || dy < -64 || dy > 63) detail::StrokePathStepTooLong();
    if (list.count == kMaxListWords - 1) detail::StrokePathTooManyWords();
    list.words[list.count++] = PackStrokeWord(penDown, dx, dy);
    x = toX;
    y = toY;
  }
  if (list.count == 0) detail::StrokePathIsEmpty();
  return list;
}

consteval bool SameList(const StrokeList& a, const StrokeList& b) {
  if (a.count != b.count) return false;
  for (int i = 0; i < a.count; ++i) {
    if (a.words[i] != b.words[i]) return false;
  }
  return true;
}

// All 160 entries in one row: the main table, then the alternate one.
constexpr int kEntries = kStrokeMainGlyphs + kStrokeAlternateGlyphs;

consteval const char* EntryPath(int e) {
  return e < kStrokeMainGlyphs ? kMainPaths[e] : kAlternatePaths[e - kStrokeMainGlyphs];
}

struct PackedEntries {
  StrokeList lists[kEntries];
  int sharesWith[kEntries];  // the first entry with the same words, or itself
};

consteval PackedEntries PackEntries() {
  PackedEntries packed{};
  for (int e = 0; e < kEntries; ++e) {
    packed.lists[e] = PackStrokePath(EntryPath(e));
    packed.sharesWith[e] = e;
    for (int earlier = 0; earlier < e; ++earlier) {
      if (SameList(packed.lists[earlier], packed.lists[e])) {
        packed.sharesWith[e] = earlier;
        break;
      }
    }
  }
  return packed;
}

// Words in the font, terminators included, each shared list counted once.
consteval int CountFontWords() {
  const PackedEntries packed = PackEntries();
  int words = 0;
  for (int e = 0; e < kEntries; ++e) {
    if (packed.sharesWith[e] == e) words += packed.lists[e].count + 1;
  }
  return words;
}

constexpr int kFontWords = CountFontWords();

struct StrokeTables {
  uint16_t words[kFontWords];
  uint16_t start[kEntries];  // index into words of each entry's list
};

consteval StrokeTables BuildTables() {
  const PackedEntries packed = PackEntries();
  StrokeTables t{};
  int next = 0;
  for (int e = 0; e < kEntries; ++e) {
    const int first = packed.sharesWith[e];
    if (first != e) {
      t.start[e] = t.start[first];
      continue;
    }
    t.start[e] = static_cast<uint16_t>(next);
    for (int i = 0; i < packed.lists[e].count; ++i) t.words[next++] = packed.lists[e].words[i];
    t.words[next++] = 0;
  }
  return t;
}

constexpr StrokeTables kTables = BuildTables();

constexpr const uint16_t* ListOf(int entry) { return &kTables.words[kTables.start[entry]]; }

constexpr bool ListIs(int entry, const uint16_t* expected, int n) {
  const uint16_t* words = ListOf(entry);
  for (int i = 0; i < n; ++i) {
    if (words[i] != expected[i]) return false;
  }
  return true;
}

// The glyphs whose words are fixed, checked where they are made.
constexpr uint16_t kBlankWords[] = {0x0008, 0x0000};
constexpr uint16_t kCapitalAWords[] = {0xFA00, 0xFF01, 0x8002, 0x8101, 0x8600,
                                       0x7D00, 0x80FC, 0x0308, 0x0000};
constexpr uint16_t kPulseWords[] = {0x8006, 0xFA00, 0x8006, 0x8600, 0x8006, 0x0000};
constexpr uint16_t kLargePulseWords[] = {0x8008, 0xF800, 0x8008, 0x8800, 0x8008, 0x0000};
static_assert(ListIs(0x20, kBlankWords, 2));
static_assert(ListIs(0x41, kCapitalAWords, 9));
static_assert(ListIs(0x13, kPulseWords, 6));
static_assert(ListIs(kStrokeMainGlyphs + 0x13, kLargePulseWords, 6));

}  // namespace

const uint16_t* StrokeGlyph(uint8_t code, bool alternate) {
  const int g = code & 0x7F;
  const int entry = (alternate && g < kStrokeAlternateGlyphs) ? kStrokeMainGlyphs + g : g;
  return ListOf(entry);
}

}  // namespace gm720
