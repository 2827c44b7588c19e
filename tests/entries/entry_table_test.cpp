// Calling entries through the table, as a host does.
#include <cstring>

#include "adapter/color.h"
#include "support/driver_fixture.h"

namespace gm720::testing {
namespace {

using EntryTableTest = DriverFixture;

TEST_F(EntryTableTest, EveryNameFindsItsOwnSlot) {
  // The loop binds by reference because the slot is worked out from the element's address. Two
  // entries with one name would fail here too, as the lookup returns a single slot.
  for (const EntryDescription& e : EntryTable) EXPECT_EQ(FindEntry(e.name), &e - EntryTable) << e.name;
  EXPECT_EQ(FindEntry("drawline"), -1);
  EXPECT_EQ(FindEntry("DriverInit"), -1);
  // Among these are a name cut short and one with letters added, so matching a prefix is not
  // enough.
  for (const char* near : {"", "Draw", "DrawLineRelX", "AAA", "zzz"}) EXPECT_EQ(FindEntry(near), -1) << near;
  EXPECT_EQ(std::string(EntryTable[28].name), "DrawLine");
  EXPECT_EQ(EntryTable[32].argBytes, 18);
}

TEST_F(EntryTableTest, ByteArgumentReadsOnlyTheLowByte) {
  // The low byte of 0x0103 is 3, and colour 3 is stored as 2; with the high byte kept the argument
  // would be 259.
  Call("SetColor", {0x0103});
  EXPECT_EQ(state.currentColor, 2);
  EXPECT_EQ(state.drawPattern, 0x55);
  EXPECT_EQ(Call("GetColor").ax, 2);
}

TEST_F(EntryTableTest, NullEntryTakesThreeWordsAndChangesNothing) {
  const DriverState before = state;
  Call("NullEntry", {1, 2, 3});
  EXPECT_EQ(std::memcmp(&before, &state, sizeof state), 0);
  EXPECT_TRUE(pc.adapter.portLog.empty());
}

TEST_F(EntryTableTest, FarPointerArgumentsTakeSegmentThenOffset) {
  const FarPtr x = Cell(0), y = Cell(1);
  Call("GetScreenExtent", {x.segment, x.offset, y.segment, y.offset}, {x, y});
  EXPECT_EQ(CellWord(x), 719);
  EXPECT_EQ(CellWord(y), 399);
  EXPECT_EQ(CellByte(FarAdd(x, 2)), 0xCC);  // one word and no more
}

TEST_F(EntryTableTest, DispatcherRefusesWrongCountsAndUnknownSlots) {
  const uint16_t one = 1;
  EXPECT_EQ(Dispatch(FindEntry("SetColor"), nullptr, 0).status, DispatchStatus::WrongWordCount);
  EXPECT_EQ(Dispatch(52, &one, 1).status, DispatchStatus::NoSuchSlot);
  // FindEntry answers -1 for an unknown name, so its result can be passed straight on and is
  // refused here.
  EXPECT_EQ(Dispatch(-1, &one, 1).status, DispatchStatus::NoSuchSlot);
}

TEST_F(EntryTableTest, FarPointerResultComesInDxAx) {
  // Until the buffers are allocated the segment reported is 0, so the opening has to come first.
  EXPECT_EQ(Open(1), 0);
  const DispatchResult r = Call("GetScratchBuffer");
  EXPECT_EQ(r.ax, 0);
  EXPECT_EQ(r.dx, CellWord(scratchOut));
  EXPECT_NE(r.dx, 0);
}

}  // namespace
}  // namespace gm720::testing
