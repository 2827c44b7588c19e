// GM720.DRV as a host finds it on disk: the MZ header, the fixed first bytes of the load
// image, the EntryTable, and the resident size worked out from the image's own layout.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "entries/entry_table.h"
#include "frame/image_layout.h"
#include "emulated/emulated_pc.h"
#include "emulated/mz_file.h"
#include "state/driver_state.h"

namespace gm720 {
namespace {

class ImageFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    std::optional<emulated::MzFile> mz = emulated::ReadMz(GM720_IMAGE_FILE, error);
    ASSERT_TRUE(mz.has_value()) << error;
    mz_ = new emulated::MzFile(std::move(*mz));
  }
  static void TearDownTestSuite() { delete mz_; }

  static uint16_t Word(size_t at) {
    return static_cast<uint16_t>(mz_->loadImage[at] | (mz_->loadImage[at + 1] << 8));
  }

  static emulated::MzFile* mz_;
};

emulated::MzFile* ImageFile::mz_ = nullptr;

TEST_F(ImageFile, HeaderAsksForOneSegmentWithOneFixUpAndEntryAtOffsetZero) {
  const emulated::MzFile& mz = *mz_;
  EXPECT_EQ(mz.headerParagraphs, 2);
  EXPECT_EQ(mz.entryCs, 0);
  EXPECT_EQ(mz.entryIp, 0);
  EXPECT_LE(mz.loadImage.size(), 0x10000u);
  EXPECT_EQ(mz.loadImage.size() % 16, 0u);
  ASSERT_EQ(mz.fixups.size(), 1u);
  EXPECT_EQ(mz.fixups[0], kNamePointerOffset + 2u);  // the name pointer's segment word
  EXPECT_EQ(Word(kNamePointerOffset + 2), 0);        // relative to the load segment
  // The stack the header names follows the load image, which need not carry its zeros, in
  // the block the header's extra paragraphs ask a host for.
  const uint32_t stackTop = uint32_t{mz.stackSegment} * 16 + mz.stackPointer;
  EXPECT_GT(stackTop, mz.loadImage.size());
  EXPECT_LE(stackTop, uint32_t{mz.BlockParagraphs()} * 16);
}

TEST_F(ImageFile, FirstBytesSitAtTheirFixedOffsets) {
  const std::vector<uint8_t>& img = mz_->loadImage;
  EXPECT_EQ(img[0], 0xE9);
  EXPECT_EQ(static_cast<uint16_t>(3 + Word(1)), kCodeOffset);  // the jump lands where the code begins
  EXPECT_EQ(std::memcmp(&img[kNoticeOffset], SignOnNotice, 80), 0);
  EXPECT_EQ(std::memcmp(&img[kStubsOffset], FarReturnStubs.bytes, 28), 0);
  const uint16_t name = Word(kNamePointerOffset);
  ASSERT_LT(name + sizeof DriverName, img.size());
  EXPECT_EQ(std::memcmp(&img[name], DriverName, sizeof DriverName), 0);
  // The DriverInfo with its load-time values lies just before the name.
  const DriverInfo loaded{};
  EXPECT_EQ(std::memcmp(&img[name - sizeof(DriverInfo)], &loaded, sizeof loaded), 0);
}

// Every slot has a way in of its own, inside the code, and none is a far-return stub.
TEST_F(ImageFile, EntryTableHoldsOneThunkPerSlotInsideTheCode) {
  std::set<uint16_t> seen;
  for (int slot = 0; slot < kEntryCount; ++slot) {
    const uint16_t at = Word(kEntryTableOffset + 2 * slot);
    EXPECT_GT(at, kCodeOffset) << slot;
    EXPECT_LT(at, uint32_t{mz_->stackSegment} * 16) << slot;
    EXPECT_TRUE(seen.insert(at).second) << slot;
  }
}

// The thunks reach the entries through EntryInvokers alone: the names and argument
// descriptions are the hosted build's and stay out of the image.
TEST_F(ImageFile, CarriesNoEntryDescriptions) {
  const std::vector<uint8_t>& img = mz_->loadImage;
  const std::string bytes(img.begin(), img.end());
  for (const EntryDescription& e : EntryTable) EXPECT_EQ(bytes.find(e.name), std::string::npos) << e.name;
  EXPECT_EQ(bytes.find("scratchSegOut"), std::string::npos);
}

// R: the paragraph where the data begins, its paragraphs with the private stack after them
// (the header's SS:SP is that paragraph and the stack's top), and two to spare; the header's
// extra paragraphs make the block a host allocates that large.
TEST_F(ImageFile, DriverInitReturnsTheResidentSizeOfThisLayout) {
  const emulated::MzFile& mz = *mz_;
  const uint16_t dataParagraph = mz.stackSegment;
  const uint16_t expected = static_cast<uint16_t>(dataParagraph + mz.stackPointer / 16 + 2);
  EXPECT_EQ(mz.BlockParagraphs(), expected);

  emulated::EmulatedPc pc(mz);
  sim::Machine& m = pc.Machine();
  const uint16_t host = m.HostAllocate(0x10, sim::kOwnerHost).ax;
  pc.LoadImage(m.HostAllocate(mz.BlockParagraphs(), sim::kOwnerImage).ax);
  m.PokeWord(sim::Machine::Linear(host, 6), 0xA55A);
  const emulated::CallReport r =
      pc.DriverInit(FarPtr{0, host}, {sim::HostCell{sim::Machine::Linear(host, 0), 10}});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.ax, expected);
  EXPECT_TRUE(m.violations.empty());
}

}  // namespace
}  // namespace gm720
