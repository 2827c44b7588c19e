#include "raster/screen_save.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "raster/raster_fixture.h"
#include "raster/screen_rect.h"

namespace gm720::testing {
namespace {

class ScreenSaveTest : public RasterFixture {
 protected:
  uint32_t Scratch() const { return Linear(info.scratchBuffer); }
  uint8_t ScratchByte(uint32_t i) const { return pc.Peek(Scratch() + i); }

  void Save(int x1, int y1, int x2, int y2) {
    Call("SaveScreenRect", {static_cast<uint16_t>(x1), static_cast<uint16_t>(y1), static_cast<uint16_t>(x2),
                            static_cast<uint16_t>(y2)});
  }
  void Restore() { Call("RestoreScreenRect"); }
  FarPtr Capture(int y, int count) {
    const FarPtr desc = Cell(2);
    Call("ReadScreenRows",
         {static_cast<uint16_t>(y), static_cast<uint16_t>(count), desc.segment, desc.offset}, {desc});
    return desc;
  }

  // The capture byte of pixels 8k..8k+7 of row y, from the picture.
  uint8_t CaptureByte(int y, int k) const {
    uint8_t b = 0;
    for (int i = 0; i < 8; ++i)
      if (Pixel(8 * k + i, y) != 0) b |= static_cast<uint8_t>(0x80 >> i);
    return b;
  }
};

TEST_F(ScreenSaveTest, SavesWholeBytesFromTheByteOfX1ToTheByteOfX2) {
  struct Case {
    int x1, y1, x2, y2;
    uint16_t bytesPerRow, rows;
  };
  const Case cases[] = {{5, 10, 6, 10, 1, 1}, {3, 0, 4, 1, 2, 2}, {7, 3, 712, 6, 178, 4}};
  Scribble();
  for (const Case& c : cases) {
    Save(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(state.screenRectSaved, 0xFF);
    const SavedRect& s = state.savedRect;
    EXPECT_EQ(s.position, (FarPtr{static_cast<uint16_t>(RowTable.start[c.y1] + (c.x1 >> 2)), 0xA000}));
    EXPECT_EQ(s.bank, (c.y1 & 2) ? 0x40 : 0x00);
    EXPECT_EQ(s.bytesPerRow, c.bytesPerRow);
    EXPECT_EQ(s.rows, c.rows);
    for (int r = 0; r < c.rows; ++r)
      for (int b = 0; b < c.bytesPerRow; ++b)
        ASSERT_EQ(ScratchByte(r * c.bytesPerRow + b), FrameByte(4 * ((c.x1 >> 2) + b), c.y1 + r))
            << c.x1 << "," << c.y1 << " row " << r << " byte " << b;
  }
}

TEST_F(ScreenSaveTest, AFullWidthSaveOf91RowsComesBackOnce) {
  Scribble();
  const std::vector<uint8_t> before = Banks();
  Save(0, 0, 719, 90);
  EXPECT_EQ(state.savedRect.bytesPerRow * state.savedRect.rows, 16380);
  Run([] { InvertScreenRect(0, 0, 719, 399); });
  Restore();
  EXPECT_EQ(state.screenRectSaved, 0);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 720; x += 4) {
      const uint8_t was = before[((y & 2) ? 0x10000 : 0) + RowTable.start[y] + (x >> 2)];
      ASSERT_EQ(FrameByte(x, y), y <= 90 ? was : uint8_t(~was)) << x << "," << y;
    }
  // A second restore has nothing pending.
  Run([] { InvertScreenRect(0, 0, 719, 399); });
  const std::vector<uint8_t> inverted = Banks();
  Restore();
  EXPECT_EQ(Banks(), inverted);
}

// Saves starting on each kind of row (both banks, both halves) come back byte for byte in
// their own place, and nowhere else.
TEST_F(ScreenSaveTest, ARestorePutsEachSavedByteBackWhereItCameFrom) {
  const int rects[][4] = {{7, 3, 712, 6}, {5, 2, 6, 2}, {3, 1, 4, 4}, {1, 397, 10, 399}};
  for (const auto& r : rects) {
    Scribble();
    const std::vector<uint8_t> before = Banks();
    Save(r[0], r[1], r[2], r[3]);
    Run([] { InvertScreenRect(0, 0, 719, 399); });
    Restore();
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 720; x += 4) {
        const uint8_t was = before[((y & 2) ? 0x10000 : 0) + RowTable.start[y] + (x >> 2)];
        const bool saved = y >= r[1] && y <= r[3] && x >= (r[0] & ~3) && x <= r[2];
        ASSERT_EQ(FrameByte(x, y), saved ? was : uint8_t(~was))
            << r[0] << "," << r[1] << " at " << x << "," << y;
      }
  }
}

// The buffer is shared: a restore writes back whatever it holds by then.
TEST_F(ScreenSaveTest, ARestoreWritesBackWhatTheBufferHoldsNow) {
  Save(8, 8, 15, 9);  // 2 bytes of rows 8 and 9
  const uint8_t planted[] = {0x12, 0x34, 0x56, 0x78};
  for (uint32_t i = 0; i < 4; ++i) pc.Poke(Scratch() + i, planted[i]);
  Restore();
  EXPECT_EQ(FrameByte(8, 8), 0x12);
  EXPECT_EQ(FrameByte(12, 8), 0x34);
  EXPECT_EQ(FrameByte(8, 9), 0x56);
  EXPECT_EQ(FrameByte(12, 9), 0x78);

  ClearScreen();
  SetPixel(0, 0, 2);
  SetPixel(9, 0, 3);
  Save(0, 100, 15, 100);
  Capture(0, 1);  // row 0 as bits: 0x80, 0x40, then zeros
  Restore();
  EXPECT_EQ(FrameByte(0, 100), 0x80);
  EXPECT_EQ(FrameByte(4, 100), 0x40);
  EXPECT_EQ(FrameByte(8, 100), 0x00);
}

TEST_F(ScreenSaveTest, CaptureSetsABitForEveryNonZeroPixel) {
  const int values[] = {0, 1, 2, 3, 0, 0, 0, 0};
  for (int x = 0; x < 8; ++x) SetPixel(x, 0, values[x]);
  const FarPtr desc = Capture(0, 1);
  EXPECT_EQ(ScratchByte(0), 0x70);
  EXPECT_EQ(CellWord(desc), info.scratchBuffer.offset);
  EXPECT_EQ(CellWord(FarAdd(desc, 2)), info.scratchBuffer.segment);
  EXPECT_EQ(CellWord(FarAdd(desc, 4)), 90);
  EXPECT_EQ(CellByte(FarAdd(desc, 6)), 0xCC);  // six bytes, no more

  // Every value in every position of a byte, over rows of both banks and halves.
  Scribble();
  Capture(37, 182);
  for (int r = 0; r < 182; ++r)
    for (int k = 0; k < 90; ++k) ASSERT_EQ(ScratchByte(90 * r + k), CaptureByte(37 + r, k)) << r << " " << k;
}

TEST_F(ScreenSaveTest, RowsBelowTheScreenAreCapturedAsZero) {
  Run([] { FillScreenRect(0, 0, 719, 399); });
  for (uint32_t i = 0; i < 900; ++i) pc.Poke(Scratch() + i, 0x5A);
  pc.Poke(Scratch() + 900, 0x77);
  const FarPtr desc = Capture(395, 10);
  for (uint32_t i = 0; i < 450; ++i) ASSERT_EQ(ScratchByte(i), 0xFF) << i;
  for (uint32_t i = 450; i < 900; ++i) ASSERT_EQ(ScratchByte(i), 0x00) << i;
  EXPECT_EQ(ScratchByte(900), 0x77);
  EXPECT_EQ(CellWord(FarAdd(desc, 4)), 90);
}

// The ScratchBuffer holds exactly 16,384 bytes: a save of 128 bytes by 128 rows fills it.
TEST_F(ScreenSaveTest, ASaveThatFillsTheBufferExactlyComesBack) {
  Scribble();
  Save(0, 0, 511, 127);
  EXPECT_NE(state.screenRectSaved, 0);
  std::vector<int> saved;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 512; ++x) saved.push_back(Pixel(x, y));
  Call("SetClipWindow", {0, 0, 719, 399});
  Call("EraseRect", {0, 0, 719, 399});
  Restore();
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 720; ++x)
      ASSERT_EQ(Pixel(x, y), x < 512 && y < 128 ? saved[static_cast<size_t>(y * 512 + x)] : 0)
          << x << "," << y;
}

