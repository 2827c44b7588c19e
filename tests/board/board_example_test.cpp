// The board example is the conversion of its Gerber and drill files as gm720 board makes it
// now; after a change to the conversion, write it again (from the repository's root):
//   gm720 board examples/boards/blinker.gbr --drill examples/boards/blinker.drl -o examples/blinker_board.calls
// and its picture with gm720 run (the examples' test draws it against docs/pictures).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "board/board_calls.h"
#include "board/excellon_reader.h"
#include "board/gerber_reader.h"

namespace gm720::board {
namespace {

std::string Source(const std::string& path) {
  std::ifstream in(std::string(GM720_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(BoardExample, IsTheConversionOfItsFiles) {
  const std::string gerber = "examples/boards/blinker.gbr", drill = "examples/boards/blinker.drl";
  Layer layer;
  ReadError error;
  ASSERT_TRUE(ReadGerber(Source(gerber), gerber, layer, error)) << error.Text();
  ASSERT_TRUE(ReadExcellon(Source(drill), drill, layer, error)) << error.Text();
  const Conversion conversion = ConvertBoard(layer, ChooseMapping(layer, {}), {gerber, drill});
  EXPECT_EQ(conversion.script, Source("examples/blinker_board.calls"));
  // Every kind the conversion knows is in it.
  const ConversionCounts& k = conversion.counts;
  for (int count : {k.roundFlashes, k.oblongFlashes, k.rectangleFlashes, k.macroFlashes, k.polygonFlashes, k.tracks,
                    k.arcBands, k.regions, k.holes, k.clearObjects})
    EXPECT_GT(count, 0);
}

}  // namespace
}  // namespace gm720::board
