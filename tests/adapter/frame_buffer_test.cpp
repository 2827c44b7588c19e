// Pixel addresses and the row steps across both banks and both halves.
#include "adapter/frame_buffer.h"

#include "support/driver_fixture.h"

namespace gm720::testing {
namespace {

using FrameBufferTest = DriverFixture;

// Offset is (y / 4) * 180 + x / 4, plus 0x8000 on odd rows, and bit 1 of y picks the bank. For
// (719, 399) that is 99 * 180 + 179 = 0x464F, plus 0x8000 = 0xC64F, in bank 0x40.
TEST_F(FrameBufferTest, PixelAddressPicksOffsetAndBank) {
  const struct {
    uint16_t x, y, offset;
    uint8_t bank;
  } cases[] = {{0, 0, 0x0000, 0x00}, {719, 399, 0xC64F, 0x40}, {5, 6, 0x00B5, 0x40},
               {3, 1, 0x8000, 0x00}, {4, 3, 0x8001, 0x40},     {719, 396, 0x464F, 0x00}};
  pc.BeginDriverCall();
  for (const auto& c : cases) {
    EXPECT_EQ(PixelAddress(c.x, c.y), c.offset) << c.x << "," << c.y;
    EXPECT_EQ(state.currentBank, c.bank);
    EXPECT_EQ(pc.adapter.bankRegister, c.bank | 0x3F);
  }
  pc.EndDriverCall();
  // The second and third cases share bank 0x40, so a skipped repeat would leave the count one
  // short.
  EXPECT_EQ(pc.adapter.bankRegisterWrites, std::size(cases));  // every call writes it
}

TEST_F(FrameBufferTest, RowTableFollowsTheInterlace) {
  EXPECT_EQ(RowTable.start[0], 0x0000);
  EXPECT_EQ(RowTable.start[1], 0x8000);
  EXPECT_EQ(RowTable.start[2], 0x0000);
  EXPECT_EQ(RowTable.start[3], 0x8000);
  EXPECT_EQ(RowTable.start[4], 0x00B4);
  EXPECT_EQ(RowTable.start[5], 0x80B4);
  EXPECT_EQ(RowTable.start[399], 0xC59C);
  // Four pixels share a byte with the leftmost in the top two bits, so x = 5 uses mask 0x30.
  EXPECT_EQ((std::vector<uint8_t>{PixelMask, PixelMask + 4}), (std::vector<uint8_t>{0xC0, 0x30, 0x0C, 0x03}));
}

// Walking every row one at a time, both ways, lands on every row's own address and bank,
// and writes the bank register once per bank change.
TEST_F(FrameBufferTest, SingleStepsVisitEveryRowInBothDirections) {
  pc.BeginDriverCall();
  uint16_t offset = PixelAddress(8, 0);
  // Taken after PixelAddress, whose own register write must not count as a step.
  const uint64_t start = pc.adapter.bankRegisterWrites;
  for (int y = 1; y < 400; ++y) {
    StepRowDown(offset);
    ASSERT_EQ(offset, RowTable.start[y] + 2) << y;
    ASSERT_EQ(state.currentBank, (y & 2) ? 0x40 : 0x00) << y;
    ASSERT_EQ(pc.adapter.bankRegister, state.currentBank | 0x3F);
  }
  // The bank changes on entering each even row from 2 to 398, which makes 199 changes.
  EXPECT_EQ(pc.adapter.bankRegisterWrites - start, 199u);
  // The walk down ended on row 399, so the first step up lands on 398.
  for (int y = 398; y >= 0; --y) {
    StepRowUp(offset);
    ASSERT_EQ(offset, RowTable.start[y] + 2) << y;
    ASSERT_EQ(state.currentBank, (y & 2) ? 0x40 : 0x00) << y;
    ASSERT_EQ(pc.adapter.bankRegister, state.currentBank | 0x3F);
  }
  pc.EndDriverCall();
}

TEST_F(FrameBufferTest, TwoRowStepsKeepTheHalf) {
  pc.BeginDriverCall();
  // Row 0 starts a walk through the even rows and row 1 one through the odd rows. Each two-row
  // step flips the bank, but the offset moves by 180 just on every second step: rows 0 and 2 share
  // offset 0, row 4 is at 0xB4.
  for (int y0 : {0, 1}) {
    uint16_t offset = PixelAddress(100, static_cast<uint16_t>(y0));
    for (int y = y0 + 2; y < 400; y += 2) {
      StepTwoRowsDown(offset);
      ASSERT_EQ(offset, RowTable.start[y] + 25) << y;
      ASSERT_EQ(state.currentBank, (y & 2) ? 0x40 : 0x00);
    }
    // The walk down stopped on row 398 or 399, so the first step up reaches 396 or 397.
    for (int y = (y0 == 0 ? 396 : 397); y >= 0; y -= 2) {
      StepTwoRowsUp(offset);
      ASSERT_EQ(offset, RowTable.start[y] + 25) << y;
      ASSERT_EQ(pc.adapter.bankRegister, state.currentBank | 0x3F);
    }
  }
  pc.EndDriverCall();
}

}  // namespace
}  // namespace gm720::testing
