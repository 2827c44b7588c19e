// Opening and closing graphics, and where the two DOS blocks land.
#include "frame/lifecycle.h"

#include "support/driver_fixture.h"

namespace gm720::testing {
namespace {

class LifecycleTest : public DriverFixture {
 protected:
  std::vector<sim::BlockInfo> Blocks() {
    std::vector<sim::BlockInfo> b;
    pc.dos.Walk(b);
    return b;
  }

  const sim::BlockInfo* BlockAt(uint16_t segment) {
    blocks = Blocks();
    for (const sim::BlockInfo& b : blocks)
      if (b.segment == segment) return &b;
    return nullptr;
  }

  // A host block at the bottom of the free memory, so that exactly n paragraphs stay free.
  void LeaveLargestFree(uint16_t n) {
    const uint16_t largest = pc.dos.LargestFree();
    ASSERT_TRUE(pc.HostAllocate(static_cast<uint16_t>(largest - n - 1), sim::kOwnerHost).ok);
    ASSERT_EQ(pc.dos.LargestFree(), n);
  }

  uint16_t ZoomEntry(uint16_t i) {
    return pc.PeekWord(sim::Machine::Linear(state.zoomTableSegment, static_cast<uint16_t>(2 * i)));
  }

  std::vector<sim::BlockInfo> blocks;
};

TEST_F(LifecycleTest, ZoomTableBlockSizeFollowsTheLargestZoom) {
  const struct {
    uint16_t maxZoom, paragraphs;
  } cases[] = {{2, 181}, {10, 901}, {45, 4051}, {46, 4141}, {91, 8191}, {92, 4097}, {0, 4097}, {60000, 4097}};
  for (const auto& c : cases) {
    EXPECT_EQ(ZoomTableParagraphs(c.maxZoom), c.paragraphs) << c.maxZoom;
    Boot();
    EXPECT_EQ(Allocate(c.maxZoom), 0);
    const sim::BlockInfo* table = BlockAt(state.zoomTableSegment);
    ASSERT_NE(table, nullptr) << c.maxZoom;
    EXPECT_EQ(table->paragraphs, c.paragraphs);
    EXPECT_EQ(table->owner, sim::kOwnerDriver);
  }
}

TEST_F(LifecycleTest, BuffersLandAtTheTopWithTheFreeMemoryBelowInOnePiece) {
  const uint16_t freeBefore = pc.dos.LargestFree();
  EXPECT_EQ(Allocate(2), 0);
  const uint16_t table = state.zoomTableSegment;
  const uint16_t scratch = CellWord(scratchOut);
  EXPECT_EQ(info.scratchBuffer, (FarPtr{0, scratch}));
  EXPECT_EQ(info.scratchUpperHalf, (FarPtr{0x2000, scratch}));
  EXPECT_EQ(table + 181, 0x9FFF);                      // a zero-sized free block ends the chain
  EXPECT_EQ(scratch + kScratchParagraphs + 2, table);  // with a zero-sized block between
  EXPECT_EQ(pc.dos.LargestFree(), freeBefore - 181 - 1 - kScratchParagraphs - 1 - 2);
  EXPECT_EQ(state.builtZoom, 0xFFFF);
}

TEST_F(LifecycleTest, FreshZoomTableHoldsTheIdentityAndLargeBlocksWrap) {
  Allocate(2);
  for (uint16_t i = 0; i < 181 * 8; ++i) ASSERT_EQ(ZoomEntry(i), i);
  FreeBuffers();
  Allocate(91);  // 65,528 values written over 32,768 entries
  EXPECT_EQ(ZoomEntry(0), 32768);
  EXPECT_EQ(ZoomEntry(32759), 65527);
  EXPECT_EQ(ZoomEntry(32760), 32760);
  EXPECT_EQ(state.zoomTableEntries, 32768);
}

TEST_F(LifecycleTest, MaxZoomOneAllocatesOnlyTheScratchBuffer) {
  EXPECT_EQ(Allocate(1), 0);
  EXPECT_EQ(state.zoomTableSegment, 0);
  EXPECT_NE(info.scratchBuffer.segment, 0);
  EXPECT_EQ(CellWord(scratchOut), info.scratchBuffer.segment);
  EXPECT_EQ(CellByte(FarAdd(scratchOut, 2)), 0xCC);  // a word and a byte, nothing beside them
  EXPECT_EQ(CellByte(FarAdd(statusOut, 1)), 0xCC);
}

TEST_F(LifecycleTest, SecondAllocationKeepsTheFirstTable) {
  Allocate(2);
  const uint16_t table = state.zoomTableSegment;
  const uint16_t scratch = info.scratchBuffer.segment;
  state.builtZoom = 2;
  EXPECT_EQ(Allocate(50), 0);
  EXPECT_EQ(state.zoomTableSegment, table);
  EXPECT_EQ(state.builtZoom, 2);
  EXPECT_EQ(CellWord(scratchOut), scratch);
}

TEST_F(LifecycleTest, LargestBlockOfPPlusTwoIsEnoughAndPPlusOneIsNot) {
  LeaveLargestFree(181 + 2);
  EXPECT_EQ(Allocate(2), 8);  // the table fits; nothing is left for the ScratchBuffer
  EXPECT_NE(state.zoomTableSegment, 0);

  Boot();
  LeaveLargestFree(181 + 1);
  EXPECT_EQ(Allocate(2), 8);
  EXPECT_EQ(state.zoomTableSegment, 0);
  EXPECT_EQ(info.scratchBuffer.segment, 0);
  EXPECT_EQ(CellWord(scratchOut), 0xCCCC);  // not written on failure

  Boot();
  LeaveLargestFree(kScratchParagraphs + 2);
  EXPECT_EQ(Allocate(1), 0);
  Boot();
  LeaveLargestFree(kScratchParagraphs + 1);
  EXPECT_EQ(Allocate(1), 8);
}

TEST_F(LifecycleTest, ARefusedTableSkipsTheScratchBufferAndTheModeSwitch) {
  LeaveLargestFree(100);
  Call("SetXorMode");
  EXPECT_EQ(Allocate(2), 8);
  EXPECT_EQ(state.rasterOp, RasterOp::Xor);
  EXPECT_EQ(info.scratchBuffer.segment, 0);
}

// The first opening reports the ScratchBuffer's outcome: a ZoomTable refused before it
// leaves status 0 and the display on.
TEST_F(LifecycleTest, OpeningWithoutRoomForTheTableStillSucceedsOnTheScratchBuffer) {
  LeaveLargestFree(kScratchParagraphs + 0x100);
  EXPECT_EQ(Open(45), 0);
  EXPECT_EQ(state.zoomTableSegment, 0);
  EXPECT_EQ(CellWord(scratchOut), info.scratchBuffer.segment);
  EXPECT_EQ(pc.adapter.modeControl, 0x0B);
  EXPECT_EQ(state.graphicsOn, 0xFF);
}

// Every way of failing gives back what was taken on the way: DOS's chain is exactly as it
// was, and the host learns of the failure from the status and from no segment reported.
// Requests are counted from the planted fault: 1 the probe, 2 the filler, 3 the wanted block.
TEST_F(LifecycleTest, EveryFailedAllocationLeavesTheChainAsItWasAndSaysSo) {
  const struct { const char* path; uint16_t maxZoom; sim::Fault fault; } cases[] = {
      {"ZoomTable: the probe granted", 2, {sim::Fault::GrantRequest, 1}},
      {"ZoomTable: the filler refused", 2, {sim::Fault::RefuseRequest, 2}},
      {"ZoomTable: the filler granted, the table refused", 2, {sim::Fault::RefuseRequest, 3}},
      {"ScratchBuffer: the probe granted", 1, {sim::Fault::GrantRequest, 1}},
      {"ScratchBuffer: the filler refused", 1, {sim::Fault::RefuseRequest, 2}},
      {"ScratchBuffer: the filler granted, the buffer refused", 1, {sim::Fault::RefuseSize, kScratchParagraphs}},
  };
  for (const auto& c : cases) {
    Boot();
    const std::vector<sim::BlockInfo> before = Blocks();
    pc.Plant(c.fault);
    EXPECT_EQ(Allocate(c.maxZoom), 8) << c.path;
    const std::vector<sim::BlockInfo> after = Blocks();
    ASSERT_EQ(after.size(), before.size()) << c.path;
    for (size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(after[i].segment, before[i].segment) << c.path;
      EXPECT_EQ(after[i].paragraphs, before[i].paragraphs) << c.path;
      EXPECT_EQ(after[i].owner, before[i].owner) << c.path;
    }
    EXPECT_EQ(CellWord(scratchOut), 0xCCCC) << c.path;
    EXPECT_EQ(state.zoomTableSegment, 0) << c.path;
    EXPECT_EQ(Call("GetScratchBuffer").dx, 0) << c.path;
  }

  // DriverInit's shrink of the image block, refused: the block keeps its size and the
  // resident size reported is the same.
  Boot();
  const std::vector<sim::BlockInfo> before = Blocks();
  pc.Plant(sim::Fault{sim::Fault::RefuseRequest, 1});
  EXPECT_EQ(Init(kSignatureLoud), 0x4D0);
  EXPECT_EQ(Blocks().size(), before.size());
  EXPECT_EQ(BlockAt(imageSegment)->paragraphs, kImageParagraphs);
}

TEST_F(LifecycleTest, DamagedChainReportsDosError7ForTheScratchBuffer) {
  const sim::BlockInfo last = Blocks().back();
  pc.Poke(uint32_t{last.segment - 1u} << 4, 'X');
  EXPECT_EQ(Allocate(1), 7);
  EXPECT_EQ(Allocate(2), 8);  // a refused ZoomTable always reports 8
}

TEST_F(LifecycleTest, OpenTwiceLeavesThePictureAndReportsSuccess) {
  EXPECT_EQ(Open(), 0);
  pc.adapter.Bank(0)[100] = 0x5A;
  pc.adapter.portLog.clear();
  Call("SetXorHighlightMode");
  state.zoom = 3;
  EXPECT_EQ(Open(), 0);
  EXPECT_EQ(pc.adapter.Bank(0)[100], 0x5A);
  EXPECT_TRUE(pc.adapter.portLog.empty());
  EXPECT_EQ(pc.biosModeCalls.size(), 0u);
  EXPECT_EQ(state.zoom, 1);
  EXPECT_EQ(state.rasterOp, RasterOp::Or);
  EXPECT_EQ(state.colorMap.index[1], 2);
}

TEST_F(LifecycleTest, CloseWithoutOpenOnlyFreesTheBuffers) {
  Allocate(2);
  pc.adapter.portLog.clear();
  Call("CloseGraphics");
  EXPECT_TRUE(pc.adapter.portLog.empty());
  EXPECT_TRUE(pc.biosModeCalls.empty());
  EXPECT_EQ(state.zoomTableSegment, 0);
  EXPECT_EQ(Call("GetScratchBuffer").dx, 0);
  for (const sim::BlockInfo& b : Blocks()) EXPECT_NE(b.owner, sim::kOwnerDriver);
}

TEST_F(LifecycleTest, OpenAndCloseGiveAllMemoryBack) {
  const std::vector<sim::BlockInfo> before = Blocks();
  Open(10);
  Call("CloseGraphics");
  const std::vector<sim::BlockInfo> after = Blocks();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.back().paragraphs, before.back().paragraphs);
  EXPECT_EQ(state.graphicsOn, 0);
  EXPECT_EQ(state.builtZoom, 0xFFFF);
}

TEST_F(LifecycleTest, StateSurvivesOpenAndClose) {
  Call("MoveTo", {5, 6});
  Call("SetColor", {4});
  Open();
  Call("CloseGraphics");
  EXPECT_EQ(state.posX, 5);
  EXPECT_EQ(state.posY, 6);
  EXPECT_EQ(state.currentColor, 4);
}

}  // namespace
}  // namespace gm720::testing
