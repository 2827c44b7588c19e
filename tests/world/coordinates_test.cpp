// Clip window, origin, zoom and the ZoomTable, and the mapping from world to screen.
#include "world/coordinates.h"

#include "world/world_fixture.h"

namespace gm720::testing {
namespace {

using CoordinatesTest = WorldFixture;

struct BuildCase {
  uint16_t maxZoom, zoom;
  uint32_t built;  // S*z entries
  uint16_t largest;
};

TEST_F(CoordinatesTest, SetZoomBuildsFloorDivisionOverItsStepsAndLeavesTheRest) {
  const BuildCase cases[] = {
      {4, 3, 2160, 719}, {2, 2, 1440, 719}, {45, 45, 32400, 719}, {0, 46, 32752, 711}, {0, 100, 32700, 326}};
  for (const BuildCase& c : cases) {
    Boot();
    ASSERT_EQ(Open(c.maxZoom), 0);
    Zoom(c.zoom);
    EXPECT_EQ(Call("GetZoom").ax, c.zoom);
    EXPECT_EQ(state.builtZoom, c.zoom);
    const std::vector<uint16_t> table = ZoomBlock();
    ASSERT_GE(table.size(), c.built) << c.zoom;
    int wrong = 0;
    for (uint32_t i = 0; i < c.built; ++i) wrong += table[i] != i / c.zoom;
    EXPECT_EQ(wrong, 0) << c.zoom;
    EXPECT_EQ(table[c.built - 1], c.largest) << c.zoom;
    // The initial fill (entry v holds v) survives past the built steps.
    for (uint32_t i = c.built; i < table.size(); ++i) ASSERT_EQ(table[i], i) << c.zoom;
  }
}

TEST_F(CoordinatesTest, ReturningToTheBuiltZoomRewritesNothing) {
  ASSERT_EQ(Open(4), 0);
  Zoom(3);
  pc.PokeWord(sim::Machine::Linear(state.zoomTableSegment, 2 * 100), 0xBEEF);
  Zoom(1);
  EXPECT_EQ(Call("GetZoom").ax, 1);
  EXPECT_EQ(state.builtZoom, 3);
  EXPECT_EQ(Lookup(100), 100);  // zoom 1 never reads the table
  Zoom(3);
  EXPECT_EQ(Call("GetZoom").ax, 3);
  EXPECT_EQ(ZoomEntry(100), 0xBEEF);
  Zoom(2);
  EXPECT_EQ(ZoomEntry(100), 50);
}

TEST_F(CoordinatesTest, ZoomsTheTableCannotServeFallBackToOneAndLeaveItAlone) {
  const struct {
    uint16_t maxZoom, zoom;
  } cases[] = {
      {1, 2},          // no table at all
      {4, 5},          // more steps than the block holds
      {2, 3}, {4, 0},  // zoom 0 would divide by zero in the grids
      {0, 0},
  };
  for (const auto& c : cases) {
    Boot();
    ASSERT_EQ(Open(c.maxZoom), 0);
    if (c.maxZoom != 1) Zoom(2);
    const uint16_t built = state.builtZoom;
    const std::vector<uint16_t> before = ZoomBlock();
    Zoom(c.zoom);
    EXPECT_EQ(Call("GetZoom").ax, 1) << c.maxZoom << " " << c.zoom;
    EXPECT_EQ(state.builtZoom, built);
    EXPECT_EQ(ZoomBlock(), before);
  }
}

TEST_F(CoordinatesTest, ZoomsOfAFullStepCountOrMoreBuildNothing) {
  ASSERT_EQ(Open(0), 0);
  const std::vector<uint16_t> before = ZoomBlock();
  Zoom(40000);
  EXPECT_EQ(Call("GetZoom").ax, 40000);
  EXPECT_EQ(ZoomBlock(), before);
  EXPECT_EQ(Lookup(1234), 1234);
}

TEST_F(CoordinatesTest, LookupsStayInsideTheBlock) {
  ASSERT_EQ(Open(2), 0);  // 181 paragraphs: 1448 entries
  Zoom(2);
  ASSERT_EQ(state.zoomTableEntries, 1448);
  EXPECT_EQ(Lookup(1439), 719);
  EXPECT_EQ(Lookup(1447), 1447);      // the last entry, still the initial fill
  EXPECT_EQ(Lookup(5000), 1447);      // beyond the block: its last entry
  EXPECT_EQ(Lookup(0x8000 + 10), 5);  // indices are taken modulo 32768
}

TEST_F(CoordinatesTest, AZoomOutlivingItsTableMapsUnzoomed) {
  ASSERT_EQ(Open(4), 0);
  Zoom(3);
  Call("SaveState");
  Call("FreeBuffers");
  EXPECT_EQ(Lookup(300), 300);
  Allocate(1);           // a ScratchBuffer again, still no table
  Call("RestoreState");  // the zoom comes back through SetZoom, which refuses it
  EXPECT_EQ(Call("GetZoom").ax, 1);
  Window(0, 0, 719, 399);
  EXPECT_EQ(Map(300, 90).x, 300);
}

TEST_F(CoordinatesTest, MapsTheWindowCornersOntoTheScreen) {
  ASSERT_EQ(Open(4), 0);
  const struct {
    int xmin, ymin, xmax, ymax, ox, oy, zoom, x, y, sx, sy;
  } cases[] = {
      {100, 50, 1539, 849, 0, 0, 2, 100, 50, 0, 0},
      {100, 50, 1539, 849, 0, 0, 2, 101, 51, 0, 0},
      {100, 50, 1539, 849, 0, 0, 2, 102, 53, 1, 1},
      {100, 50, 1539, 849, 0, 0, 2, 1539, 849, 719, 399},
      {-200, -100, 519, 299, 0, 0, 1, -200, -100, 0, 0},
      {-200, -100, 519, 299, 0, 0, 1, 519, 299, 719, 399},
      {-200, -100, 519, 299, 10, 20, 1, -200, -100, 10, 20},
      {0, 0, 239, 119, 5, 7, 3, 239, 119, 84, 46},
  };
  for (const auto& c : cases) {
    Window(c.xmin, c.ymin, c.xmax, c.ymax);
    Origin(c.ox, c.oy);
    Zoom(c.zoom);
    const ScreenPoint p = Map(c.x, c.y);
    EXPECT_EQ(p.x, c.sx) << c.x << "," << c.y << " zoom " << c.zoom;
    EXPECT_EQ(p.y, c.sy) << c.x << "," << c.y << " zoom " << c.zoom;
  }
}

TEST_F(CoordinatesTest, TheWindowIsStoredAsGiven) {
  Window(50, 40, -10, -20);
  EXPECT_EQ(state.clipXMin, 50);
  EXPECT_EQ(state.clipYMin, 40);
  EXPECT_EQ(state.clipXMax, -10);
  EXPECT_EQ(state.clipYMax, -20);
  Origin(-5, 900);
  EXPECT_EQ(state.originX, -5);
  EXPECT_EQ(state.originY, 900);
}

}  // namespace
}  // namespace gm720::testing
