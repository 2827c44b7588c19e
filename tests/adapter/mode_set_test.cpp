// Into graphics and back to text, port write by port write.
#include "support/driver_fixture.h"

namespace gm720::testing {
namespace {

using Writes = std::vector<std::pair<uint16_t, uint8_t>>;

Writes Log(const sim::AdapterModel& a) {
  Writes w;
  for (const sim::PortWriteRecord& r : a.portLog) w.emplace_back(r.port, r.value);
  return w;
}

// R0..R12 of the two modes, as the 6845 must receive them.
// clang-format off
constexpr uint8_t kGraphicsCrtc[13] = {0x80, 0x5A, 0x62, 0x0F, 0x40, 0x03, 0x32, 0x38, 0x03, 0x03, 0x20, 0x00, 0x00};
constexpr uint8_t kTextCrtc[13] = {0x71, 0x50, 0x5A, 0x0A, 0x1F, 0x06, 0x19, 0x1C, 0x02, 0x07, 0x06, 0x07, 0x00};
// clang-format on

Writes CrtcLoad(const uint8_t (&table)[13]) {
  Writes w;
  for (uint8_t r = 0; r < 13; ++r) {
    w.emplace_back(0x394, r);
    w.emplace_back(0x395, table[r]);
  }
  return w;
}

Writes Join(std::initializer_list<Writes> parts) {
  Writes all;
  for (const Writes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

class ModeSetTest : public DriverFixture {
 protected:
  void Dirty() {
    for (int b = 0; b < 2; ++b) std::fill_n(pc.adapter.Bank(b), 0x10000, 0xA5);
  }
};

TEST_F(ModeSetTest, OpenProgramsTheAdapterAndClearsBothBanks) {
  Dirty();
  const uint64_t writesBefore = pc.videoWrites;
  EXPECT_EQ(Open(), 0);
  EXPECT_EQ(Log(pc.adapter), Join({{{0x398, 0x03}, {0x399, 0x00}, {0x39A, 0x7F}},
                                   CrtcLoad(kGraphicsCrtc),
                                   {{0x39A, 0x7F}, {0x39A, 0x3F}, {0x398, 0x0B}}}));
  for (int b = 0; b < 2; ++b)
    for (uint32_t i = 0; i < 0x10000; ++i) ASSERT_EQ(pc.adapter.Bank(b)[i], 0) << b << " " << i;
  EXPECT_EQ(pc.videoWrites - writesBefore, 2u * 0x10000);
  EXPECT_EQ(pc.adapter.bankRegister, 0x3F);
  EXPECT_EQ(state.graphicsOn, 0xFF);
  EXPECT_EQ(state.currentBank, 0x00);
  EXPECT_TRUE(pc.biosModeCalls.empty());
  EXPECT_TRUE(pc.interruptsEnabled);
}

TEST_F(ModeSetTest, RefusedScratchBufferLeavesTheDisplayOff) {
  const uint16_t largest = pc.dos.LargestFree();
  pc.HostAllocate(static_cast<uint16_t>(largest - 0x100), sim::kOwnerHost);
  EXPECT_EQ(Open(1), 8);
  EXPECT_EQ(pc.adapter.modeControl, 0x03);
  EXPECT_EQ(state.graphicsOn, 0xFF);
  pc.adapter.portLog.clear();
  Call("CloseGraphics");
  EXPECT_EQ(pc.biosModeCalls, std::vector<uint8_t>{3});
}

// An opening whose ScratchBuffer was refused left the display off. Opening again turns it
// on once the buffer is granted, and until then reports the refusal, never success.
TEST_F(ModeSetTest, ReopeningAfterARefusedScratchBufferTurnsTheDisplayOnOnlyWithIt) {
  const uint16_t largest = pc.dos.LargestFree();
  const sim::DosReply hog = pc.HostAllocate(static_cast<uint16_t>(largest - 0x100), sim::kOwnerHost);
  EXPECT_EQ(Open(1), 8);
  pc.adapter.portLog.clear();
  EXPECT_EQ(Open(1), 8);  // still no room: the refusal stands, the display stays off
  EXPECT_TRUE(pc.adapter.portLog.empty());
  EXPECT_EQ(CellWord(scratchOut), 0xCCCC);

  Call("FreeBuffers");
  pc.dos.Free(hog.ax);
  EXPECT_EQ(Open(1), 0);
  EXPECT_EQ(Log(pc.adapter), (Writes{{0x398, 0x0B}}));  // as the first opening ends, nothing more
  EXPECT_EQ(CellWord(scratchOut), info.scratchBuffer.segment);

  pc.adapter.portLog.clear();
  EXPECT_EQ(Open(1), 0);  // and an opening after that changes nothing on the adapter
  EXPECT_TRUE(pc.adapter.portLog.empty());
}

TEST_F(ModeSetTest, CloseFromMode3LeavesTextToTheBios) {
  Boot(sim::MachineOptions{0xA000, 3, 2});
  Open();
  pc.adapter.portLog.clear();
  pc.cursorRow = 7;
  pc.cursorCol = 9;
  Call("CloseGraphics");
  EXPECT_EQ(Log(pc.adapter), (Writes{{0x398, 0x03}, {0x39A, 0x00}}));
  EXPECT_EQ(pc.biosModeCalls, std::vector<uint8_t>{3});
  EXPECT_EQ(pc.biosPage, 2);
  EXPECT_EQ(pc.cursorRow, 0);
  EXPECT_EQ(pc.cursorCol, 0);
  EXPECT_EQ(pc.PeekWord(sim::Machine::kTextMemory), 0);  // untouched
  EXPECT_EQ(info.scratchBuffer.segment, 0);
}

TEST_F(ModeSetTest, CloseFromMode7BlanksTextMemoryAndReloadsThe6845) {
  Boot(sim::MachineOptions{0xA000, 7, 0});
  Open();
  pc.adapter.portLog.clear();
  Call("CloseGraphics");
  EXPECT_EQ(Log(pc.adapter),
            Join({{{0x398, 0x03}, {0x39A, 0x00}}, CrtcLoad(kTextCrtc), {{0x398, 0x29}, {0x399, 0x00}}}));
  for (uint32_t i = 0; i < 0x4000; i += 2) ASSERT_EQ(pc.PeekWord(sim::Machine::kTextMemory + i), 0x0720) << i;
  EXPECT_EQ(pc.biosModeCalls, std::vector<uint8_t>{7});
  for (int r = 0; r < 13; ++r) EXPECT_EQ(pc.adapter.crtc[r], kTextCrtc[r]);
}

TEST_F(ModeSetTest, SecondOpenKeepsTheModeFoundFirst) {
  Open();
  pc.biosMode = 7;  // what the BIOS would report now is not looked at again
  Open();
  Call("CloseGraphics");
  EXPECT_EQ(pc.biosModeCalls, std::vector<uint8_t>{3});
}

}  // namespace
}  // namespace gm720::testing
