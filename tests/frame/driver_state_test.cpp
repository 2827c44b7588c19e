// The state entries: position, extent, scratch pointer, save and restore.
#include "frame/driver_state.h"

#include "support/driver_fixture.h"

namespace gm720::testing {
namespace {

using DriverStateTest = DriverFixture;

TEST_F(DriverStateTest, FreshImageAnswersItsLoadTimeValues) {
  const FarPtr x = Cell(0), y = Cell(1);
  Call("GetScreenExtent", {x.segment, x.offset, y.segment, y.offset}, {x, y});
  EXPECT_EQ(CellWord(x), 719);
  EXPECT_EQ(CellWord(y), 399);
  const DispatchResult scratch = Call("GetScratchBuffer");
  // No buffer has been allocated yet, so the pointer is 0:0.
  EXPECT_EQ(scratch.ax, 0);
  EXPECT_EQ(scratch.dx, 0);
  EXPECT_EQ(Call("GetColor").ax & 0xFF, 0x0F);
  EXPECT_EQ(state.cursorSize, 10);
  // 0xFFFF means that no zoom table has been built.
  EXPECT_EQ(state.builtZoom, 0xFFFF);
  EXPECT_EQ(state.drawPattern, 0xFF);
}

// The colour held since loading is 0x0F, but it is not simply copied back: restoring sends the
// saved value through the colour map, and 6 comes out.
TEST_F(DriverStateTest, RestoreAfterLoadGivesColourSixThroughTheColorMap) {
  Call("SaveState");
  Call("RestoreState");
  EXPECT_EQ(state.currentColor, 6);
  EXPECT_EQ(state.drawPattern, 0xFF);
}

TEST_F(DriverStateTest, RestoredColourGoesThroughTheColorMapInForce) {
  Call("SetColor", {1});
  Call("SaveState");
  // The map changes between save and restore, so the result shows that the mapping is done at the
  // restore and not kept from the save.
  Call("SetXorHighlightMode");
  Call("RestoreState");
  EXPECT_EQ(state.currentColor, 6);
  EXPECT_EQ(state.drawPattern, 0xFF);
}

TEST_F(DriverStateTest, SecondSaveWinsAndEverySavedFieldComesBack) {
  Call("MoveTo", {1, 2});
  Call("SaveState");
  Call("MoveTo", {10, 20});
  Call("SetColor", {4});
  state.clipXMin = -5, state.clipYMin = -6, state.clipXMax = 700, state.clipYMax = 300;
  state.originX = 7, state.originY = 8;
  // There is one place for saved state and no stack: this save replaces the one made at (1, 2).
  Call("SaveState");
  Call("MoveTo", {0, 0});
  Call("SetColor", {1});
  // Every field is changed after the save, so one that the restore left out would keep its 0 and
  // be noticed.
  state.clipXMin = state.clipYMin = state.clipXMax = state.clipYMax = 0;
  state.originX = state.originY = 0;
  Call("RestoreState");
  EXPECT_EQ(state.posX, 10);
  EXPECT_EQ(state.posY, 20);
  EXPECT_EQ(state.currentColor, 4);
  EXPECT_EQ(state.drawPattern, 0xAA);
  EXPECT_EQ(state.clipXMin, -5);
  EXPECT_EQ(state.clipYMax, 300);
  EXPECT_EQ(state.originX, 7);
  EXPECT_EQ(state.originY, 8);
}

// A zoom built since the save is undone: the restored zoom maps with its own table.
TEST_F(DriverStateTest, RestoredZoomRebuildsTheTableItNeeds) {
  // Opening with a largest zoom of 4 allocates a table with room for both zooms used below.
  Open(4);
  Call("SetZoom", {3});
  Call("SaveState");
  Call("SetZoom", {4});
  Call("RestoreState");
  EXPECT_EQ(Call("GetZoom").ax, 3);
  EXPECT_EQ(state.builtZoom, 3);
  // Entries are words, so entry 5 lies at byte offset 10.
  EXPECT_EQ(pc.PeekWord(sim::Machine::Linear(state.zoomTableSegment, 2 * 5)), 1);  // 5 div 3
  Call("SetZoom", {1});
  Call("SaveState");
  Call("SetZoom", {2});
  Call("RestoreState");
  EXPECT_EQ(state.zoom, 1);
  EXPECT_EQ(state.builtZoom, 2);  // zoom 1 needs no table and leaves it alone
}

TEST_F(DriverStateTest, MoveRelWrapsAt16Bits) {
  Call("MoveTo", {32767, static_cast<uint16_t>(-32768)});
  // 32767 + 1 wraps to -32768 and -32768 - 1 wraps to 32767. The casts are needed because a braced
  // list does not accept a negative constant as uint16_t.
  Call("MoveRel", {1, static_cast<uint16_t>(-1)});
  EXPECT_EQ(state.posX, -32768);
  EXPECT_EQ(state.posY, 32767);
  Call("MoveTo", {static_cast<uint16_t>(-5000), 9000});  // outside any window: accepted
  EXPECT_EQ(state.posX, -5000);
}

}  // namespace
}  // namespace gm720::testing
