// The simulated PC as a witness: what it records against the driver, and the DOS and BIOS
// services it answers.
#include "platform/hosted/machine.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>

#include "platform/platform.h"
#include "platform/services.h"

namespace gm720::sim {
namespace {

class MachineTest : public ::testing::Test {
 protected:
  Machine& pc = theMachine;
  uint16_t host = 0;
  uint16_t image = 0;

  void SetUp() override {
    pc.PowerOn();
    host = pc.HostAllocate(0x100, kOwnerHost).ax;
    image = pc.HostAllocate(0x600, kOwnerImage).ax;
  }
  void TearDown() override { pc.PowerOn(); }

  // Findings of one stretch of driver code, which may write `cells`.
  template <class F>
  size_t Findings(F driver, std::vector<HostCell> cells = {}) {
    pc.violations.clear();
    pc.BeginDriverCall(std::move(cells));
    driver();
    pc.EndDriverCall();
    return pc.violations.size();
  }
};

TEST_F(MachineTest, VideoWritesOutsideTheDisplayedRowsAreRecorded) {
  // clang-format off
  const struct { uint16_t offset; bool outside; } cases[] = {
      {0x0000, false}, {0x464F, false}, {0x4650, true}, {0x7FFF, true},
      {0x8000, false}, {0xC64F, false}, {0xC650, true}, {0xFFFF, true}};
  // clang-format on
  for (const auto& c : cases) {
    for (uint8_t bank : {0x3F, 0x7F}) {
      platform::PortWrite(platform::Port::BankRegister, bank);
      EXPECT_EQ(Findings([&] { platform::VideoWrite(c.offset, 1); }), c.outside ? 1u : 0u)
          << std::hex << c.offset << " " << int{bank};
      EXPECT_EQ(Findings([&] { platform::FarWrite8(FarPtr{c.offset, 0xA000}, 1); }), c.outside ? 1u : 0u);
    }
  }
  // The mode set's clear of a whole bank is no finding, nor is anything the harness does.
  EXPECT_EQ(Findings([] { platform::VideoClearWindow(); }), 0u);
  pc.violations.clear();
  platform::VideoWrite(0xFFFF, 1);
  EXPECT_TRUE(pc.violations.empty());
}

// The block helpers check a run once; a run that leaves the displayed rows or the declared
// cells is reported byte for byte, as the same bytes written one at a time would be.
TEST_F(MachineTest, ARunIsReportedForEachByteOutsideWhatMayBeTouched) {
  const FarPtr cell{0x10, host};
  const std::vector<HostCell> cells{HostCell{Machine::Linear(host, 0x10), 4}};
  const struct {
    const char* what;
    void (*run)(FarPtr);
    size_t findings;
  } cases[] = {
      {"fill inside", [](FarPtr) { platform::VideoFill(0x4630, 32, 0x55); }, 0},
      {"fill past row 99", [](FarPtr) { platform::VideoFill(0x4640, 32, 0x55); }, 16},
      {"or past row 399", [](FarPtr) { platform::VideoOrRun(0xC640, 32, 0x55); }, 16},
      {"xor round the window's end", [](FarPtr) { platform::VideoXorRun(0xFFF0, 32, 0xFF); }, 16},
      {"copy to the screen past row 99", [](FarPtr c) { platform::FarToVideo(0x4648, c, 16); }, 8},
      {"fill the cell", [](FarPtr c) { platform::FarFill16(c, 2, 0x1234); }, 0},
      {"fill past the cell", [](FarPtr c) { platform::FarFill16(c, 4, 0x1234); }, 4},
      {"copy from the screen past the cell", [](FarPtr c) { platform::VideoToFar(c, 0, 10); }, 6},
      {"a word across the cell's end", [](FarPtr c) { platform::FarWrite16(FarAdd(c, 3), 1); }, 1},
  };
  for (const auto& c : cases) {
    const uint64_t reads = pc.videoReads, writes = pc.videoWrites;
    EXPECT_EQ(Findings([&] { c.run(cell); }, cells), c.findings) << c.what;
    EXPECT_LE(pc.videoReads - reads, 32u) << c.what;  // counted by the run's length
    EXPECT_LE(pc.videoWrites - writes, 32u) << c.what;
  }
  // Each byte of a run changes as a single write would change it, inside or not.
  platform::PortWrite(platform::Port::BankRegister, 0x3F);
  pc.adapter.Bank(0)[0x4650] = 0x0F;
  Findings([] { platform::VideoOrRun(0x464F, 2, 0xF0); });
  EXPECT_EQ(pc.adapter.Bank(0)[0x4650], 0xFF);
  pc.violations.clear();
}

TEST_F(MachineTest, ThePortLogCountsEveryWriteAndHoldsTheLatest) {
  const uint64_t total = PortLog::kKept + 10;
  for (uint64_t k = 0; k < total; ++k) pc.adapter.WritePort(0x399, static_cast<uint8_t>(k));
  EXPECT_EQ(pc.adapter.portLog.size(), total);
  EXPECT_EQ(pc.adapter.portLog.first(), 10u);  // the ten oldest were dropped
  EXPECT_EQ(pc.adapter.portLog[10].value, 10);
  EXPECT_EQ(pc.adapter.portLog[total - 1].value, static_cast<uint8_t>(total - 1));
  EXPECT_EQ(pc.adapter.colorSelect, static_cast<uint8_t>(total - 1));
  pc.adapter.portLog.clear();
  EXPECT_TRUE(pc.adapter.portLog.empty());
}

TEST_F(MachineTest, WritesReachOnlyTheDriversBlocksAndTheDeclaredCells) {
  const FarPtr cell{0x10, host};
  const uint32_t cellLinear = Machine::Linear(host, 0x10);
  // clang-format off
  const struct { FarPtr at; bool allowed; } cases[] = {
      {cell, true}, {FarPtr{0x11, host}, true}, {FarPtr{0x12, host}, false},  // a two-byte cell
      {FarPtr{0x0F, host}, false},
      {FarPtr{0, image}, true}, {FarPtr{0x5FFF, image}, true},
      {FarPtr{0x6000, image}, false},                     // the next block's control block
      {FarPtr{0, static_cast<uint16_t>(image - 1)}, false},  // the image's own MCB
      {FarPtr{0, 0x0100}, false},                          // DOS
      {FarPtr{0, 0x9000}, false},                          // free memory
      {FarPtr{0, 0xB000}, false}, {FarPtr{0x4000, 0xB800}, false},  // no memory there
      {FarPtr{0x3FFF, 0xB800}, true},                      // text memory
  };
  // clang-format on
  for (const auto& c : cases) {
    // The byte already there, so that the control blocks stay whole.
    const uint8_t same = pc.Peek(Machine::Linear(c.at.segment, c.at.offset));
    EXPECT_EQ(Findings([&] { platform::FarWrite8(c.at, same); }, {HostCell{cellLinear, 2}}),
              c.allowed ? 0u : 1u)
        << std::hex << c.at.segment << ":" << c.at.offset;
  }
  EXPECT_EQ(Findings([] { platform::FarWrite8(FarPtr{0, 0xB000}, 0x5A); }), 1u);
  EXPECT_EQ(pc.Peek(0xB0000), 0);  // nothing is there to keep the byte

  // A block the driver allocates is its own until it frees it.
  uint16_t block = 0;
  EXPECT_EQ(Findings([&] {
              block = platform::DosAllocate(0x10).ax;
              platform::FarWrite16(FarPtr{0xFE, block}, 1);
              platform::DosFree(block);
              platform::FarWrite8(FarPtr{0, block}, 1);
            }),
            1u);
  pc.violations.clear();
}

TEST_F(MachineTest, ReadsOfFreedMemoryAreRecorded) {
  uint16_t block = 0;
  EXPECT_EQ(Findings([&] {
              block = platform::DosAllocate(0x10).ax;
              platform::FarRead8(FarPtr{0, block});
              platform::FarRead8(FarPtr{0, host});
              platform::DosFree(block);
            }),
            0u);
  EXPECT_EQ(Findings([&] { platform::FarRead16(FarPtr{0xFE, block}); }), 2u);
  EXPECT_EQ(Findings([&] { platform::FarRead8(FarPtr{0, 0x9000}); }), 1u);
  pc.violations.clear();
}

TEST_F(MachineTest, DosAnswersThroughTheInterrupt) {
  const platform::DosOutcome big = platform::DosAllocate(0xFF00);
  EXPECT_FALSE(big.ok);
  EXPECT_EQ(big.ax, kErrorNoMemory);
  EXPECT_EQ(big.bx, pc.dos.LargestFree());

  const uint32_t text = Machine::Linear(host, 0x20);
  const char message[] = "Hi\r\n$x";
  for (uint32_t i = 0; i < sizeof message; ++i) pc.Poke(text + i, static_cast<uint8_t>(message[i]));
  platform::DosPrint(FarPtr{0x20, host});
  EXPECT_EQ(pc.dosStdout, "Hi\r\n");
}

// Even a machine whose free memory would hold 0xFF00 paragraphs refuses that request: the
// driver learns the largest free block from the refusal.
TEST_F(MachineTest, A0xFF00RequestIsRefusedWhateverIsFree) {
  pc.dos.Format(0x0001, 0x0003, 0xFFFF);
  ASSERT_GE(pc.dos.LargestFree(), 0xFF00);
  const platform::DosOutcome r = platform::DosAllocate(0xFF00);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.ax, kErrorNoMemory);
  EXPECT_EQ(r.bx, pc.dos.LargestFree());
}

// A machine's first power-on clears nothing when nothing was written since it was made; any
// write before it, by whatever way, must still be cleared.
TEST(MachinePowerOn, ClearsWhateverWasWrittenBeforeIt) {
  constexpr uint32_t kAt = 0x20000;  // in the free block, clear of DOS's chain
  const FarPtr at{0x0000, kAt >> 4};
  const std::function<void(Machine&)> writes[] = {
      [](Machine&) {},
      [](Machine& m) { m.Poke(kAt, 0x5A); },
      [](Machine& m) { m.Memory()[kAt] = 0x5A; },
      [&](Machine& m) { m.WriteByte(at, 0x5A); },
      [&](Machine& m) { m.WriteWord(at, 0x5A5A); },
      [&](Machine& m) { m.FillWords(at, 4, 0x5A5A); },
      [&](Machine& m) {
        m.adapter.Bank(0)[0] = 0x5A;
        m.VideoToFar(at, 0, 1);
      },
      [&](Machine& m) {
        m.EndDriverCall();  // opens all memory to the unchecked writes
        m.WriteByte(at, 0x5A);
      },
      [](Machine& m) { m.dos.Format(Machine::kFirstMcb, static_cast<uint16_t>((kAt >> 4) + 1), 0xA000); },
  };
  for (size_t k = 0; k < std::size(writes); ++k) {
    auto m = std::make_unique<Machine>();
    writes[k](*m);
    m->PowerOn();
    EXPECT_EQ(m->Peek(kAt), 0) << "write " << k;
    EXPECT_EQ(m->PeekWord(kAt + 4), 0) << "write " << k;
    m->Poke(kAt, 0x77);
    m->PowerOn();
    EXPECT_EQ(m->Peek(kAt), 0) << "write " << k << ", second power-on";
  }
}

TEST_F(MachineTest, PlantedDosFaultsHitTheChosenRequest) {
  const uint16_t largest = pc.dos.LargestFree();
  pc.Plant(Fault{Fault::RefuseRequest, 2});
  EXPECT_TRUE(platform::DosAllocate(0x10).ok);
  const platform::DosOutcome second = platform::DosAllocate(0x10);
  EXPECT_FALSE(second.ok);
  EXPECT_EQ(second.ax, kErrorNoMemory);
  EXPECT_EQ(second.bx, largest - 0x11);  // the truth about what is free
  EXPECT_TRUE(platform::DosAllocate(0x10).ok);  // only that one

  // A resize counts as a request; a refused one leaves the block as it was.
  pc.Plant(Fault{Fault::RefuseRequest, 1});
  platform::DosResize(image, 0x100);
  std::vector<BlockInfo> blocks;
  pc.dos.Walk(blocks);
  EXPECT_EQ(blocks[2].paragraphs, 0x600);

  pc.Plant(Fault{Fault::RefuseSize, 0x20});
  EXPECT_TRUE(platform::DosAllocate(0x21).ok);
  EXPECT_FALSE(platform::DosAllocate(0x20).ok);
  EXPECT_TRUE(platform::DosAllocate(0x20).ok);  // the next of that size only
}

TEST_F(MachineTest, APlantedGrantGivesTheLargestFreeBlockForARequestTooLarge) {
  const uint16_t largest = pc.dos.LargestFree();
  pc.Plant(Fault{Fault::GrantRequest, 2});
  EXPECT_FALSE(platform::DosAllocate(0xFF00).ok);
  const platform::DosOutcome granted = platform::DosAllocate(0xFF00);
  ASSERT_TRUE(granted.ok);
  EXPECT_EQ(pc.dos.LargestFree(), 0);
  platform::DosFree(granted.ax);
  EXPECT_EQ(pc.dos.LargestFree(), largest);
  EXPECT_FALSE(platform::DosAllocate(0xFF00).ok);
}

TEST_F(MachineTest, APlantedModeIsWhatTheBiosReports) {
  pc.Plant(Fault{Fault::ReportMode, 0x13, 5});
  const platform::BiosMode m = platform::BiosGetMode();
  EXPECT_EQ(m.mode, 0x13);
  EXPECT_EQ(m.page, 5);
  EXPECT_EQ(pc.biosMode, 3);  // what was set stays set
  pc.PowerOn();
  EXPECT_EQ(platform::BiosGetMode().mode, 3);
}

TEST_F(MachineTest, BiosKeepsModePageAndCursor) {
  pc.PowerOn(MachineOptions{0xA000, 7, 3});
  const platform::BiosMode m = platform::BiosGetMode();
  EXPECT_EQ(m.mode, 7);
  EXPECT_EQ(m.page, 3);
  platform::BiosSetMode(3);
  EXPECT_EQ(platform::BiosGetMode().page, 0);  // a mode set shows page 0
  platform::BiosSetPage(2);
  platform::BiosSetCursor(2, 5, 9);
  EXPECT_EQ(platform::BiosGetMode().mode, 3);
  EXPECT_EQ(pc.biosPage, 2);
  EXPECT_EQ(pc.cursorRow, 5);
  EXPECT_EQ(pc.cursorCol, 9);
  EXPECT_EQ(pc.biosModeCalls, std::vector<uint8_t>{3});
}

}  // namespace
}  // namespace gm720::sim
