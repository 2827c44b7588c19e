// The simulated VGA, driven through its ports and its window as a driver drives it.
#include "platform/hosted/vga_model.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <tuple>
#include <utility>

#include "platform/hosted/machine.h"
#include "platform/platform.h"

namespace gm720::sim {
namespace {

using Planes = std::array<uint8_t, 4>;

class VgaModelTest : public ::testing::Test {
 protected:
  VgaModel vga;

  void SetUp() override {
    vga.PowerOn();
    Out(VgaPort::MiscWrite, 0x67);  // the CRT controller and input status 1 at 0x3Dx
    Sequencer(2, 0x0F);
    Graphics(6, 0x05);  // graphics, the window at A000
    Graphics(8, 0xFF);
  }

  void Out(VgaPort port, uint8_t v) { vga.WritePort(static_cast<uint16_t>(port), v); }
  uint8_t In(VgaPort port) { return vga.ReadPort(static_cast<uint16_t>(port)); }
  void Sequencer(uint8_t r, uint8_t v) { Out(VgaPort::SequencerIndex, r), Out(VgaPort::SequencerData, v); }
  void Graphics(uint8_t r, uint8_t v) { Out(VgaPort::GraphicsIndex, r), Out(VgaPort::GraphicsData, v); }
  void Crtc(uint8_t r, uint8_t v) { Out(VgaPort::CrtcIndex, r), Out(VgaPort::CrtcData, v); }
  void Attribute(uint8_t r, uint8_t v) {
    (void)In(VgaPort::InputStatus1);
    Out(VgaPort::Attribute, r);
    Out(VgaPort::Attribute, v);
  }

