/*
 * Reads short drill files with ReadExcellon and checks the holes added to the layer, in inches, or
 * the line and message of the error. The good files differ in units, zero handling and where the
 * tool's diameter is given.
 */
#include "board/excellon_reader.h"

#include <gtest/gtest.h>

namespace gm720::board {
namespace {

TEST(ExcellonReader, UnitsZerosAndToolTables) {
  struct Case {
    const char* text;
    // Both in inches. Six digits are split two and four in inches, so 017500 is 1.75, and with
    // leading zeros kept 0175 is filled up on the right to the same number. In metric 025400 is
    // 25.4 mm, or 1 in.
    double x, diameter;
  } cases[] = {
      {"M48\nINCH,TZ\nT1C0.035\n%\nT1\nX017500Y001000\nM30\n", 1.75, 0.035},     // trailing zeros kept
      {"M48\nINCH,LZ\nT1C0.035\n%\nT1\nX0175Y001\nM30\n", 1.75, 0.035},          // leading zeros kept
      {"M48\nMETRIC,LZ,000.000\nT01C0.800\n%\nT01\nX025400Y0\nM30\n", 1.0, 0.8 / 25.4},
      {"M48\nMETRIC\nT3C1.0\n%\nT3\nX25.4Y12.7\nM30\n", 1.0, 1.0 / 25.4},      // decimal points
      {"M72\nT2C0.040F200S100\nX010000Y002200\nM30\n", 1.0, 0.04},              // the tool beside its selection
  };
  for (const Case& c : cases) {
    Layer layer;
    ReadError error;
    ASSERT_TRUE(ReadExcellon(c.text, "d.drl", layer, error)) << error.Text();
    ASSERT_EQ(layer.holes.size(), 1u) << c.text;
    EXPECT_NEAR(layer.holes[0].at.x, c.x, 1e-9) << c.text;
    EXPECT_NEAR(layer.holes[0].diameter, c.diameter, 1e-9) << c.text;
    // A hole also needs its entry in the drawing order.
    EXPECT_EQ(layer.order.size(), 1u);
  }
}

TEST(ExcellonReader, ErrorsNameTheLine) {
  struct Case {
    const char* text;
    int line;
    const char* message;
  } cases[] = {
      {"M48\nINCH\n%\nX1000Y1000\n", 4, "expected a tool selected"},
      {"M48\nINCH\n%\nT5\n", 4, "expected tool T5 to have a diameter"},
      {"M48\nT1C0.03\n%\nT1\nX10Q5\n", 5, "expected X and Y coordinates"},
      {"M48\nT1Cx\n", 2, "expected a diameter after C"},
      {"M48\nINCH\nWHATEVER\n", 3, "expected a tool (Tnn), a hole (XnnYnn) or a header line"},
  };
  for (const Case& c : cases) {
    Layer layer;
    ReadError error;
    EXPECT_FALSE(ReadExcellon(c.text, "d.drl", layer, error)) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    EXPECT_NE(error.message.find(c.message), std::string::npos) << error.Text();
    // No hole remains in the layer after a failed read.
    EXPECT_TRUE(layer.holes.empty());
  }
}

}  // namespace
}  // namespace gm720::board
