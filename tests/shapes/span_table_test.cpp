#include "shapes/span_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "state/driver_state.h"
#include "support/driver_fixture.h"

namespace gm720 {
namespace {

using Points = std::vector<std::pair<int, int>>;

// Keeps the points in the order they are walked; the 16-bit range test relies on this for its
// first and last point.
Points EdgePoints(int16_t xa, int16_t ya, int16_t xb, int16_t yb) {
  Points p;
  WalkEdgePoints(xa, ya, xb, yb, [&](int16_t x, int16_t y) { p.emplace_back(x, y); });
  return p;
}

TEST(SpanEdgeWalk, StepsAsTheScreenLinesDoInBothDirections) {
  struct Case {
    int16_t xa, ya, xb, yb;
    Points points;
  };
  // Ties matter here: halfway from (0, 1) to (2, 0) y is exactly 0.5, and the walk must choose (1,
  // 1) from either end.
  const Case cases[] = {
      {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
      {0, 1, 2, 0, {{0, 1}, {1, 1}, {2, 0}}},
      {0, 0, 1, 2, {{0, 0}, {0, 1}, {1, 2}}},
      {3, 10, 0, 13, {{3, 10}, {2, 11}, {1, 12}, {0, 13}}},
      {4, 4, 4, 4, {{4, 4}}},
      {7, 3, 7, 5, {{7, 3}, {7, 4}, {7, 5}}},
  };
  for (const Case& c : cases) {
    Points forward = EdgePoints(c.xa, c.ya, c.xb, c.yb);
    Points backward = EdgePoints(c.xb, c.yb, c.xa, c.ya);
    // Sorting removes the walking order but keeps duplicates, so a point visited twice still fails
    // the comparison.
    std::sort(forward.begin(), forward.end());
    std::sort(backward.begin(), backward.end());
    Points expected = c.points;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(forward, expected) << c.xa << "," << c.ya << " " << c.xb << "," << c.yb;
    EXPECT_EQ(backward, expected) << "reversed " << c.xa << "," << c.ya;
  }
}

TEST(SpanEdgeWalk, EndsAtTheFarEndsOfTheSixteenBitRange) {
  const Points p = EdgePoints(-32768, 0, 32767, 1);
  // One point per column makes 65536, a count that would wrap to 0 in 16 bits. The assertion also
  // stops the test before front and back could be used on an empty vector.
  ASSERT_EQ(p.size(), 65536u);
  EXPECT_EQ(p.front(), std::make_pair(-32768, 0));
  EXPECT_EQ(p.back(), std::make_pair(32767, 1));
}

TEST(SpanEdgeWalk, RowsHoldTheExtremePointsOfEachRow) {
  struct Edge {
    int16_t xa, ya, xb, yb;
  };
  const Edge edges[] = {{0, 0, 5, 2},   {5, 2, 0, 0},   {0, 1, 2, 0},          {0, 0, 80, 60}, {80, 0, 0, 60},
                        {0, 0, 1, 2},   {3, 10, 0, 13}, {4, 4, 4, 4},          {7, 3, 7, 5},   {0, 0, 9, 0},
                        {0, 0, 10, 10}, {10, 0, 0, 10}, {-32768, 0, 32767, 1}, {0, 0, 41, 40}};
  for (const Edge& e : edges) {
    // The expected rows are built from the point walk, so the two walks must agree. For (0, 0) to
    // (5, 2) they are 0..1, 2..3 and 4..5.
    std::map<int, std::pair<int, int>> expected;
    WalkEdgePoints(e.xa, e.ya, e.xb, e.yb, [&](int16_t x, int16_t y) {
      auto [it, fresh] = expected.try_emplace(y, x, x);
      it->second = {std::min<int>(it->second.first, x), std::max<int>(it->second.second, x)};
    });
    std::map<int, std::pair<int, int>> rows;
    WalkEdgeRows(e.xa, e.ya, e.xb, e.yb, [&](int16_t y, int16_t lo, int16_t hi) {
      // emplace refuses a key already present, so an edge that reports a row in two pieces fails
      // here.
      EXPECT_TRUE(rows.emplace(y, std::make_pair<int, int>(lo, hi)).second) << "row " << y << " twice";
    });
    EXPECT_EQ(rows, expected) << e.xa << "," << e.ya << " " << e.xb << "," << e.yb;
  }
}

// Rows outside rowLo..rowHi are computed past, not walked: the rows inside come out as the
// whole walk gives them, for flat, steep and 45-degree edges of any length.
TEST(SpanEdgeWalk, ABoundedWalkGivesTheWholeWalksRowsWithinItsBounds) {
  struct Edge {
    int16_t xa, ya, xb, yb;
  };
  const Edge edges[] = {{0, 0, 80, 60},         {80, 0, 0, 60},        {3, 10, 0, 13},      {0, 0, 10, 10},
                        {10, 0, 0, 10},         {-20000, -300, 21000, 500}, {500, 21845, -700, -21845},
                        {-16000, 16000, 16000, -16000}, {0, -30000, 1, 30000}, {-32768, 0, 32767, 1},
                        {-32768, -32768, 32767, 32767}, {-32768, 100, 32767, -40}, {-16000, -300, 16000, 500},
                        {500, 16000, -700, -16000},     {-16383, 77, 16384, 9000}};
  const std::pair<int, int> bounds[] = {{0, 399}, {-3, 5}, {45, 46}, {-500, -480}, {200, 100}, {-70000, 70000}};
  for (const Edge& e : edges) {
    std::map<int, std::pair<int, int>> whole;
    WalkEdgeRows(e.xa, e.ya, e.xb, e.yb,
                 [&](int16_t y, int16_t lo, int16_t hi) { whole.emplace(y, std::make_pair<int, int>(lo, hi)); });
    for (auto [rowLo, rowHi] : bounds) {
      std::map<int, std::pair<int, int>> expected, rows;
      for (const auto& [y, ends] : whole)
        if (y >= rowLo && y <= rowHi) expected.emplace(y, ends);
      WalkEdgeRows(
          e.xa, e.ya, e.xb, e.yb,
          [&](int16_t y, int16_t lo, int16_t hi) {
            EXPECT_TRUE(rows.emplace(y, std::make_pair<int, int>(lo, hi)).second) << "row " << y << " twice";
          },
          rowLo, rowHi);
      EXPECT_EQ(rows, expected) << e.xa << "," << e.ya << " " << e.xb << "," << e.yb << " rows " << rowLo << ".."
                                << rowHi;
    }
  }
}

class SpanTableTest : public testing::DriverFixture {
 protected:
  void SetUp() override {
    DriverFixture::SetUp();
    ASSERT_EQ(Open(), 0);
  }
  void Clip(int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax) {
    Call("SetClipWindow", {u(xmin), u(ymin), u(xmax), u(ymax)});
  }
  static uint16_t u(int16_t v) { return static_cast<uint16_t>(v); }
};

TEST_F(SpanTableTest, HoldsTheOutlineOfATrackRowByRow) {
  Clip(0, 0, 719, 399);
  pc.BeginDriverCall();
  EXPECT_EQ(BeginSpanTable(), 400);
  // The corners of the 10 x 4 track of width 3: A1 (10, 9), B1 (10, 11), A2 (20, 13), B2 (20, 15).
  WalkEdge(10, 9, 20, 13);
  WalkEdge(10, 9, 10, 11);
  WalkEdge(10, 11, 20, 15);
  WalkEdge(20, 13, 20, 15);
  pc.EndDriverCall();
  // Each row joins the extremes of all four edges. Row 11 gets its 10 from the edge A1-B1 and its
  // 16 from A1-A2, which covers x 14..16 there.
  const int expected[][3] = {{9, 10, 11},  {10, 10, 13}, {11, 10, 16}, {12, 12, 18},
                             {13, 14, 20}, {14, 17, 20}, {15, 19, 20}};
  for (const auto& row : expected) {
    const Span s = ReadSpan(static_cast<int16_t>(row[0]));
    EXPECT_EQ(s.minX, row[1]) << "row " << row[0];
    EXPECT_EQ(s.maxX, row[2]) << "row " << row[0];
  }
  // Rows no edge reached keep the empty value, both ends outside the window.
  for (int16_t row : {0, 8, 16, 399}) {
    // Empty is xmax + 2 = 721 and xmin - 2 = -2, so the first point recorded replaces both ends.
    EXPECT_EQ(ReadSpan(row).minX, 721);
    EXPECT_EQ(ReadSpan(row).maxX, -2);
  }
  // The table is host-visible: entry 9 at byte 36 of the ScratchBuffer.
  const uint32_t entry9 = Linear(FarPtr{36, info.scratchBuffer.segment});
  // An entry is two words, minX and then maxX.
  EXPECT_EQ(pc.PeekWord(entry9), 10);
  EXPECT_EQ(pc.PeekWord(entry9 + 2), 11);
}

TEST_F(SpanTableTest, RowsRunFromTheWindowTopForAtMostTheScreenHeight) {
  struct Case {
    int16_t ymin, ymax, originY;
    int16_t limit, count;
  };
  // The limit is the smaller of ymax and ymin + 399 - originY, and the count is limit - ymin + 1.
  // With ymin 0 and origin 100 that gives 299 and 300 rows.
  const Case cases[] = {
      {1000, 2000, 0, 1399, 400},
      {1000, 1200, 0, 1200, 201},
      {0, 399, 100, 299, 300},
      {-50, -50, 399, -50, 1},
  };
  for (const Case& c : cases) {
    Clip(0, c.ymin, 719, c.ymax);
    Call("SetViewportOrigin", {0, u(c.originY)});
    pc.BeginDriverCall();
    EXPECT_EQ(SpanRowLimit(), c.limit) << c.ymin << " " << c.ymax;
    EXPECT_EQ(BeginSpanTable(), c.count) << c.ymin << " " << c.ymax;
    // Entries count from the window's top, so row ymin is entry 0 whatever its world coordinate.
    RecordSpanPoint(5, c.ymin);
    RecordSpanPoint(6, c.ymin);
    RecordSpanPoint(99, static_cast<int16_t>(c.limit + 1));  // past the limit: ignored
    RecordSpanPoint(99, static_cast<int16_t>(c.ymin - 1));
    pc.EndDriverCall();
    EXPECT_EQ(ReadSpan(0).minX, 5);
    EXPECT_EQ(ReadSpan(0).maxX, 6);
    // With a single row the last entry is entry 0, which already holds points. Otherwise it must
    // still be empty, which shows that the point past the limit did not land in it.
    if (c.count > 1) {
      EXPECT_GT(ReadSpan(static_cast<int16_t>(c.count - 1)).minX, 719);
    }
  }
}

TEST_F(SpanTableTest, BrokenSettingsStayInsideTheScratchBuffer) {
  // An origin far above the screen asks for more rows than the block holds.
  Clip(0, 0, 719, 30000);
  // The screen would allow rows up to 0 + 399 + 8000 = 8399, so the table's own size has to cap
  // the count.
  Call("SetViewportOrigin", {0, u(-8000)});
  pc.BeginDriverCall();
  EXPECT_EQ(BeginSpanTable(), kSpanTableEntries);
  RecordSpanPoint(1, kSpanTableEntries - 1);
  RecordSpanPoint(1, kSpanTableEntries);
  pc.EndDriverCall();
  EXPECT_EQ(ReadSpan(kSpanTableEntries - 1).minX, 1);
  EXPECT_GT(ReadSpan(kSpanTableEntries).minX, ReadSpan(kSpanTableEntries).maxX);

  // An origin below the screen, or a window upside down: no rows.
  for (auto [ymax, originY] : {std::pair<int16_t, int16_t>{399, 400}, {-1, 0}}) {
    Clip(0, 0, 719, ymax);
    Call("SetViewportOrigin", {0, u(originY)});
    pc.BeginDriverCall();
    // Origin 400 gives a limit of 0 + 399 - 400 = -1, and so does the window ending at -1; either
    // way no row is left.
    EXPECT_LE(BeginSpanTable(), 0);
    RecordSpanPoint(1, 0);
    pc.EndDriverCall();
  }

  // A window at the right end of the range still marks its empty rows empty.
  Clip(32700, 0, 32767, 10);
  Call("SetViewportOrigin", {0, 0});
  pc.BeginDriverCall();
  BeginSpanTable();
  pc.EndDriverCall();
  EXPECT_GT(ReadSpan(3).minX, ReadSpan(3).maxX);
  // xmax + 2 would be 32769 and wrap to a negative number, making the row look filled. Held at
  // 32767, minX stays above the maxX of an empty row.
  EXPECT_EQ(ReadSpan(3).minX, 32767);
}

TEST_F(SpanTableTest, EveryEntryStartsEmptyAndOnlyTheRowsAShapeCanReachAreRead) {
  Clip(0, 0, 719, 399);
  const uint32_t scratch = Linear(info.scratchBuffer);
  for (uint32_t k = 0; k < 401 * 4; ++k) pc.Poke(scratch + k, 0x5A);  // a saved screen area, say
  pc.BeginDriverCall();
  EXPECT_EQ(BeginSpanTable(100, 169), 400);  // the rows of a track from row 100 to 169
  EXPECT_EQ(LiveSpanEntries().first, 100);
  EXPECT_EQ(LiveSpanEntries().end, 170);
  RecordSpanPoint(7, 99);  // outside the rows the shape reaches: ignored
  RecordSpanPoint(8, 120);
  pc.EndDriverCall();
  for (uint32_t row : {0u, 99u, 100u, 170u, 399u}) {
    EXPECT_EQ(pc.PeekWord(scratch + row * 4), 721) << row;         // xmax + 2
    EXPECT_EQ(pc.PeekWord(scratch + row * 4 + 2), 0xFFFE) << row;  // xmin - 2
  }
  EXPECT_EQ(pc.PeekWord(scratch + 400 * 4), 0x5A5A);  // past the table's 400 entries
  EXPECT_EQ(ReadSpan(120).minX, 8);
  EXPECT_GT(ReadSpan(99).minX, ReadSpan(99).maxX);

  // A general track of rows 96 to 164 and a band of rows 74 to 126 set up the whole table.
  const auto setsUpEveryEntry = [&](const char* entry, std::initializer_list<uint16_t> words) {
    for (uint32_t k = 0; k < 401 * 4; ++k) pc.Poke(scratch + k, 0x5A);
    Call(entry, words);
    for (uint32_t row : {0u, 60u, 200u, 399u}) {
      EXPECT_EQ(pc.PeekWord(scratch + row * 4), 721) << entry << " row " << row;
      EXPECT_EQ(pc.PeekWord(scratch + row * 4 + 2), 0xFFFE) << entry << " row " << row;
    }
    EXPECT_NE(pc.PeekWord(scratch + 110 * 4), 721) << entry;  // a row the shape reached
    EXPECT_EQ(pc.PeekWord(scratch + 400 * 4), 0x5A5A) << entry;
  };
  setsUpEveryEntry("DrawTrack", {100, 100, 180, 160, 9, 1});
  setsUpEveryEntry("FillArcBand", {100, 100, 110, 83, 110, 117, 20, 11});
}

// A save, a span fill over other rows, a restore: the restored area shows the table the fill
// set up in the buffer (every entry of the window's 400 rows), and the saved bytes past it.
TEST_F(SpanTableTest, ARestoreAfterASpanFillShowsWhatTheFillLeft) {
  const auto restoredAfter = [&](const char* entry, std::initializer_list<uint16_t> words, int top,
                                 int bottom) {
    Clip(0, 0, 719, 399);
    Call("SetColor", {4});
    Call("FillRect", {0, 0, 719, 8});
    Call("SaveScreenRect", {0, 0, 719, 8});  // 1,620 bytes: the table's 1,600 and 20 more
    Call(entry, words);
    Call("EraseRect", {0, 0, 719, 8});
    Call("RestoreScreenRect");
    for (int i = 0; i < 405; ++i) {
      const int y = i / 45;  // entry i's four bytes on screen
      const uint8_t* at = pc.adapter.Bank((y & 2) ? 1 : 0) + RowTable.start[y] + 4 * (i % 45);
      const int16_t minX = static_cast<int16_t>(at[0] | at[1] << 8),
                    maxX = static_cast<int16_t>(at[2] | at[3] << 8);
      if (i >= 400) {
        EXPECT_EQ(static_cast<uint16_t>(minX), 0xAAAA) << entry << " saved bytes past the table, entry " << i;
        EXPECT_EQ(static_cast<uint16_t>(maxX), 0xAAAA) << entry << " saved bytes past the table, entry " << i;
      } else if (i < top || i > bottom) {
        EXPECT_EQ(minX, 721) << entry << " entry " << i;
        EXPECT_EQ(maxX, -2) << entry << " entry " << i;
      } else {
        EXPECT_LE(minX, maxX) << entry << " entry " << i;
      }
    }
  };
  restoredAfter("DrawTrack", {300, 300, 340, 320, 9, 1}, 296, 324);
  restoredAfter("FillArcBand", {100, 100, 110, 83, 110, 117, 20, 11}, 74, 126);
}

TEST_F(SpanTableTest, WithoutAScratchBufferNothingIsWritten) {
  Call("CloseGraphics");
  // This window would give 400 rows, so the count of 0 can only come from the missing buffer.
  Clip(0, 0, 719, 399);
  pc.BeginDriverCall();
  EXPECT_EQ(BeginSpanTable(), 0);
  WalkEdge(0, 0, 50, 50);
  pc.EndDriverCall();
  EXPECT_GT(ReadSpan(0).minX, ReadSpan(0).maxX);
}

TEST_F(SpanTableTest, ATableLeftBehindByFreeBuffersIsNotWritten) {
  Clip(0, 0, 719, 399);
  pc.BeginDriverCall();
  BeginSpanTable();
  pc.EndDriverCall();
  Call("FreeBuffers");
  pc.BeginDriverCall();
  RecordSpanPoint(3, 3);  // the block is free now; the fixture reports a write to it
  pc.EndDriverCall();
}

TEST_F(SpanTableTest, FillDrawsEachRowCutToTheWindow) {
  Clip(0, 0, 30, 399);
  pc.BeginDriverCall();
  BeginSpanTable();
  // Two points outside opposite sides make one run, -5..40, which is drawn as 0..30.
  RecordSpanPoint(-5, 2);
  RecordSpanPoint(40, 2);
  RecordSpanPoint(7, 3);
  RecordSpanPoint(35, 4);  // wholly right of the window
  FillSpanRows();
  pc.EndDriverCall();
  for (int x = 0; x <= 35; ++x) {
    EXPECT_EQ(Pixel(x, 2) != 0, x <= 30) << x;
    EXPECT_EQ(Pixel(x, 3) != 0, x == 7) << x;
    EXPECT_EQ(Pixel(x, 4), 0) << x;
  }

  // A window wider than the screen: the runs are cut at its edges too, not dropped.
  Clip(-100, 0, 900, 399);
  // Screen x is x + 100 - 20 = x + 80, so the screen's columns 0..719 are world -80..639, well
  // inside the window.
  Call("SetViewportOrigin", {u(-20), 0});
  pc.BeginDriverCall();
  BeginSpanTable();
  RecordSpanPoint(-90, 10);  // screen -10..900
  RecordSpanPoint(880, 10);
  RecordSpanPoint(805, 11);  // screen 885: beside the screen
  RecordSpanPoint(890, 11);
  FillSpanRows();
  pc.EndDriverCall();
  for (int x = 0; x <= 719; ++x) {
    EXPECT_NE(Pixel(x, 10), 0) << x;
    EXPECT_EQ(Pixel(x, 11), 0) << x;
  }
}

}  // namespace
}  // namespace gm720
