// The state entries: load-time values, position, extent, scratch pointer.
#include "state/driver_state.h"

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
  EXPECT_EQ(scratch.ax, 0);
  EXPECT_EQ(scratch.dx, 0);
  EXPECT_EQ(Call("GetColor").ax & 0xFF, 0x0F);
  EXPECT_EQ(state.cursorSize, 10);
  EXPECT_EQ(state.builtZoom, 0xFFFF);
  EXPECT_EQ(state.drawPattern, 0xFF);
}

// A zoom built since the save is undone: the restored zoom maps with its own table.

TEST_F(DriverStateTest, MoveRelWrapsAt16Bits) {
  Call("MoveTo", {32767, static_cast<uint16_t>(-32768)});
  Call("MoveRel", {1, static_cast<uint16_t>(-1)});
  EXPECT_EQ(state.posX, -32768);
  EXPECT_EQ(state.posY, 32767);
  Call("MoveTo", {static_cast<uint16_t>(-5000), 9000});  // outside any window: accepted
  EXPECT_EQ(state.posX, -5000);
}

}  // namespace
}  // namespace gm720::testing