  void Put(uint16_t offset, Planes bytes) {
    for (int p = 0; p < 4; ++p) vga.Plane(p)[offset] = bytes[p];
  }
  Planes At(uint16_t offset) const {
    return Planes{vga.Plane(0)[offset], vga.Plane(1)[offset], vga.Plane(2)[offset], vga.Plane(3)[offset]};
  }
};

// Write mode 0: set/reset gives the enabled planes their colour, the others take the rotated
// byte; the function combines with the latches, the bit mask keeps the latches' other bits.
TEST_F(VgaModelTest, WriteModeZeroCombinesSetResetDataAndLatches) {
  const Planes latched{0xF0, 0x0F, 0xAA, 0x55};
  // clang-format off
  const struct { const char* what; uint8_t enable, setReset, rotate, mask, data; Planes expected; } cases[] = {
      {"set/reset everywhere", 0x0F, 0x05, 0x00, 0xFF, 0x12, {0xFF, 0x00, 0xFF, 0x00}},
      {"set/reset in the bit mask", 0x0F, 0x05, 0x00, 0x3C, 0x12, {0xFC, 0x03, 0xBE, 0x41}},
      {"data where set/reset is off", 0x03, 0x01, 0x00, 0xFF, 0x81, {0xFF, 0x00, 0x81, 0x81}},
      {"data rotated right", 0x00, 0x00, 0x01, 0xFF, 0x81, {0xC0, 0xC0, 0xC0, 0xC0}},
      {"OR with the latches", 0x0F, 0x03, 0x10, 0x0F, 0x00, {0xFF, 0x0F, 0xAA, 0x55}},
      {"XOR with the latches", 0x0F, 0x0F, 0x18, 0xFF, 0x00, {0x0F, 0xF0, 0x55, 0xAA}},
      {"AND with the latches", 0x00, 0x00, 0x08, 0xFF, 0x3C, {0x30, 0x0C, 0x28, 0x14}},
  };
  // clang-format on
  for (const auto& c : cases) {
    Put(0x100, latched);
    (void)vga.ReadWindow(0x100);
    Put(0x100, {0, 0, 0, 0});  // the latches hold what the read found, not the planes
    Graphics(1, c.enable);
    Graphics(0, c.setReset);
    Graphics(3, c.rotate);
    Graphics(8, c.mask);
    vga.WriteWindow(0x100, c.data);
    EXPECT_EQ(At(0x100), c.expected) << c.what;
  }
}

TEST_F(VgaModelTest, TheMapMaskLeavesOtherPlanesAlone) {
  Put(0x10, {0x11, 0x22, 0x33, 0x44});
  Sequencer(2, 0x06);
  vga.WriteWindow(0x10, 0xEE);
  EXPECT_EQ(At(0x10), (Planes{0x11, 0xEE, 0xEE, 0x44}));
}

// Write mode 1 copies the latches, four planes a byte, whatever is written; a write never
// loads the latches.
TEST_F(VgaModelTest, WriteModeOneCopiesTheLatches) {
  Put(0x20, {0x12, 0x34, 0x56, 0x78});
  Graphics(5, 0x01);
  (void)vga.ReadWindow(0x20);
  vga.WriteWindow(0x30, 0x00);
  vga.WriteWindow(0x31, 0xFF);
  EXPECT_EQ(At(0x30), (Planes{0x12, 0x34, 0x56, 0x78}));
  EXPECT_EQ(At(0x31), At(0x30));
  EXPECT_EQ(vga.Registers().latch[3], 0x78);
}

TEST_F(VgaModelTest, WriteModesTwoAndThree) {
  Put(0x40, {0xFF, 0x00, 0xFF, 0x00});
  (void)vga.ReadWindow(0x40);
  Graphics(5, 0x02);  // plane n from bit n of the byte, through the bit mask
  Graphics(8, 0x0F);
  vga.WriteWindow(0x40, 0x06);
  EXPECT_EQ(At(0x40), (Planes{0xF0, 0x0F, 0xFF, 0x00}));

  Put(0x41, {0x00, 0x00, 0x00, 0x00});
  (void)vga.ReadWindow(0x41);
  Graphics(5, 0x03);  // set/reset's colour, the rotated byte AND the bit mask as the mask
  Graphics(0, 0x09);
  Graphics(3, 0x04);
  Graphics(8, 0xF0);
  vga.WriteWindow(0x41, 0x3C);  // rotated by 4: 0xC3, masked to 0xC0
  EXPECT_EQ(At(0x41), (Planes{0xC0, 0x00, 0x00, 0xC0}));
}

TEST_F(VgaModelTest, ReadsGiveThePlaneSelectedOrTheColourCompared) {
  Put(0x50, {0b11001100, 0b10101010, 0b11110000, 0b00000000});
  for (uint8_t p = 0; p < 4; ++p) {
    Graphics(4, p);
    EXPECT_EQ(vga.ReadWindow(0x50), At(0x50)[p]) << int{p};
  }
  Graphics(5, 0x08);  // read mode 1: which pixels have colour 3 in planes 0 and 1
  Graphics(2, 0x03);
  Graphics(7, 0x03);
  EXPECT_EQ(vga.ReadWindow(0x50), 0b10001000);
  Graphics(7, 0x07);  // plane 2 must be 0 too
  EXPECT_EQ(vga.ReadWindow(0x50), 0b00001000);
  Graphics(7, 0x00);  // no plane compared: every pixel matches
  EXPECT_EQ(vga.ReadWindow(0x50), 0xFF);
}

TEST_F(VgaModelTest, TheWindowIsAtA000OnlyWhereTheMemoryMapPutsIt) {
  Graphics(6, 0x0D);  // the 32 KB at B800
  vga.WriteWindow(0, 0x55);
  EXPECT_EQ(vga.ReadWindow(0), 0xFF);
  EXPECT_EQ(At(0), (Planes{0, 0, 0, 0}));
  Graphics(6, 0x01);  // 128 KB from A000
  vga.WriteWindow(0, 0x55);
  EXPECT_EQ(At(0), (Planes{0x55, 0x55, 0x55, 0x55}));
}

// The attribute controller takes index and data in turn; a read of input status 1 makes the
// next write an index.
TEST_F(VgaModelTest, AttributeControllerTurnsAndResets) {
  Out(VgaPort::Attribute, 0x05);
  Out(VgaPort::Attribute, 0x3F);
  Out(VgaPort::Attribute, 0x06);  // no read between: this is an index again
  (void)In(VgaPort::InputStatus1);
  Out(VgaPort::Attribute, 0x12);  // an index, although the last write was one
  Out(VgaPort::Attribute, 0x07);
  EXPECT_EQ(vga.Registers().attribute[5], 0x3F);
  EXPECT_EQ(vga.Registers().attribute[6], 0x00);
  EXPECT_EQ(vga.Registers().attribute[0x12], 0x07);
  EXPECT_EQ(In(VgaPort::AttributeRead), 0x07);
  EXPECT_EQ(In(VgaPort::Attribute), 0x12);
}

TEST_F(VgaModelTest, DacTakesThreeComponentsAnEntry) {
  Out(VgaPort::DacWriteIndex, 0xFF);
  for (uint8_t v : {0x01, 0x02, 0xFF, 0x04}) Out(VgaPort::DacData, v);  // the fourth goes to entry 0
  EXPECT_EQ(vga.Registers().dac[0xFF][2], 0x3F);
  EXPECT_EQ(vga.Registers().dac[0][0], 0x04);
  Out(VgaPort::DacReadIndex, 0xFF);
  EXPECT_EQ(In(VgaPort::DacReadIndex), 0x03);
  EXPECT_EQ(In(VgaPort::DacData), 0x01);
  EXPECT_EQ(In(VgaPort::DacData), 0x02);
  EXPECT_EQ(In(VgaPort::DacData), 0x3F);
  EXPECT_EQ(In(VgaPort::DacData), 0x04);
}

TEST_F(VgaModelTest, CrtcFollowsTheMiscAddressAndItsProtection) {
  Out(VgaPort::MiscWrite, 0x67);
  Crtc(0x01, 0x59);
  Crtc(0x11, 0x8E);  // protects 0 to 7
  Crtc(0x01, 0x4F);
  Crtc(0x07, 0xFF);  // only the line compare's bit 8 goes in
  Crtc(0x13, 0x2D);
  EXPECT_EQ(vga.Registers().crtc[0x01], 0x59);
  EXPECT_EQ(vga.Registers().crtc[0x07], 0x10);
  EXPECT_EQ(vga.Registers().crtc[0x13], 0x2D);
  Out(VgaPort::MiscWrite, 0x66);  // the CRT controller at 0x3B4 now
  Crtc(0x13, 0x28);
  Out(VgaPort::MonoCrtcIndex, 0x13);
  EXPECT_EQ(vga.Registers().crtc[0x13], 0x2D);
  Out(VgaPort::MonoCrtcData, 0x28);
  EXPECT_EQ(vga.Registers().crtc[0x13], 0x28);
}

// A 16 x 4 planar picture, 2 bytes a row, made from the registers and decoded pixel by pixel.
class VgaPictureTest : public VgaModelTest {
 protected:
  void SetUp() override {
    VgaModelTest::SetUp();
    Sequencer(1, 0x01);
    Sequencer(4, 0x06);
    Crtc(0x01, 1);  // 2 characters: 16 pixels
    Crtc(0x07, 0);  // display end bits 8 and 9
    Crtc(0x12, 3);  // 4 lines
    Crtc(0x13, 1);  // 2 bytes a row
    Crtc(0x17, 0xE3);
    for (uint8_t i = 0; i < 16; ++i) Attribute(i, i);
    Attribute(0x10, 0x01);
    Attribute(0x12, 0x0F);
    Out(VgaPort::Attribute, 0x20);
  }
  std::string Rows(const VgaPicture& p) {
    std::string s;
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) s += "0123456789ABCDEF"[p.At(x, y) & 15];
      s += '\n';
    }
    return s;
  }
};

