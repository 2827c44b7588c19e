// The VGA's 720 x 400 planar mode, set and left, against the simulated VGA.
#include "adapter_vga/mode_set.h"

#include <random>

#include "adapter_vga/mode_table.h"
#include "host/picture.h"
#include "platform/platform.h"
#include "support/driver_fixture.h"

namespace gm720::testing {
namespace {

using platform::Port;
using platform::PortWrite;

// Each test starts from a fresh VGA boot and makes its driver calls and direct port or video
// writes between BeginDriverCall and EndDriverCall, then reads the result back from the simulated
// registers, planes and decoded picture.
class VgaModeSetTest : public DriverFixture {
 protected:
  // Mode 7 and page 2 are both nonzero, so the later checks on the saved mode and page can't pass
  // on values left at zero.
  void SetUp() override {
    Boot(sim::MachineOptions{.biosMode = 7, .biosPage = 2, .display = sim::Display::Vga});
  }

  // Every register some value of its own, the CRT controller protected and the attribute
  // controller waiting for data: nothing the mode set may rely on having found.
  void Scramble() {
    // The fixed seed gives the same register and plane values on every run, so a failure can be
    // repeated.
    std::mt19937 random(25);
    const auto any = [&] { return static_cast<uint8_t>(random()); };
    const struct {
      Port index, data;
      uint8_t count;
    } banks[] = {
        {Port::VgaSequencerIndex, Port::VgaSequencerData, 5},
        {Port::VgaGraphicsIndex, Port::VgaGraphicsData, 9},
        {Port::VgaCrtcIndex, Port::VgaCrtcData, 25},
    };
    // Bit 0 of this register selects the CRT controller's port addresses on a VGA. It is therefore
    // set before the banks are filled, and the register gets its own random value only after the
    // last CRT controller write.
    PortWrite(Port::VgaMiscOutput, 0x67);
    for (const auto& b : banks)
      for (uint8_t r = 0; r < b.count; ++r) PortWrite(b.index, r), PortWrite(b.data, any());
    // Bit 7 of register 0x11 write-protects CRT controller registers 0 to 7, so it is set after
    // the loop has filled them.
    PortWrite(Port::VgaCrtcIndex, 0x11), PortWrite(Port::VgaCrtcData, 0x80);
    // Index and data share this one port and alternate. The count is odd: from the index state, 43
    // writes make 21 pairs and one more index, which leaves the controller expecting data.
    for (int i = 0; i < 43; ++i) PortWrite(Port::VgaAttribute, any());
    PortWrite(Port::VgaMiscOutput, any());
    for (int p = 0; p < 4; ++p)
      for (uint32_t i = 0; i < sim::VgaModel::kPlaneBytes; ++i) pc.vga.Plane(p)[i] = any();
  }

  void Run(void (*what)()) {
    pc.BeginDriverCall();
    what();
    pc.EndDriverCall();
  }

