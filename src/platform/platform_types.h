#pragma once
// The values that cross the platform seam.
#include <cstdint>

#include "platform/far_ptr.h"

namespace gm720::platform {

// The segments of the adapter's 64 KB video window and of its text memory.
inline constexpr uint16_t kVideoSegment = 0xA000;
inline constexpr uint16_t kTextSegment = 0xB800;

// Adapter ports, typed so that a port and a value cannot trade places: the Graphics
// Master's, then the VGA's (with the CRT controller at its colour address).
enum class Port : uint16_t {
  CrtcIndex = 0x394,
  CrtcData = 0x395,
  ModeControl = 0x398,
  ColorSelect = 0x399,
  BankRegister = 0x39A,

  VgaAttribute = 0x3C0,  // index and data in turn
  VgaMiscOutput = 0x3C2,
  VgaSequencerIndex = 0x3C4,
  VgaSequencerData = 0x3C5,
  VgaDacWriteIndex = 0x3C8,
  VgaDacData = 0x3C9,
  VgaGraphicsIndex = 0x3CE,
  VgaGraphicsData = 0x3CF,
  VgaCrtcIndex = 0x3D4,
  VgaCrtcData = 0x3D5,
  VgaInputStatus1 = 0x3DA,  // read: sets the attribute controller to take an index next
};

// The edge bytes of many runs in one colour: for a run's first pixel x1 the first byte takes
// left[x1 & 3], for its last x2 the last byte right[x2 & 3]; the bytes between take pattern,
// held twice for the word-wide stores.
struct RunMasks {
  uint8_t left[4];
  uint8_t right[4];
  uint16_t pattern;
};

// A span fill's rows for VideoOrRowRuns: screen rows y to yEnd - 1 (y < yEnd), row y + k
// taking the run at table offset at + 4k; its columns are moved onto the screen by shift, and
// first cut to left..right where the fill asks for the cut.
struct RowRuns {
  uint16_t at, y, yEnd;
  int16_t shift, left, right;
  RunMasks masks;
};

// Registers of a software interrupt, in and out.
struct IntRegs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  uint16_t ds = 0, es = 0;
  bool carry = false;
};

}  // namespace gm720::platform
