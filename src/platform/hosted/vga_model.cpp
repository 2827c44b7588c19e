/*
 * Keeps a VGA's registers, latches and four memory planes, answers port and window accesses from
 * them, and turns the planes into a picture. Port writes change the registers, which then steer
 * how a window write mixes the byte with the latches that the last window read loaded. Decode and
 * FindDisplayed both go through FindWalk and PlaneOffset, so they agree on which plane bytes are
 * on screen. The set of displayed bytes is found lazily: a write to a register that FindWalk reads
 * has to set displayedStale_, or Displayed would answer from an old layout.
 */
#include "platform/hosted/vga_model.h"

#include <cstring>

namespace gm720::sim {

namespace {

// The bits each register holds; the others read back as 0.
constexpr uint8_t kSequencerBits[VgaRegisters::kSequencer] = {0x03, 0x3D, 0x0F, 0x3F, 0x0E};
constexpr uint8_t kGraphicsBits[VgaRegisters::kGraphics] = {0x0F, 0x0F, 0x0F, 0x1F, 0x03,
                                                            0x7B, 0x0F, 0x0F, 0xFF};
constexpr uint8_t kAttributeBits[VgaRegisters::kAttribute] = {0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
                                                              0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
                                                              0x3F, 0x3F, 0xEF, 0xFF, 0x3F, 0x0F, 0x0F};

// Register numbers.
enum : uint8_t { SrClocking = 1, SrMapMask = 2, SrMemoryMode = 4 };
enum : uint8_t {
  GcSetReset = 0,
  GcEnableSetReset = 1,
  GcColorCompare = 2,
  GcDataRotate = 3,
  GcReadMap = 4,
  GcMode = 5,
  GcMisc = 6,
  GcColorDontCare = 7,
  GcBitMask = 8,
};
enum : uint8_t {
  CrHorizontalDisplayEnd = 0x01,
  CrOverflow = 0x07,
  CrMaxScanLine = 0x09,
  CrStartHigh = 0x0C,
  CrStartLow = 0x0D,
  CrVerticalRetraceEnd = 0x11,
  CrVerticalDisplayEnd = 0x12,
  CrOffset = 0x13,
  CrUnderline = 0x14,
  CrModeControl = 0x17,
};
enum : uint8_t { ArModeControl = 0x10, ArPlaneEnable = 0x12, ArColorSelect = 0x14 };
constexpr uint8_t kPaletteSource = 0x20;

uint8_t Bits(uint8_t value, int bit) { return static_cast<uint8_t>((value >> bit) & 1); }
// Spreads one bit over the eight pixels of a plane byte: Expand(0x05, 2) is 0xFF and Expand(0x05,
// 1) is 0x00.
uint8_t Expand(uint8_t value, int bit) { return Bits(value, bit) ? 0xFF : 0x00; }

// Bits leaving at the bottom return at the top: 0x81 rotated by 1 is 0xC0. The count must be 0 to
// 7.
uint8_t RotateRight(uint8_t v, int count) {
  return count == 0 ? v : static_cast<uint8_t>((v >> count) | (v << (8 - count)));
}

// How the CRT controller walks the planes for the picture.
struct Walk {
  uint16_t width, height, characters;
  uint16_t start, rowStep;  // in the address counter's units
  int linesPerRow;          // scan lines of one character row, double scanning included
  bool doubleScan;
  uint8_t modeControl, underline;
};

// The walk the registers describe, or why there is no picture to decode.
std::string FindWalk(const VgaRegisters& r, Walk& w) {
  // When a reason is returned w is left unfilled, so callers must test the string before using it.
  const uint8_t* cr = r.crtc;
  if (!(r.attribute[ArModeControl] & 0x01) || !(r.graphics[GcMisc] & 0x01)) return "a text mode";
  if ((r.graphics[GcMode] & 0x60) || (r.attribute[ArModeControl] & 0x40))
    return "not the planar 16-colour shift";
  if (!(r.sequencer[SrClocking] & 0x01)) return "9-dot characters";
  if (r.sequencer[SrMemoryMode] & 0x08) return "chain 4";
  const uint8_t overflow = cr[CrOverflow];
  // The last displayed line is a 10-bit number, with bits 8 and 9 kept in the overflow register. A
  // low byte of 0x5D with overflow bit 1 set and bit 6 clear gives 0x15D = 349, so 350 lines.
  const uint16_t displayEnd =
      static_cast<uint16_t>(cr[CrVerticalDisplayEnd] | (Bits(overflow, 1) << 8) | (Bits(overflow, 6) << 9));
  w.characters = static_cast<uint16_t>(cr[CrHorizontalDisplayEnd] + 1);
  w.width = static_cast<uint16_t>(w.characters * 8);
  w.height = static_cast<uint16_t>(displayEnd + 1);
  w.start = static_cast<uint16_t>((cr[CrStartHigh] << 8) | cr[CrStartLow]);
  // The offset register counts in twos: 40 moves the address counter on by 80 for each character
  // row.
  w.rowStep = static_cast<uint16_t>(2 * cr[CrOffset]);
  w.doubleScan = (cr[CrMaxScanLine] & 0x80) != 0;
  w.linesPerRow = ((cr[CrMaxScanLine] & 0x1F) + 1) * (w.doubleScan ? 2 : 1);
  w.modeControl = cr[CrModeControl];
  w.underline = cr[CrUnderline];
  return "";
}

// The plane offset of character c of scan line y.
uint16_t PlaneOffset(const Walk& w, int y, int c) {
  const int row = y / w.linesPerRow;
  const int scan = (w.doubleScan ? y / 2 : y) % (w.linesPerRow / (w.doubleScan ? 2 : 1));
  // The cast wraps the counter at 64 KB, so a picture starting near the top continues at offset 0.
  uint32_t a = static_cast<uint16_t>(w.start + row * w.rowStep + c);
  // The address bits shifted out at the top come back in at the bottom: doubleword addressing
  // turns 0x4001 into 0x0005 after the final cast, and word addressing with bit 13 turns 0x2001
  // into 0x4003. With neither selected the counter is used as it is.
  if (w.underline & 0x40) a = (a << 2) | ((a >> 14) & 3);  // doubleword addressing
  else if (!(w.modeControl & 0x40)) a = (a << 1) | ((a >> ((w.modeControl & 0x20) ? 15 : 13)) & 1);  // words
  // The CGA's and the Hercules card's interleaving: scan line bits in place of address bits.
  if (!(w.modeControl & 0x01)) a = (a & ~uint32_t{0x2000}) | ((scan & 1) << 13);
  // With both mode bits clear, the scan lines of a row fall into four 8 KB banks: scan 3 sets bits
  // 13 and 14, adding 0x6000 to an address that had them clear.
  if (!(w.modeControl & 0x02)) a = (a & ~uint32_t{0x4000}) | (((scan >> 1) & 1) << 14);
  return static_cast<uint16_t>(a);
}

}  // namespace

void VgaModel::PowerOn() {
  regs_ = VgaRegisters{};
  // The planes are cleared only if they may hold something. Code that changes planes_ must
  // therefore set planesClear_ to false, or old contents would survive a power-on.
  if (!planesClear_) std::memset(planes_, 0, sizeof planes_);
  planesClear_ = true;
  displayedStale_ = true;
}

// Only the address set chosen by misc bit 0 answers. The other one falls through to the default
// cases, where writes are dropped and reads give 0xFF. After PowerOn misc is 0, which selects the
// mono ports.
bool VgaModel::CrtcAt(uint16_t port, VgaPort colour, VgaPort mono) const {
  return port == static_cast<uint16_t>((regs_.misc & 0x01) ? colour : mono);
}

void VgaModel::WritePort(uint16_t port, uint8_t value) {
  VgaRegisters& r = regs_;
  if (CrtcAt(port, VgaPort::CrtcIndex, VgaPort::MonoCrtcIndex)) {
    r.crtcIndex = value & 0x1F;
    return;
  }
  if (CrtcAt(port, VgaPort::CrtcData, VgaPort::MonoCrtcData)) return WriteCrtc(r.crtcIndex, value);
  switch (static_cast<VgaPort>(port)) {
    case VgaPort::Attribute: WriteAttribute(value); break;
    case VgaPort::MiscWrite:
      r.misc = value;
      displayedStale_ = true;
      break;
    // The index can hold 5 to 7 although there are five registers, so data accesses check it: such
    // writes are dropped and such reads give 0xFF.
    case VgaPort::SequencerIndex: r.sequencerIndex = value & 0x07; break;
    case VgaPort::SequencerData:
      if (r.sequencerIndex < VgaRegisters::kSequencer) {
        r.sequencer[r.sequencerIndex] = value & kSequencerBits[r.sequencerIndex];
        if (r.sequencerIndex != SrMapMask) displayedStale_ = true;
      }
      break;
    case VgaPort::PelMask: r.pelMask = value; break;
    // Setting either index restarts at red. Reads and writes share the one component counter, so a
    // half-finished triple is abandoned.
    case VgaPort::DacReadIndex:
      r.dacReadIndex = value;
      r.dacComponent = 0;
      r.dacReading = true;
      break;
    case VgaPort::DacWriteIndex:
      r.dacWriteIndex = value;
      r.dacComponent = 0;
      r.dacReading = false;
      break;
    case VgaPort::DacData: WriteDac(value); break;
    case VgaPort::GraphicsIndex: r.graphicsIndex = value & 0x0F; break;
    case VgaPort::GraphicsData:
      if (r.graphicsIndex < VgaRegisters::kGraphics) {
        r.graphics[r.graphicsIndex] = value & kGraphicsBits[r.graphicsIndex];
        if (r.graphicsIndex == GcMode || r.graphicsIndex == GcMisc) displayedStale_ = true;
      }
      break;
    default: break;  // a read-only port, or none of the VGA's
  }
}

uint8_t VgaModel::ReadPort(uint16_t port) {
  VgaRegisters& r = regs_;
  if (CrtcAt(port, VgaPort::CrtcIndex, VgaPort::MonoCrtcIndex)) return r.crtcIndex;
  if (CrtcAt(port, VgaPort::CrtcData, VgaPort::MonoCrtcData))
    return r.crtcIndex < VgaRegisters::kCrtc ? r.crtc[r.crtcIndex] : 0xFF;
  if (CrtcAt(port, VgaPort::InputStatus1, VgaPort::MonoInputStatus1)) {
    // The next write to the attribute port is now an index, whatever was written before.
    r.attributeDataNext = false;
    // Both bits change on each read, so a loop waiting for either state ends within two reads:
    // from 0 the results are 0x09, 0x00, 0x09.
    r.inputStatus1 ^= 0x09;  // display disabled and vertical retrace
    return r.inputStatus1;
  }
  switch (static_cast<VgaPort>(port)) {
    case VgaPort::Attribute: return r.attributeIndex;
    case VgaPort::AttributeRead: {
      const uint8_t i = r.attributeIndex & 0x1F;
      return i < VgaRegisters::kAttribute ? r.attribute[i] : 0xFF;
    }
    case VgaPort::MiscRead: return r.misc;
    case VgaPort::SequencerIndex: return r.sequencerIndex;
    case VgaPort::SequencerData:
      return r.sequencerIndex < VgaRegisters::kSequencer ? r.sequencer[r.sequencerIndex] : 0xFF;
    case VgaPort::PelMask: return r.pelMask;
    case VgaPort::DacReadIndex: return r.dacReading ? 0x03 : 0x00;
    case VgaPort::DacWriteIndex: return r.dacWriteIndex;
    case VgaPort::DacData: return ReadDac();
    case VgaPort::GraphicsIndex: return r.graphicsIndex;
    case VgaPort::GraphicsData:
      return r.graphicsIndex < VgaRegisters::kGraphics ? r.graphics[r.graphicsIndex] : 0xFF;
    default: return 0xFF;
  }
}

void VgaModel::WriteAttribute(uint8_t value) {
  VgaRegisters& r = regs_;
  if (!r.attributeDataNext) {
    r.attributeIndex = value & 0x3F;
  } else {
    // The stored index keeps bit 5, which Decode tests for blanking, but register selection drops
    // it: 0x32 selects register 0x12 with the screen on.
    const uint8_t i = r.attributeIndex & 0x1F;
    if (i < VgaRegisters::kAttribute) r.attribute[i] = value & kAttributeBits[i];
    if (i == ArModeControl) displayedStale_ = true;
  }
  r.attributeDataNext = !r.attributeDataNext;
}

void VgaModel::WriteCrtc(uint8_t index, uint8_t value) {
  uint8_t* cr = regs_.crtc;
  if (index >= VgaRegisters::kCrtc) return;
  // Register 0x11 is above the protected range, so its own bit 7 can still be cleared to unlock
  // the others.
  if ((cr[CrVerticalRetraceEnd] & 0x80) && index <= CrOverflow) {
    // Protected: of registers 0 to 7 only the line compare's bit 8 in register 7 takes a write.
    if (index == CrOverflow) cr[CrOverflow] = static_cast<uint8_t>((cr[CrOverflow] & ~0x10) | (value & 0x10));
    return;
  }
  cr[index] = value;
  displayedStale_ = true;
}

void VgaModel::WriteDac(uint8_t value) {
  VgaRegisters& r = regs_;
  r.dac[r.dacWriteIndex][r.dacComponent] = value & 0x3F;
  // After blue the index moves to the next entry and wraps from 255 to 0, so a whole palette can
  // be sent as 768 bytes after one index write.
  if (++r.dacComponent == 3) {
    r.dacComponent = 0;
    ++r.dacWriteIndex;
  }
}

uint8_t VgaModel::ReadDac() {
  VgaRegisters& r = regs_;
  const uint8_t v = r.dac[r.dacReadIndex][r.dacComponent];
  if (++r.dacComponent == 3) {
    r.dacComponent = 0;
    ++r.dacReadIndex;
  }
  return v;
}

bool VgaModel::WindowAtA000() const { return ((regs_.graphics[GcMisc] >> 2) & 3) <= 1; }

uint8_t VgaModel::ReadWindow(uint16_t offset) {
  if (!WindowAtA000()) return 0xFF;
  VgaRegisters& r = regs_;
  // All four latches are loaded before the read mode is looked at, since a later write may need
  // them even if the returned byte is ignored.
  for (int p = 0; p < 4; ++p) r.latch[p] = planes_[p][offset];
  if (!(r.graphics[GcMode] & 0x08)) return r.latch[r.graphics[GcReadMap]];
  // Read mode 1: a bit is set where the pixel's colour, in the planes that count, is the
  // colour compared.
  uint8_t differs = 0;
  // Planes left out of the comparison cannot differ, so with none taking part the result is 0xFF.
  for (int p = 0; p < 4; ++p)
    if (Bits(r.graphics[GcColorDontCare], p))
      differs |= static_cast<uint8_t>(r.latch[p] ^ Expand(r.graphics[GcColorCompare], p));
  return static_cast<uint8_t>(~differs);
}

void VgaModel::WriteWindow(uint16_t offset, uint8_t value) {
  if (!WindowAtA000()) return;
  planesClear_ = false;
  const VgaRegisters& r = regs_;
  const uint8_t* gc = r.graphics;
  const uint8_t writeMode = gc[GcMode] & 0x03;
  const uint8_t rotated = RotateRight(value, gc[GcDataRotate] & 0x07);
  const uint8_t function = (gc[GcDataRotate] >> 3) & 0x03;
  // In write mode 3 the written byte narrows the bit mask instead of supplying data: a rotated
  // 0x3C with bit mask 0x0F leaves 0x0C.
  const uint8_t mask = writeMode == 3 ? static_cast<uint8_t>(rotated & gc[GcBitMask]) : gc[GcBitMask];
  for (int p = 0; p < 4; ++p) {
    if (!Bits(r.sequencer[SrMapMask], p)) continue;
    const uint8_t latch = r.latch[p];
    uint8_t data = 0;
    switch (writeMode) {
      case 0: data = Bits(gc[GcEnableSetReset], p) ? Expand(gc[GcSetReset], p) : rotated; break;
      // The continue goes to the next plane, so neither the logic function nor the bit mask
      // applies to a latch copy.
      case 1: planes_[p][offset] = latch; continue;  // the latches as they are
      // The low four bits are a colour, one bit a plane: value 0x05 gives 0xFF for planes 0 and 2
      // and 0x00 for the others. Rotation does not apply.
      case 2: data = Expand(value, p); break;
      case 3: data = Expand(gc[GcSetReset], p); break;
    }
    switch (function) {
      case 1: data &= latch; break;
      case 2: data |= latch; break;
      case 3: data ^= latch; break;
      default: break;
    }
    // Masked-out bits come from the latch, not from the byte being replaced, so keeping them
    // requires a read of the same offset first. Data 0xFF, mask 0xF0 and latch 0x0A store 0xFA.
    planes_[p][offset] = static_cast<uint8_t>((data & mask) | (latch & ~mask));
  }
}

VgaPicture VgaModel::Decode() const {
  const VgaRegisters& r = regs_;
  VgaPicture picture;
  Walk w{};
  picture.unsupported = FindWalk(r, w);
  if (!picture.unsupported.empty()) return picture;
  picture.width = w.width;
  picture.height = w.height;
  // Blanking is only reported; the pixels are decoded all the same.
  picture.blanked = (r.sequencer[SrClocking] & 0x20) || !(r.attributeIndex & kPaletteSource);
  picture.pixels.resize(size_t{w.width} * w.height);
  const uint8_t* ar = r.attribute;
  const uint8_t planesShown = ar[ArPlaneEnable] & 0x0F;
  uint8_t* out = picture.pixels.data();
  for (int y = 0; y < w.height; ++y) {
    for (int c = 0; c < w.characters; ++c) {
      const uint16_t at = PlaneOffset(w, y, c);
      // Bit 7 is the leftmost pixel, and plane p supplies bit p of its colour number.
      for (int bit = 7; bit >= 0; --bit) {
        uint8_t v = 0;
        for (int p = 0; p < 4; ++p) v = static_cast<uint8_t>(v | (Bits(planes_[p][at], bit) << p));
        uint8_t colour = ar[v & planesShown];
        // Here colour select replaces bits 5-4 of the palette entry; its bits 3-2 become bits 7-6
        // in either case. Entry 0x3A with colour select 0x05 gives 0x1A, then 0x5A, before the pel
        // mask.
        if (ar[ArModeControl] & 0x80)
          colour = static_cast<uint8_t>((colour & 0x0F) | ((ar[ArColorSelect] & 0x03) << 4));
        *out++ = static_cast<uint8_t>((((ar[ArColorSelect] & 0x0C) << 4) | colour) & r.pelMask);
      }
    }
  }
  return picture;
}

// The stale flag is cleared even when there is no picture, so the empty set stands until a
// register write marks it stale again.
void VgaModel::FindDisplayed() {
  displayed_.reset();
  displayedStale_ = false;
  Walk w{};
  if (!FindWalk(regs_, w).empty()) return;
  for (int y = 0; y < w.height; ++y)
    for (int c = 0; c < w.characters; ++c) displayed_.set(PlaneOffset(w, y, c));
}

}  // namespace gm720::sim
