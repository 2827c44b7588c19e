// The simulated DOS memory chain: first fit, splitting, merging, and DOS's refusals.
#include "platform/hosted/dos_memory.h"

#include <gtest/gtest.h>

#include <vector>

namespace gm720::sim {
namespace {

class DosMemoryTest : public ::testing::Test {
 protected:
  // One megabyte, the real-mode address space. DosMemory gets a raw pointer into this buffer, so
  // memory must be declared before dos and must not be resized.
  std::vector<uint8_t> memory = std::vector<uint8_t>(0x100000);
  DosMemory dos{memory.data()};

  void SetUp() override { dos.Format(0x0100, 0x0800, 0xA000); }

  std::vector<BlockInfo> Blocks() {
    std::vector<BlockInfo> b;
    EXPECT_TRUE(dos.Walk(b));
    return b;
  }
};

TEST_F(DosMemoryTest, FreshChainHasDosThenOneFreeBlockToTheTop) {
  const std::vector<BlockInfo> b = Blocks();
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].owner, kOwnerDos);
  EXPECT_EQ(b[1].segment, 0x0800);
  EXPECT_EQ(b[1].paragraphs, 0xA000 - 0x0800);
  EXPECT_EQ(b[1].owner, kOwnerFree);
  // A block's control block fills the paragraph just before it: 0x07FF for segment 0x0800, which
  // is byte address 0x07FF0. Its first byte is Z in the last block of the chain.
  EXPECT_EQ(memory[0x07FF0], 'Z');
  EXPECT_EQ(dos.LargestFree(), 0x9800);
}

TEST_F(DosMemoryTest, AllocationIsFirstFitAndSplits) {
  const DosReply a = dos.Allocate(0x100, kOwnerHost);
  const DosReply b = dos.Allocate(0x200, kOwnerImage);
  ASSERT_TRUE(a.ok && b.ok);
  EXPECT_EQ(a.ax, 0x0800);
  // 0x0800, plus a's 0x100 paragraphs, plus one for b's own control block.
  EXPECT_EQ(b.ax, 0x0901);
  dos.Free(a.ax);
  const DosReply c = dos.Allocate(0x80, kOwnerDriver);  // lands in the hole a left
  EXPECT_EQ(c.ax, 0x0800);
  const std::vector<BlockInfo> blocks = Blocks();
  // In order: DOS, c, the rest of the hole, b and the free tail.
  ASSERT_EQ(blocks.size(), 5u);
  EXPECT_EQ(blocks[2].paragraphs, 0x100 - 0x80 - 1);
  EXPECT_EQ(blocks[2].owner, kOwnerFree);
}

TEST_F(DosMemoryTest, FreedNeighboursMerge) {
  const DosReply a = dos.Allocate(0x100, kOwnerHost);
  const DosReply b = dos.Allocate(0x100, kOwnerHost);
  dos.Allocate(0x100, kOwnerHost);
  dos.Free(a.ax);
  dos.Free(b.ax);
  const std::vector<BlockInfo> blocks = Blocks();
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_EQ(blocks[1].paragraphs, 0x201);  // two blocks and the control block between them
}

TEST_F(DosMemoryTest, RefusalReportsTheLargestFreeBlock) {
  dos.Allocate(0x1000, kOwnerHost);
  const DosReply r = dos.Allocate(0xFF00, kOwnerHost);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.ax, kErrorNoMemory);
  // The first allocation takes 0x1000 paragraphs and one control block out of 0x9800, leaving
  // 0x87FF.
  EXPECT_EQ(r.bx, 0x9800 - 0x1001);
}

TEST_F(DosMemoryTest, ResizeShrinksAndGrowsIntoTheFollowingFreeBlock) {
  const DosReply a = dos.Allocate(0x600, kOwnerImage);
  dos.Allocate(0x100, kOwnerHost);
  EXPECT_TRUE(dos.Resize(a.ax, 0x4D0).ok);
  EXPECT_EQ(Blocks()[1].paragraphs, 0x4D0);
  EXPECT_EQ(Blocks()[2].owner, kOwnerFree);
  EXPECT_TRUE(dos.Resize(a.ax, 0x5FF).ok);  // grows back into the piece it gave up
  EXPECT_EQ(Blocks()[1].paragraphs, 0x5FF);
  const DosReply tooBig = dos.Resize(a.ax, 0x700);
  EXPECT_FALSE(tooBig.ok);
  EXPECT_EQ(tooBig.ax, kErrorNoMemory);
  // The host's block behind it stops the growth at the 0x600 paragraphs a had at first, and bx
  // reports that limit.
  EXPECT_EQ(tooBig.bx, 0x600);
  EXPECT_EQ(Blocks()[1].paragraphs, 0x600);  // grown as far as it goes, as DOS does
  EXPECT_EQ(Blocks()[2].owner, kOwnerHost);
}

TEST_F(DosMemoryTest, BadSegmentAndDamagedChainAreRefused) {
  const DosReply a = dos.Allocate(0x100, kOwnerHost);
  EXPECT_EQ(dos.Free(static_cast<uint16_t>(a.ax + 1)).ax, kErrorBadBlock);
  EXPECT_EQ(dos.Resize(0x1234, 10).ax, kErrorBadBlock);
  // Overwrites the first byte of a's control block, the mark that shows the chain is intact. From
  // here even a segment that Allocate handed out is refused, with a different error than a bad
  // segment gets on a sound chain.
  memory[(uint32_t{a.ax} - 1) << 4] = 'X';
  EXPECT_EQ(dos.Allocate(1, kOwnerHost).ax, kErrorChainDestroyed);
  EXPECT_EQ(dos.Free(a.ax).ax, kErrorChainDestroyed);
  std::vector<BlockInfo> b;
  EXPECT_FALSE(dos.Walk(b));
}

}  // namespace
}  // namespace gm720::sim