  void SetAndTurnOn() {
    Run(vga::ModeSet);
    TurnOn();
  }
  void TurnOn() {
    // TurnDisplayOn reports through a byte in host memory, so that cell is passed to
    // BeginDriverCall with its length of 1 and read back once the call has ended.
    const FarPtr status = Cell(0);
    pc.BeginDriverCall({sim::HostCell{Linear(status), 1}});
    vga::TurnDisplayOn(status);
    pc.EndDriverCall();
    EXPECT_EQ(CellByte(status), 0);
  }
};

TEST_F(VgaModeSetTest, LoadsTheTableOverTheBiosPlanarModeAndClearsThePicture) {
  Scramble();
  SetAndTurnOn();
  EXPECT_EQ(pc.biosModeCalls, std::vector<uint8_t>{0x12});
  EXPECT_EQ(state.savedBiosMode, 7);
  EXPECT_EQ(state.savedBiosPage, 2);
  EXPECT_EQ(state.displayOn, 0xFF);

  const sim::VgaRegisters& r = pc.vga.Registers();
  const vga::ModeTable& t = vga::kMode720x400;
  EXPECT_EQ(r.misc, t.misc);
  for (int i = 0; i < vga::ModeTable::kSequencer; ++i)
    EXPECT_EQ(r.sequencer[i], t.sequencer[i]) << "sequencer " << i;
  for (int i = 0; i < vga::ModeTable::kCrtc; ++i) EXPECT_EQ(r.crtc[i], t.crtc[i]) << "crtc " << i;
  for (int i = 0; i < vga::ModeTable::kGraphics; ++i)
    EXPECT_EQ(r.graphics[i], t.graphics[i]) << "graphics " << i;
  for (int i = 0; i < vga::ModeTable::kAttribute; ++i)
    EXPECT_EQ(r.attribute[i], t.attribute[i]) << "attribute " << i;
  for (int v = 0; v < 4; ++v)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(r.dac[v][c], t.dac[v][c]);

  const sim::VgaPicture picture = pc.vga.Decode();
  ASSERT_EQ(picture.unsupported, "");
  EXPECT_EQ(picture.width, 720);
  EXPECT_EQ(picture.height, 400);
  EXPECT_FALSE(picture.blanked);
  for (uint8_t v : picture.pixels) ASSERT_EQ(v, 0);
}

// Bands of the four values written to planes 0 and 1 through the window show as those values,
// pixel for pixel, and only the 36,000 bytes a plane the picture shows may be written.
TEST_F(VgaModeSetTest, PlanesZeroAndOneGiveTheFourPixelValues) {
  SetAndTurnOn();
  // Bands are 15 bytes wide and 100 rows high, so a byte never mixes two values and can be written
  // as 0xFF or 0x00. At x = 240, y = 100 the value is 2 + 1 = 3; at x = 360 it is 3 + 1 = 4, which
  // wraps to 0.
  const auto value = [](int x, int y) { return (x / 8 / 15 + y / 100) & 3; };
  pc.BeginDriverCall();
  for (uint8_t plane = 0; plane < 2; ++plane) {
    // Sequencer register 2 is the map mask: 1 << plane lets the writes reach that plane alone,
    // which receives the same-numbered bit of each value.
    PortWrite(Port::VgaSequencerIndex, 2);
    PortWrite(Port::VgaSequencerData, static_cast<uint8_t>(1 << plane));
    for (int y = 0; y < 400; ++y)
      for (int b = 0; b < 90; ++b)
        platform::VideoWrite(static_cast<uint16_t>(y * 90 + b), (value(8 * b, y) >> plane) & 1 ? 0xFF : 0x00);
  }
  pc.EndDriverCall();
  const sim::VgaPicture picture = pc.vga.Decode();
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 720; ++x) ASSERT_EQ(picture.At(x, y), value(x, y)) << x << "," << y;

  pc.BeginDriverCall();
  // 90 bytes by 400 rows is 36,000, or 0x8CA0. Offset 35,999 is accepted and 36,000 is reported,
  // so exactly one violation is expected from the two writes.
  platform::VideoWrite(vga::kPlaneBytesShown - 1, 0);
  platform::VideoWrite(vga::kPlaneBytesShown, 0);
  pc.EndDriverCall();
  ASSERT_EQ(pc.violations.size(), 1u);
  EXPECT_EQ(pc.violations[0],
            "video write at offset 8CA0 of the VGA's planes, outside the displayed picture");
  pc.violations.clear();
}

TEST_F(VgaModeSetTest, TheScreenStaysOffUntilTurnedOnAndGoesOffForTheText) {
  Run(vga::ModeSet);
  EXPECT_TRUE(pc.vga.Decode().blanked);
  EXPECT_EQ(state.displayOn, 0);
  TurnOn();
  EXPECT_FALSE(pc.vga.Decode().blanked);
  Run(vga::TextRestore);
  EXPECT_TRUE(pc.vga.Decode().blanked);
  EXPECT_EQ(state.displayOn, 0);
  // Mode 0x12 comes from entering graphics; the 7 and page 2 are what SetUp booted with.
  EXPECT_EQ(pc.biosModeCalls, (std::vector<uint8_t>{0x12, 7}));
  EXPECT_EQ(pc.biosPage, 2);
  EXPECT_EQ(pc.cursorRow, 0);
  EXPECT_EQ(pc.cursorCol, 0);
}

// The DAC's colours, widened from 6 bits as a VGA's output does, are those gm720 run draws in.
TEST_F(VgaModeSetTest, TheDacHoldsThePaletteOfTheHarnessPictures) {
  for (int v = 0; v < 4; ++v) {
    uint32_t rgb = 0;
    // Repeating the top two bits at the bottom stretches 0..63 over the whole of 0..255: 63 gives
    // 252 + 3 = 255, and 42 gives 168 + 2 = 170.
    for (uint8_t c : vga::kMode720x400.dac[v]) rgb = (rgb << 8) | static_cast<uint32_t>((c << 2) | (c >> 4));
    EXPECT_EQ(rgb, host::kDefaultPalette.rgb[v]) << v;
  }
}

}  // namespace
}  // namespace gm720::testing