TEST_F(VgaPictureTest, PixelsComeFromTheFourPlanesAsTheRegistersSay) {
  Put(0, {0b10000001, 0b11000000, 0b00000000, 0b00000000});
  Put(1, {0b00000000, 0b00000001, 0b00000001, 0b00000001});
  Put(2, {0b11111111, 0b00000000, 0b00000000, 0b00000000});
  Put(5, {0b00000000, 0b00000000, 0b00000000, 0b10000000});
  const VgaPicture p = vga.Decode();
  ASSERT_EQ(p.unsupported, "");
  EXPECT_FALSE(p.blanked);
  EXPECT_EQ(Rows(p),
            "320000010000000E\n"  // the second byte's last pixel in planes 1, 2 and 3: 14
            "1111111100000000\n"
            "0000000080000000\n"
            "0000000000000000\n");
  Crtc(0x09, 0x01);       // two scan lines a row: the first row's bytes twice
  Crtc(0x0D, 2);          // from byte 2
  Attribute(0x12, 0x01);  // plane 0 alone shown
  const VgaPicture q = vga.Decode();
  EXPECT_EQ(Rows(q),
            "1111111100000000\n"
            "1111111100000000\n"
            "0000000000000000\n"
            "0000000000000000\n");
  Attribute(0x10, 0x00);
  EXPECT_EQ(vga.Decode().unsupported, "a text mode");
}

