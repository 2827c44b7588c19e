#pragma once
// A standard VGA as a driver sees it through its ports and the 64 KB window at A000.
//
//   0x3C2 miscellaneous output (write; read at 0x3CC): bit 0 puts the CRT controller and
//         input status 1 at 0x3Dx (1) or 0x3Bx (0), bits 3-2 the dot clock (01 = 28 MHz),
//         bits 7-6 the sync polarities (01 = 400 lines)
//   0x3C4/0x3C5 sequencer index/data: 0 reset, 1 clocking mode (bit 0 8-dot characters,
//         bit 3 dot clock / 2, bit 5 screen off), 2 map mask (the planes a write reaches),
//         3 character map select, 4 memory mode (bit 2 odd/even off, bit 3 chain 4)
//   0x3CE/0x3CF graphics controller index/data: 0 set/reset, 1 enable set/reset, 2 colour
//         compare, 3 data rotate (bits 2-0 the count, bits 4-3 the function: none, AND, OR,
//         XOR with the latches), 4 read map select, 5 mode (bits 1-0 write mode, bit 3 read
//         mode, bit 4 odd/even, bits 6-5 shift register), 6 miscellaneous (bit 0 graphics,
//         bits 3-2 memory map: 0 A0000 128 KB, 1 A0000 64 KB, 2 B0000, 3 B8000), 7 colour
//         don't care, 8 bit mask
//   0x3D4/0x3D5 CRT controller index/data, registers 0 to 0x18; register 0x11 bit 7 protects
//         0 to 7 (but for bit 4 of 7)
//   0x3C0 attribute controller: index (bit 5 the palette address source: 0 blanks the
//         screen while the palette is loaded) and data in turn, the turn reset by a read of
//         input status 1 (0x3DA); 0x3C1 reads the data. Registers 0 to 0xF the palette,
//         0x10 mode control (bit 0 graphics, bit 6 8-bit colour, bit 7 palette bits 5-4 from
//         0x14), 0x11 overscan, 0x12 colour plane enable, 0x13 pixel panning, 0x14 colour select
//   0x3C6 pel mask; 0x3C7 DAC read index (reads the DAC state), 0x3C8 write index, 0x3C9 the
//         DAC's data, red, green and blue in turn, 6 bits each
//
// Every read of the window loads the four latches from the four planes; writes combine the
// latches, the written byte and the registers as the write mode says. The window is modelled
// for planar memory (chain 4, odd/even and the miscellaneous output's memory enable are kept
// in their registers but do not change how the window reaches the planes), and the picture is decoded for the
// planar 16-colour graphics modes: pixel panning, the line compare's split and the preset row scan are not
// modelled, since no mode of the driver's uses them.
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

namespace gm720::sim {

// The VGA's port addresses.
enum class VgaPort : uint16_t {
  Attribute = 0x3C0,
  AttributeRead = 0x3C1,
  MiscWrite = 0x3C2,
  SequencerIndex = 0x3C4,
  SequencerData = 0x3C5,
  PelMask = 0x3C6,
  DacReadIndex = 0x3C7,
  DacWriteIndex = 0x3C8,
  DacData = 0x3C9,
  MiscRead = 0x3CC,
  GraphicsIndex = 0x3CE,
  GraphicsData = 0x3CF,
  MonoCrtcIndex = 0x3B4,
  MonoCrtcData = 0x3B5,
  MonoInputStatus1 = 0x3BA,
  CrtcIndex = 0x3D4,
  CrtcData = 0x3D5,
  InputStatus1 = 0x3DA,
};

// Every register, latch and counter of the VGA but its memory: what power-on resets.
struct VgaRegisters {
  static constexpr int kSequencer = 5, kGraphics = 9, kCrtc = 25, kAttribute = 21;

  uint8_t misc = 0;
  uint8_t sequencerIndex = 0;
  uint8_t sequencer[kSequencer] = {};
  uint8_t graphicsIndex = 0;
  uint8_t graphics[kGraphics] = {};
  uint8_t crtcIndex = 0;
  uint8_t crtc[kCrtc] = {};
  uint8_t attributeIndex = 0;      // with the palette address source in bit 5
  bool attributeDataNext = false;  // the next write to 0x3C0 is data, not an index
  uint8_t attribute[kAttribute] = {};
  uint8_t pelMask = 0xFF;
  uint8_t dacReadIndex = 0, dacWriteIndex = 0;
  uint8_t dacComponent = 0;  // red, green or blue next, for reads and writes alike
  bool dacReading = false;   // the last index written was the read index
  uint8_t dac[256][3] = {};
  uint8_t latch[4] = {};
  uint8_t inputStatus1 = 0;  // flips with every read: retrace seems to come and go

  bool operator==(const VgaRegisters&) const = default;
};

// The picture the CRT controller and the attribute controller make of the planes: a DAC
// index a pixel, rows top first. Empty, with `unsupported` saying why, for what is not
// decoded (a text mode, 256 colours, 9-dot characters, chain 4).
struct VgaPicture {
  uint16_t width = 0, height = 0;
  std::vector<uint8_t> pixels;
  bool blanked = false;  // screen off, or the palette address source clear
  std::string unsupported;
  uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + static_cast<size_t>(x)]; }
};

class VgaModel {
 public:
  static constexpr uint32_t kPlaneBytes = 0x10000;

  // A model's planes are cleared by its first power-on; one in static storage starts with
  // them as zeros, so that a program that never uses the VGA never touches them.
  VgaModel() = default;
  struct InStaticStorage {};
  explicit VgaModel(InStaticStorage) : planesClear_(true) {}

  void PowerOn();
  void WritePort(uint16_t port, uint8_t value);
  uint8_t ReadPort(uint16_t port);

  // The window at A000, where the memory map select puts one (0xFF and nothing written where
  // it does not). A read loads the latches.
  uint8_t ReadWindow(uint16_t offset);
  void WriteWindow(uint16_t offset, uint8_t value);
  bool WindowAtA000() const;

  // Whether the picture shows the byte at `offset` of the planes: false everywhere but in a
  // decoded graphics picture.
  bool Displayed(uint16_t offset) {
    if (displayedStale_) FindDisplayed();
    return displayed_[offset];
  }

  VgaPicture Decode() const;

  const VgaRegisters& Registers() const { return regs_; }
  uint8_t* Plane(int p) {
    planesClear_ = false;
    return planes_[p];
  }
  const uint8_t* Plane(int p) const { return planes_[p]; }

 private:
  void WriteAttribute(uint8_t value);
  void WriteCrtc(uint8_t index, uint8_t value);
  uint8_t ReadDac();
  void WriteDac(uint8_t value);
  bool CrtcAt(uint16_t port, VgaPort colour, VgaPort mono) const;
  void FindDisplayed();

  // --- state, all of it ---------------------------------------------------------------------
  VgaRegisters regs_;
  uint8_t planes_[4][kPlaneBytes];
  // The plane offsets the picture shows, found again after a register that moves them changes.
  std::bitset<kPlaneBytes> displayed_;
  bool displayedStale_ = true;
  // True while the planes hold only zeros: a simulated PC without a VGA powers on without
  // clearing a quarter megabyte it never used.
  bool planesClear_ = false;
};

}  // namespace gm720::sim
