/*
 * Gives ReadGerber short texts and checks the Layer it fills: apertures, flashes, draws, regions
 * and macro parts, with lengths in inches. Good texts go through ReadGerberText, which expects
 * success; bad ones call the reader directly to look at the ReadError and at what is left in the
 * layer.
 */
#include "board/gerber_reader.h"

#include <gtest/gtest.h>

#include "board_test_support.h"

namespace gm720::board {
namespace {

using testing::ReadGerberText;

// Absolute coordinates in inches with two whole and four decimal digits, leading zeros left out:
// X10000 is 1.0 in.
constexpr const char* kHeader = "%FSLAX24Y24*%\n%MOIN*%\n";

TEST(GerberReader, ReadsApertureShapesFlashesAndDraws) {
  const Layer layer = ReadGerberText(std::string(kHeader) +
                                     "%ADD10C,0.050*%\n%ADD11R,0.040X0.020*%\n%ADD12O,0.060X0.030X0.010*%\n"
                                     "%ADD13P,0.080X6X30*%\n"
                                     "D10*\nX10000Y20000D03*\nD11*\nX-5000Y5000D03*\n"
                                     "D10*\nX0Y0D02*\nG01X10000Y0D01*\nY10000*\nM02*\n");
  // Apertures are indexed by their D number, so D13 as the highest makes 14 entries, and 0 to 9
  // are there without being defined.
  ASSERT_EQ(layer.apertures.size(), 14u);
  EXPECT_EQ(layer.apertures[10].shape, Aperture::Circle);
  EXPECT_DOUBLE_EQ(layer.apertures[10].width, 0.05);
  EXPECT_EQ(layer.apertures[12].shape, Aperture::Obround);
  // The third size of an obround is the diameter of its hole.
  EXPECT_DOUBLE_EQ(layer.apertures[12].hole, 0.01);
  EXPECT_EQ(layer.apertures[13].vertices, 6);
  EXPECT_DOUBLE_EQ(layer.apertures[13].rotation, 30);
  ASSERT_EQ(layer.flashes.size(), 2u);
  EXPECT_DOUBLE_EQ(layer.flashes[0].at.x, 1.0);
  EXPECT_DOUBLE_EQ(layer.flashes[0].at.y, 2.0);
  EXPECT_DOUBLE_EQ(layer.flashes[1].at.x, -0.5);
  // The coordinate left out keeps its value, and D01 stays the operation.
  ASSERT_EQ(layer.draws.size(), 2u);
  // This draw comes from the block that holds just Y10000: it starts where the one before ended,
  // at (1, 0), and goes to (1, 1).
  EXPECT_DOUBLE_EQ(layer.draws[1].from.x, 1.0);
  EXPECT_DOUBLE_EQ(layer.draws[1].to.x, 1.0);
  EXPECT_DOUBLE_EQ(layer.draws[1].to.y, 1.0);
}

TEST(GerberReader, ReadsFormatsUnitsAndZeros) {
  struct Case {
    const char* header;
    const char* x;
    // Where the digits are counted from decides the value: with four decimals, 15 is 0.0015 when
    // leading zeros are left out, but is filled up to 150000, so 15.0, when trailing ones are. The
    // incremental case adds 0.5 to the 1.0 it moved to first.
    double inches;
  } cases[] = {
      {"%FSLAX24Y24*%%MOIN*%", "X15", 0.0015},      // leading zeros left out
      {"%FSTAX24Y24*%%MOIN*%", "X15", 15.0},        // trailing zeros left out: 15 0000
      {"%FSLAX33Y33*%%MOMM*%", "X25400", 1.0},      // millimetres
      {"%FSLAX24Y24*%G71*", "X254000", 1.0},        // the old unit code
      {"%FSLAX24Y24*%%MOIN*%", "X1.25", 1.25},      // a decimal point
      {"%FSLIX24Y24*%%MOIN*%X10000D02*", "X5000", 1.5},  // incremental
  };
  for (const Case& c : cases) {
    const Layer layer = ReadGerberText(std::string(c.header) + "%ADD10C,0.01*%D10*" + c.x + "Y0D03*M02*");
    ASSERT_EQ(layer.flashes.size(), 1u) << c.header << c.x;
    EXPECT_NEAR(layer.flashes[0].at.x, c.inches, 1e-12) << c.header << c.x;
  }
}

TEST(GerberReader, ArcCentresInBothQuadrantModes) {
  // The same quarter arc from (1, 0) to (0, 1) around the origin, anticlockwise.
  for (const char* mode : {"G75*X10000Y0D02*G03X0Y10000I-10000J0D01*", "G74*X10000Y0D02*G03X0Y10000I10000J0D01*"}) {
    const Layer layer = ReadGerberText(std::string(kHeader) + "%ADD10C,0.01*%D10*" + mode + "M02*");
    ASSERT_EQ(layer.draws.size(), 1u) << mode;
    EXPECT_TRUE(layer.draws[0].arc);
    EXPECT_FALSE(layer.draws[0].clockwise);
    // With G75 the offset has a sign: 1.0 - 1.0 = 0. With G74 it has none, so the reader must find
    // the side itself: a centre at (2, 0) would not be equally far from both ends, while (0, 0) is
    // 1 in from each.
    EXPECT_NEAR(layer.draws[0].centre.x, 0, 1e-12) << mode;
    EXPECT_NEAR(layer.draws[0].centre.y, 0, 1e-12) << mode;
  }
  const Layer full = ReadGerberText(std::string(kHeader) + "%ADD10C,0.01*%D10*G75*X10000Y0D02*G02X10000Y0I-10000J0D01*M02*");
  // Start and end are the same point, which under G75 means a whole turn and not an empty arc.
  EXPECT_TRUE(full.draws[0].fullCircle);
}

TEST(GerberReader, RegionsPolarityAndStepAndRepeat) {
  const Layer layer = ReadGerberText(std::string(kHeader) +
                                     "%ADD10C,0.01*%D10*\n%LPC*%\nG36*X0Y0D02*X10000Y0D01*X10000Y10000D01*X0Y0D01*G37*\n"
                                     "%LPD*%\n%SRX3Y2I1.0J0.5*%\nX0Y0D03*\n%SR*%\nX5000Y5000D03*\nM02*\n");
  ASSERT_EQ(layer.regions.size(), 1u);
  EXPECT_FALSE(layer.regions[0].dark);
  // The closing point is kept, so this triangle has four points, the last equal to the first.
  EXPECT_EQ(layer.regions[0].outlines[0].size(), 4u);
  ASSERT_EQ(layer.flashes.size(), 7u);  // six copies of the first, then one
  // The last of the 3 by 2 copies is shifted by two steps of 1.0 in x and one step of 0.5 in y.
  EXPECT_DOUBLE_EQ(layer.flashes[5].at.x, 2.0);
  EXPECT_DOUBLE_EQ(layer.flashes[5].at.y, 0.5);
  EXPECT_TRUE(layer.flashes[5].dark);
}

TEST(GerberReader, MacrosWithVariablesAndExposure) {
  // A rounded rectangle of the kind CAD tools write: two bars and four corner circles, its
  // sizes worked out from the aperture's modifiers; then a circle with a cleared middle.
  const Layer layer = ReadGerberText(std::string(kHeader) +
                                     "%AMRR*0 rounded rectangle*$3=$1-$2*21,1,$3,$2+$2,0,0,0*21,1,$1+$1,$3-$2,0,0,0*"
                                     "1,1,$2x2,$3/2,$3/2*1,1,$2x2,-$3/2,$3/2*1,1,$2x2,$3/2,-$3/2*1,1,$2x2,-$3/2,-$3/2*%\n"
                                     "%AMDONUT*1,1,$1,0,0*1,0,$1/2,0,0*%\n"
                                     "%AMTURN*21,1,0.2,0.1,0.5,0,90*%\n"
                                     "%ADD10RR,0.1X0.02*%%ADD11DONUT,0.08*%%ADD12TURN*%\nM02*\n");
  const Aperture& rr = layer.apertures[10];
  // Only the two bars and four circles become parts; the macro's comment and the assignment to $3
  // add none. With the modifiers 0.1 and 0.02, $3 is 0.1 - 0.02 = 0.08.
  ASSERT_EQ(rr.parts.size(), 6u);
  EXPECT_EQ(rr.parts[0].kind, MacroPart::Outlines);
  EXPECT_NEAR(rr.parts[0].outlines[0][2].x, 0.04, 1e-12);  // $3 / 2 = 0.04
  EXPECT_NEAR(rr.parts[0].outlines[0][2].y, 0.02, 1e-12);
  EXPECT_NEAR(rr.parts[2].centre.x, 0.04, 1e-12);
  // In macro arithmetic x multiplies: $2x2 = 0.04.
  EXPECT_NEAR(rr.parts[2].diameter, 0.04, 1e-12);
  EXPECT_NEAR(rr.parts[5].centre.y, -0.04, 1e-12);
  // Exposure 0 makes the second circle a part that clears, which is how the middle is opened.
  EXPECT_FALSE(layer.apertures[11].parts[1].exposed);
  // Rotation turns the part about the macro's origin, not its own centre.
  const Outline& turned = layer.apertures[12].parts[0].outlines[0];
  double cx = 0, cy = 0;
  // Averaging by 4 relies on the rectangle's outline having just its four corners, without a
  // repeated closing point. The centre (0.5, 0) turned by 90 degrees must come out at (0, 0.5).
  for (const Point& p : turned) cx += p.x / 4, cy += p.y / 4;
  EXPECT_NEAR(cx, 0, 1e-9);
  EXPECT_NEAR(cy, 0.5, 1e-9);
}

TEST(GerberReader, ErrorsNameTheLineAndWhatWasExpected) {
  struct Case {
    const char* text;
    // The line where the problem is found. An unclosed region is reported at the M02 that ends the
    // file, with its beginning named in the message; a bad macro expression is reported at the
    // macro, not at the aperture that uses it.
    int line;
    // The two %SR cases guard against overflow: 1056885 * 19302 is over 20 billion, too much for
    // 32 bits, and twenty nines don't fit in 64. Both must be refused, not wrapped round to some
    // other count.
    const char* message;
  } cases[] = {
      {"%FSLAX24Y24*%\n%ADD10C,0.01*%\nD11*\n", 3, "expected an aperture defined with %AD before D11"},
      {"%FSLAX24Y24*%\n%ADD10Q,0.01*%\n", 2, "expected C, R, O, P or a macro"},
      {"%ADD10C,0.01*%\nD10*\nX100Y100D03*\n", 3, "expected %FS before the first coordinate"},
      {"%FSLAX24Y24*%\n%ADD10C,0.01*%\nD10*\nX1Y1D03\n", 4, "expected '*' to end the block 'X1Y1D03'"},
      {"%FSLAX24Y24*%\nG36*\nX0Y0D02*\nX100Y0D01*\nM02*\n", 5, "expected G37 to close the region begun at line 2"},
      {"%FSLAX24Y24*%\n%AMM*1,1,$1+*%\n%ADD10M,1*%\n", 2, "expected a number, a variable or '('"},
      {"%FSLAX24Y24*%\n\n%ADD10C,0.01*%D10*X1Y1D07*\n", 3, "expected D01, D02, D03"},
      {"%FSLAX24Y24*%\n%IPNEG*%\n", 2, "a negative image"},
      {"%FSLAX24Y24*%\nX1Y1D03*\n", 2, "expected an aperture selected"},
      {"%FSLAX24Y24*%\n%SRX1056885Y19302*%\n", 2, "expected 1 to 10000 copies in %SR"},
      {"%FSLAX24Y24*%\n%SRX99999999999999999999Y1*%\n", 2, "expected 1 to 10000 copies in %SR"},
  };
  for (const Case& c : cases) {
    Layer layer;
    // A flash is put in beforehand, so the empty layer expected below shows that a failed read
    // clears it and doesn't just add nothing.
    layer.flashes.push_back({});
    ReadError error;
    EXPECT_FALSE(ReadGerber(c.text, "bad.gbr", layer, error)) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    EXPECT_NE(error.message.find(c.message), std::string::npos) << error.Text();
    // The text must begin with file, line and colon, which is why the search is held to position
    // 0.
    EXPECT_EQ(error.Text().rfind("bad.gbr:" + std::to_string(c.line) + ": ", 0), 0u);
    EXPECT_TRUE(layer.flashes.empty() && layer.order.empty()) << "nothing is kept of a file that did not read";
  }
}

}  // namespace
}  // namespace gm720::board