// The VGA in the simulated PC: the driver's ports and window reach it when it is there, and
// its ports and the Graphics Master's do not meet.
class VgaInMachineTest : public ::testing::Test {
 protected:
  Machine& pc = theMachine;
  void TearDown() override { pc.PowerOn(); }
};

TEST_F(VgaInMachineTest, PortsAndWindowReachTheVgaOnlyWhenItIsThere) {
  using platform::Port;
  pc.PowerOn();
  platform::PortWrite(Port::VgaSequencerIndex, 2);
  EXPECT_EQ(platform::PortRead(Port::VgaSequencerIndex), 0xFF);
  EXPECT_EQ(pc.vga.Registers().sequencerIndex, 0);

  pc.PowerOn(MachineOptions{.display = Display::Vga});
  platform::PortWrite(Port::VgaGraphicsIndex, 8);
  platform::PortWrite(Port::VgaGraphicsData, 0xFF);
  const VgaRegisters before = pc.vga.Registers();
  for (Port gm : {Port::CrtcIndex, Port::CrtcData, Port::ModeControl, Port::ColorSelect, Port::BankRegister})
    platform::PortWrite(gm, 0x5A);
  EXPECT_TRUE(pc.vga.Registers() == before);
  platform::PortWrite(Port::VgaGraphicsIndex, 6);
  platform::PortWrite(Port::VgaGraphicsData, 0x05);
  platform::PortWrite(Port::VgaSequencerIndex, 2);
  platform::PortWrite(Port::VgaSequencerData, 0x03);
  EXPECT_EQ(pc.adapter.crtcIndex, 0x1A);
  EXPECT_EQ(pc.adapter.bankRegister, 0x5A);  // the VGA's writes did not reach the adapter
  EXPECT_EQ(pc.adapter.portLog.size(), 11u);

  platform::FarWrite8(FarPtr{0x0010, 0xA000}, 0xC3);
  EXPECT_EQ(pc.vga.Plane(0)[0x10], 0xC3);
  EXPECT_EQ(pc.vga.Plane(1)[0x10], 0xC3);
  EXPECT_EQ(pc.vga.Plane(2)[0x10], 0x00);
  EXPECT_EQ(pc.adapter.Bank(0)[0x10], 0x00);
  EXPECT_EQ(platform::FarRead8(FarPtr{0x0010, 0xA000}), 0xC3);
}

// Powered on again, with a VGA or without, the simulated PC starts from clear planes.
TEST_F(VgaInMachineTest, PowerOnClearsWhatTheWindowWrote) {
  using platform::Port;
  for (Display d : {Display::Vga, Display::GraphicsMaster}) {
    pc.PowerOn(MachineOptions{.display = Display::Vga});
    for (auto [index, data, r, v] : {std::tuple{Port::VgaGraphicsIndex, Port::VgaGraphicsData, 6, 0x05},
                                     std::tuple{Port::VgaGraphicsIndex, Port::VgaGraphicsData, 8, 0xFF},
                                     std::tuple{Port::VgaSequencerIndex, Port::VgaSequencerData, 2, 0x0F}}) {
      platform::PortWrite(index, static_cast<uint8_t>(r));
      platform::PortWrite(data, static_cast<uint8_t>(v));
    }
    platform::FarWrite8(FarPtr{0x0010, 0xA000}, 0xC3);
    ASSERT_EQ(std::as_const(pc.vga).Plane(3)[0x10], 0xC3);
    pc.PowerOn(MachineOptions{.display = d});
    EXPECT_EQ(std::as_const(pc.vga).Plane(3)[0x10], 0x00);
  }
}

// While the VGA shows no graphics picture, every write of the driver's to its window lies
// outside it; a clear of the window is no finding.
TEST_F(VgaInMachineTest, WritesOutsideThePictureAreFindings) {
  pc.PowerOn(MachineOptions{.display = Display::Vga});
  pc.BeginDriverCall();
  platform::VideoWrite(0, 1);
  platform::VideoClearWindow();
  pc.EndDriverCall();
  ASSERT_EQ(pc.violations.size(), 1u);
  EXPECT_EQ(pc.violations[0],
            "video write at offset 0000 of the VGA's planes, outside the displayed picture");
}

}  // namespace
}  // namespace gm720::sim
