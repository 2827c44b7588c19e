// SaveState and RestoreState: the saved drawing state and how it comes back.
#include "world/saved_state.h"

#include "support/driver_fixture.h"

namespace gm720::testing {
namespace {

using SavedStateTest = DriverFixture;

TEST_F(SavedStateTest, RestoreAfterLoadGivesColourSixThroughTheColorMap) {
  Call("SaveState");
  Call("RestoreState");
  EXPECT_EQ(state.currentColor, 6);
  EXPECT_EQ(state.drawPattern, 0xFF);
}

TEST_F(SavedStateTest, RestoredColourGoesThroughTheColorMapInForce) {
  // Colour 1 is saved before the highlight mode is set, and the restore brings it back as 6, so
  // the colour is mapped again under the mode in force at that moment.
  Call("SetColor", {1});
  Call("SaveState");
  Call("SetXorHighlightMode");
  Call("RestoreState");
  EXPECT_EQ(state.currentColor, 6);
  EXPECT_EQ(state.drawPattern, 0xFF);
}

TEST_F(SavedStateTest, SecondSaveWinsAndEverySavedFieldComesBack) {
  Call("MoveTo", {1, 2});
  Call("SaveState");
  Call("MoveTo", {10, 20});
  Call("SetColor", {4});
  state.clipXMin = -5, state.clipYMin = -6, state.clipXMax = 700, state.clipYMax = 300;
  state.originX = 7, state.originY = 8;
  // There is one save slot: this call replaces the save made at (1, 2), so the restore must give
  // (10, 20).
  Call("SaveState");
  // Position, colour, window and origin all move off their saved values, so a field the restore
  // missed would show.
  Call("MoveTo", {0, 0});
  Call("SetColor", {1});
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

TEST_F(SavedStateTest, RestoredZoomRebuildsTheTableItNeeds) {
  Open(4);
  Call("SetZoom", {3});
  Call("SaveState");
  // Rebuilds the table for 4, so the restore of 3 cannot lean on the table left from before the
  // save.
  Call("SetZoom", {4});
  Call("RestoreState");
  EXPECT_EQ(Call("GetZoom").ax, 3);
  EXPECT_EQ(state.builtZoom, 3);
  // Entries are 16-bit words, so entry 5 sits at byte offset 10.
  EXPECT_EQ(pc.PeekWord(sim::Machine::Linear(state.zoomTableSegment, 2 * 5)), 1);  // 5 div 3
  Call("SetZoom", {1});
  Call("SaveState");
  Call("SetZoom", {2});
  Call("RestoreState");
  EXPECT_EQ(state.zoom, 1);
  EXPECT_EQ(state.builtZoom, 2);  // zoom 1 needs no table and leaves it alone
}

}  // namespace
}  // namespace gm720::testing
