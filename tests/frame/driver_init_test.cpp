// The load handshake and the image header, as a host sees them.
#include "frame/image_layout.h"
#include "support/driver_fixture.h"

namespace gm720::testing {
namespace {

class DriverInitTest : public DriverFixture {
 protected:
  // Finds the block by its first segment in DOS's chain and gives 0 if no block starts there.
  uint16_t ImageBlockSize() const {
    std::vector<sim::BlockInfo> blocks;
    pc.dos.Walk(blocks);
    for (const sim::BlockInfo& b : blocks)
      if (b.segment == imageSegment) return b.paragraphs;
    return 0;
  }
};

// What a signature is expected to cause: whether the record's fifth word becomes 4 or keeps the
// value it held before, and whether the image block shrinks and the notice is printed.
struct SignatureCase {
  uint16_t signature;
  bool writesColorCount;
  bool shrinksAndPrints;
};

class SignatureTest : public DriverInitTest, public ::testing::WithParamInterface<SignatureCase> {};

TEST_P(SignatureTest, WritesRecordAndShrinksAsTheSignatureAsks) {
  const SignatureCase c = GetParam();
  Boot();
  // Cleared so that the comparison below sees only what this one Init prints.
  pc.dosStdout.clear();
  const uint16_t r = Init(c.signature, 0x1234);
  const uint32_t rec = Linear(LoadRecord());

  // The resident size is in paragraphs of 16 bytes, so 0x4D0 is 19,712 bytes. It is the same for
  // each signature, even when the block is not shrunk to it.
  EXPECT_EQ(r, 0x4D0);
  EXPECT_EQ(pc.PeekWord(rec + 0), 13);
  EXPECT_EQ(pc.PeekWord(rec + 2), kEntryTableOffset);
  EXPECT_EQ(pc.PeekWord(rec + 4), imageSegment);
  EXPECT_EQ(pc.PeekWord(rec + 6), c.signature);
  EXPECT_EQ(pc.PeekWord(rec + 8), c.writesColorCount ? 4 : 0x1234);
  if (c.shrinksAndPrints) {
    EXPECT_EQ(ImageBlockSize(), 0x4D0);
    // The 79 characters stop short of the '$' at index 79, which ends a string for DOS and is not
    // printed.
    EXPECT_EQ(pc.dosStdout, std::string(SignOnNotice, 79));
  } else {
    EXPECT_EQ(ImageBlockSize(), kImageParagraphs);
    EXPECT_EQ(pc.dosStdout, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Signatures, SignatureTest,
                         ::testing::Values(SignatureCase{0xA55A, true, false},
                                           SignatureCase{0xA55B, true, true},
                                           SignatureCase{0x0000, false, true},
                                           SignatureCase{0xA55C, false, true}));

TEST_F(DriverInitTest, RepeatedInitPrintsAgainAndIgnoresAFailedShrink) {
  Init(kSignatureLoud);
  Init(0);
  EXPECT_EQ(pc.dosStdout, std::string(SignOnNotice, 79) + std::string(SignOnNotice, 79));
  EXPECT_EQ(ImageBlockSize(), 0x4D0);
}

TEST_F(DriverInitTest, ShrinkOfABlockTheImageDoesNotStartIsIgnored) {
  // No block starts one paragraph further on, so the resize is refused. The fixture's own
  // imageSegment is unchanged, and ImageBlockSize still measures the real block.
  pc.imageSegment = static_cast<uint16_t>(imageSegment + 1);  // image not at its block's start
  EXPECT_EQ(Init(kSignatureLoud), 0x4D0);
  EXPECT_EQ(ImageBlockSize(), kImageParagraphs);
}

TEST_F(DriverInitTest, HeaderLiesAtItsFixedOffsets) {
  const uint32_t base = uint32_t{imageSegment} << 4;
  EXPECT_EQ(pc.Peek(base), 0xE9);
  // 0xE9 is a near jump whose displacement counts from the next instruction, 3 bytes in; the cast
  // wraps the sum at 16 bits as the processor does.
  EXPECT_EQ(static_cast<uint16_t>(3 + pc.PeekWord(base + 1)), kCodeOffset);

  // The name pointer reaches the name wherever the image lies.
  const uint32_t name = sim::Machine::Linear(pc.PeekWord(base + 5), pc.PeekWord(base + 3));
  std::string text;
  for (uint32_t i = name; pc.Peek(i) != 0; ++i) text.push_back(static_cast<char>(pc.Peek(i)));
  EXPECT_EQ(text, "Tecmar Graphics Master 720x400 4 color (interlaced)");

  EXPECT_EQ(pc.Peek(base + 0x07 + 77), 0x0D);
  EXPECT_EQ(pc.Peek(base + 0x07 + 78), 0x0A);
  EXPECT_EQ(pc.Peek(base + 0x07 + 79), '$');

  // 0xCB is a plain far return, and 0xCA one that also drops the given number of bytes from the
  // stack. Each of the nine takes 3 bytes: n = 1 lies at 0x58 and drops 2, n = 9 lies at 0x70 and
  // drops 18.
  EXPECT_EQ(pc.Peek(base + 0x57), 0xCB);
  for (int n = 1; n <= 9; ++n) {
    EXPECT_EQ(pc.Peek(base + 0x55 + 3 * n), 0xCA);
    EXPECT_EQ(pc.PeekWord(base + 0x56 + 3 * n), 2 * n);
  }
}

TEST_F(DriverInitTest, EntryTableOffsetsLeadToTheirSlots) {
  const uint32_t rec = Linear(LoadRecord());
  const uint32_t table = sim::Machine::Linear(pc.PeekWord(rec + 4), pc.PeekWord(rec + 2));
  std::vector<uint16_t> seen;
  for (int slot = 0; slot < kEntryCount; ++slot) {
    const uint16_t offset = pc.PeekWord(table + 2 * slot);
    EXPECT_EQ(sim::HostedSlotAt(offset), slot);
    EXPECT_GE(offset, kCodeOffset);
    seen.push_back(offset);
  }
  // unique compares neighbours only, so equal offsets have to be sorted next to each other first.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
}

}  // namespace
}  // namespace gm720::testing