// Refused: a save larger than the buffer or off the screen, a capture count outside
// 1..182 or a row off the screen, and everything without a ScratchBuffer.
TEST_F(ScreenSaveTest, RequestsBeyondTheLimitsAreRefused) {
  Scribble();
  const std::vector<uint8_t> before = Banks();
  Save(0, 0, 3, 0);
  Save(0, 0, 719, 91);  // 92 full rows: 16,560 bytes
  EXPECT_EQ(state.screenRectSaved, 0);
  const int bad[][4] = {{-1, 0, 3, 0}, {0, 0, 720, 0}, {0, 0, 3, 400}, {8, 0, 3, 0}, {0, 9, 3, 2}};
  for (const auto& b : bad) {
    Save(b[0], b[1], b[2], b[3]);
    EXPECT_EQ(state.screenRectSaved, 0);
  }
  Restore();
  EXPECT_EQ(Banks(), before);

  const int captures[][2] = {{0, 0}, {0, 183}, {0, -1}, {-1, 1}, {400, 1}, {0, 32767}};
  for (const auto& c : captures) {
    for (uint32_t i = 0; i < 16; ++i) pc.Poke(Scratch() + i, 0xEE);
    const FarPtr desc = Capture(c[0], c[1]);
    EXPECT_EQ(CellWord(desc), 0xCCCC) << c[0] << " " << c[1];
    EXPECT_EQ(ScratchByte(0), 0xEE);
  }

  // With the buffer freed: a pending save is dropped, nothing is read or written.
  Save(0, 0, 719, 90);
  Call("CloseGraphics");
  Restore();
  EXPECT_EQ(state.screenRectSaved, 0);
  Save(0, 0, 3, 0);
  EXPECT_EQ(state.screenRectSaved, 0);
  const FarPtr desc = Capture(0, 1);
  EXPECT_EQ(CellWord(desc), 0xCCCC);
  EXPECT_EQ(Banks(), before);
}

// A save survives closing and reopening: the restore puts back what the new buffer holds.
TEST_F(ScreenSaveTest, ARestoreAfterReopeningReadsOnlyTheLiveBuffer) {
  Save(0, 0, 719, 90);
  Call("CloseGraphics");
  ASSERT_EQ(Open(), 0);
  Restore();
  EXPECT_EQ(state.screenRectSaved, 0);
}

}  // namespace
}  // namespace gm720::testing
