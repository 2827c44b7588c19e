#pragma once
// The VGA's 720 x 400, 16-colour planar mode: every register the picture depends on, in the
// order the VGA's register references list them. It is the text modes' timing (the 28 MHz dot
// clock, 400 of 449 lines at 70 Hz) with 8-dot graphics characters, 90 of them a row in a
// total of 112, one scan line a row and 90 bytes a row in each plane: 36,000 bytes a plane,
// all in the 64 KB window at A000. The driver's four pixel values live in planes 0 and 1.
#include <cstdint>

namespace gm720::vga {

struct ModeTable {
  static constexpr uint8_t kSequencer = 5, kCrtc = 25, kGraphics = 9, kAttribute = 21, kColors = 4;

  uint8_t misc;
  uint8_t sequencer[kSequencer];
  uint8_t crtc[kCrtc];
  uint8_t graphics[kGraphics];
  uint8_t attribute[kAttribute];
  uint8_t dac[kColors][3];  // red, green, blue of pixel values 0 to 3, 6 bits each
};

// The bytes a plane the picture shows, and a row's.
inline constexpr uint16_t kRowBytes = 90;
inline constexpr uint16_t kPlaneBytesShown = 400 * kRowBytes;

// clang-format off
inline constexpr ModeTable kMode720x400{
    .misc = 0x67,  // CRT controller at 0x3Dx, memory on, 28 MHz clock, sync polarities of 400 lines
    .sequencer = {
        0x03,  // 0 reset: running
        0x01,  // 1 clocking mode: 8-dot characters, the full dot clock, screen on
        0x0F,  // 2 map mask: all four planes
        0x00,  // 3 character map select
        0x06,  // 4 memory mode: 256 KB, odd/even off, chain 4 off
    },
    .crtc = {
        0x6B,  // 0x00 horizontal total: 112 characters, less 5
        0x59,  // 0x01 horizontal display end: 90 characters less 1, 720 pixels
        0x5A,  // 0x02 start horizontal blanking: character 90
        0x8E,  // 0x03 end horizontal blanking: bits 4-0 of 110; bit 7 always set
        0x60,  // 0x04 start horizontal retrace: character 96
        0x8D,  // 0x05 end horizontal retrace: bits 4-0 of 109; bit 7 bit 5 of the blanking's end
        0xBF,  // 0x06 vertical total: 449 lines less 2 (bits 7-0 of 0x1BF)
        0x1F,  // 0x07 overflow: bit 8 of the total, display end, retrace, blanking, line compare
        0x00,  // 0x08 preset row scan
        0x40,  // 0x09 maximum scan line: one scan line a row; bit 6 bit 9 of the line compare
        0x00,  // 0x0A cursor start
        0x00,  // 0x0B cursor end
        0x00,  // 0x0C start address, high byte
        0x00,  // 0x0D start address, low byte
        0x00,  // 0x0E cursor location, high byte
        0x00,  // 0x0F cursor location, low byte
        0x9C,  // 0x10 vertical retrace start: line 412 (bits 7-0 of 0x19C)
        0x8E,  // 0x11 vertical retrace end: bits 3-0 of 414; bit 7 protects registers 0 to 7
        0x8F,  // 0x12 vertical display end: 400 lines less 1 (bits 7-0 of 0x18F)
        0x2D,  // 0x13 offset: 45 words, 90 bytes a row
        0x00,  // 0x14 underline location: no doubleword addressing
        0x96,  // 0x15 start vertical blanking: line 406 (bits 7-0 of 0x196)
        0xB9,  // 0x16 end vertical blanking: bits 7-0 of 441
        0xE3,  // 0x17 mode control: byte addressing, no CGA interleave, retrace on
        0xFF,  // 0x18 line compare: 1023, no split screen
    },
    .graphics = {
        0x00,  // 0 set/reset
        0x00,  // 1 enable set/reset
        0x00,  // 2 colour compare
        0x00,  // 3 data rotate: no rotation, data unmodified
        0x00,  // 4 read map select: plane 0
        0x00,  // 5 mode: write mode 0, read mode 0, planar shift
        0x05,  // 6 miscellaneous: graphics, the 64 KB window at A000
        0x0F,  // 7 colour don't care: every plane compared
        0xFF,  // 8 bit mask: every bit from the data
    },
    .attribute = {
        0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,  // 0x00-0x07 palette: value v is DAC entry v
        0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,  // 0x08-0x0F
        0x01,  // 0x10 mode control: graphics, 16 colours
        0x00,  // 0x11 overscan: black
        0x0F,  // 0x12 colour plane enable: all four, so that a stray bit in plane 2 or 3 shows
        0x00,  // 0x13 horizontal pixel panning
        0x00,  // 0x14 colour select
    },
    // The colours gm720 run draws a screen in: black, green, red, brown.
    .dac = {{0x00, 0x00, 0x00}, {0x00, 0x2A, 0x00}, {0x2A, 0x00, 0x00}, {0x2A, 0x15, 0x00}},
};
// clang-format on

// The BIOS mode the table is loaded over: the 640 x 480 planar mode, whose set leaves the
// BIOS's own records in a graphics mode of the same memory layout.
inline constexpr uint8_t kBiosPlanarMode = 0x12;

// Clocking mode bit 5: the screen off while the registers change.
inline constexpr uint8_t kScreenOff = 0x20;
// Attribute index bit 5: the palette back to the display once it is loaded.
inline constexpr uint8_t kPaletteToDisplay = 0x20;
// Vertical retrace end bit 7: registers 0 to 7 protected.
inline constexpr uint8_t kCrtcProtect = 0x80;

}  // namespace gm720::vga
