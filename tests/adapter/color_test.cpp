// Host colours, patterns and the three drawing modes.
#include "adapter/color.h"

#include "support/driver_fixture.h"

namespace gm720::testing {
namespace {

using ColorTest = DriverFixture;

// A stored pattern is one two-bit pixel value repeated four times, half the index: index 4 gives
// 2, binary 10, so 0xAA. The last case shows that just the low byte counts, as 0x0103 acts as
// colour 3.
TEST_F(ColorTest, SetColorMapsThroughTheDefaultColorMap) {
  // clang-format off
  const struct { uint16_t word; uint8_t index, pattern; } cases[] = {
      {0, 0, 0x00}, {1, 2, 0x55}, {3, 2, 0x55}, {4, 4, 0xAA}, {5, 4, 0xAA}, {6, 6, 0xFF},
      {8, 6, 0xFF}, {9, 2, 0x55}, {12, 4, 0xAA}, {15, 6, 0xFF}, {0x0103, 2, 0x55}};
  // clang-format on
  for (const auto& c : cases) {
    Call("SetColor", {c.word});
    EXPECT_EQ(Call("GetColor").ax & 0xFF, c.index) << c.word;
    EXPECT_EQ(state.drawPattern, c.pattern) << c.word;
  }
}

TEST_F(ColorTest, ColoursAbove15ChangeNothing) {
  Call("SetColor", {4});
  for (uint16_t c : {16, 255, 0x00FF}) {
    Call("SetColor", {c});
    EXPECT_EQ(state.currentColor, 4);
    EXPECT_EQ(state.drawPattern, 0xAA);
  }
}

TEST_F(ColorTest, HighlightDrawsEveryColourButZeroWithAllBits) {
  Call("SetXorHighlightMode");
  EXPECT_EQ(state.rasterOp, RasterOp::Xor);
  EXPECT_EQ(state.drawPattern, 0xFF);
  // Colour 5 gives index 4 in the default map but 6 here, so highlight mode changes the mapping as
  // well as the raster operation.
  Call("SetColor", {5});
  EXPECT_EQ(state.currentColor, 6);
  Call("SetColor", {0});
  EXPECT_EQ(state.currentColor, 0);
  EXPECT_EQ(state.drawPattern, 0x00);
}

TEST_F(ColorTest, NormalModeKeepsThePatternUntilTheNextSetColor) {
  Call("SetColor", {1});
  Call("SetXorHighlightMode");
  Call("SetNormalMode");
  EXPECT_EQ(Call("GetColor").ax & 0xFF, 2);
  // Still highlight's 0xFF, although the colour reads 2 again; the pattern is worked out anew by
  // the next SetColor.
  EXPECT_EQ(state.drawPattern, 0xFF);
  EXPECT_EQ(state.rasterOp, RasterOp::Or);
  Call("SetColor", {1});
  EXPECT_EQ(state.drawPattern, 0x55);
}

TEST_F(ColorTest, ModeSwitchesReturnWithInterruptsEnabled) {
  for (const char* entry : {"SetNormalMode", "SetXorMode", "SetXorHighlightMode"}) {
    // Cleared before each call, or the flag could still be set from the preceding one.
    pc.interruptsEnabled = false;
    Call(entry);
    EXPECT_TRUE(pc.interruptsEnabled) << entry;
  }
  // The loop ended in highlight mode, so index 2 for colour 1 shows that SetXorMode brings back
  // the default map.
  Call("SetXorMode");
  EXPECT_EQ(state.rasterOp, RasterOp::Xor);
  EXPECT_EQ(state.colorMap.index[1], 2);
}

}  // namespace
}  // namespace gm720::testing
