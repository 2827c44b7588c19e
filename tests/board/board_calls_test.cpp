/*
 * Feeds small Gerber and Excellon texts through ConvertBoard and judges the call script it
 * returns, by searching its text or by running it on the hosted driver and inspecting the screen.
 * Gerber texts become a Layer first, and a Mapping of dpi, origin and zoom then decides where that
 * layer lands on the 720 by 400 pixels. Scripts that are drawn go through DrawnScreen, which also
 * fails the test on any driver violation.
 */
#include "board/board_calls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "board_test_support.h"

namespace gm720::board {
namespace {

using testing::DrawnScreen;
using testing::Lit;
using testing::ReadGerberText;

constexpr double kPi = std::numbers::pi;

// Each shape alone at 100 dpi: the pixels lit are its area to within half a pixel along its
// edge, at zoom 1 and at zoom 4 (where the shapes are shrunk so that they grow back).
TEST(BoardCalls, EachKindCoversItsAreaAtZoomOneAndFour) {
  struct Case {
    const char* name;
    const char* body;
    double area, perimeter;  // in pixels at 100 dpi
    const char* call;        // the entry that draws it
  } cases[] = {
      {"round pad", "%ADD10C,0.2*%D10*X20000Y20000D03*", kPi * 100, 2 * kPi * 10, "DrawOblong"},
      {"oblong pad", "%ADD10O,0.4X0.2*%D10*X20000Y20000D03*", kPi * 100 + 400, 2 * kPi * 10 + 40, "DrawOblong"},
      {"rectangle", "%ADD10R,0.31X0.17*%D10*X20000Y20000D03*", 31 * 17, 96, "FillRect"},
      {"track", "%ADD10C,0.09*%D10*X10000Y10000D02*X30000Y22000D01*", 9 * std::hypot(200, 120) + kPi * 4.5 * 4.5,
       2 * std::hypot(200, 120) + 2 * kPi * 4.5, "DrawTrack"},
      {"arc", "%ADD10C,0.07*%D10*G75*X30000Y20000D02*G03X20000Y30000I-10000J0D01*",
       7 * kPi * 100 / 2 + kPi * 3.5 * 3.5, kPi * 100 + 2 * kPi * 3.5, "FillArcBand"},
      {"region", "G36*X10000Y10000D02*X30000Y10000D01*X20000Y30000D01*X10000Y10000D01*G37*", 200 * 100,
       200 + 2 * std::hypot(100, 200), "FillRect"},
      {"rounded rectangle macro",
       "%AMRR*21,1,0.3,0.1,0,0,0*21,1,0.2,0.2,0,0,0*1,1,0.1,0.1,0.05*1,1,0.1,-0.1,0.05*1,1,0.1,0.1,-0.05*"
       "1,1,0.1,-0.1,-0.05*%%ADD10RR*%D10*X20000Y20000D03*",
       30 * 20 - (4 - kPi) * 25, 2 * (20 + 10) + 2 * kPi * 5, "DrawOblong"},
      {"rotated rectangle macro", "%AMROT*21,1,0.3,0.1,0,0,30*%%ADD10ROT*%D10*X20000Y20000D03*", 30 * 10, 80,
       "FillRect"},
  };
  for (const Case& c : cases) {
    const Layer layer = ReadGerberText(std::string("%FSLAX24Y24*%%MOIN*%") + c.body + "M02*");
    host::Screen atOne;
    // Zoom 1 has to come first: its screen is kept in atOne, and the zoom 4 pass is compared with
    // it.
    for (int zoom : {1, 4}) {
      const Conversion conv = ConvertBoard(layer, Mapping{100, {0, 0}, zoom}, {"t.gbr"});
      EXPECT_NE(conv.script.find(c.call), std::string::npos) << c.name;
      const host::Screen screen = DrawnScreen(conv.script);
      // The tolerance is half a pixel along the edge plus 4. For the round pad that is 62.8 / 2 +
      // 4, so about 35 pixels either way on an area of 314.
      EXPECT_NEAR(Lit(screen), c.area, c.perimeter / 2 + 4) << c.name << " at zoom " << zoom;
      if (zoom == 1) {
        atOne = screen;
        continue;
      }
      // The count of lit pixels can't tell a shape that moved or was mirrored, so the overlap is
      // measured too: pixels lit on both screens over pixels lit on either. Two blank screens give
      // 0 / 0, which is not greater than 0.85 and fails as well.
      int both = 0, either = 0;
      for (size_t k = 0; k < screen.size(); ++k) {
        both += screen[k] && atOne[k];
        either += screen[k] || atOne[k];
      }
      EXPECT_GT(double(both) / either, 0.85) << c.name << ": zoom 4 draws another shape than zoom 1";
    }
  }
}

TEST(BoardCalls, HolesAndClearObjectsTakeCopperAway) {
  // Three places are set up along y = 2 in: a 0.3 in pad at x = 1, a clear square from 2.5 to 3.5,
  // and at x = 5 a 0.2 in pad whose aperture has a 0.1 in hole.
  Layer layer = ReadGerberText(
      "%FSLAX24Y24*%%MOIN*%%ADD10C,0.3*%%ADD11C,0.2X0.1*%D10*X10000Y20000D03*"
      "%LPC*%G36*X25000Y15000D02*X35000Y15000D01*X35000Y25000D01*X25000Y25000D01*G37*%LPD*%"
      "D11*X50000Y20000D03*M02*");
  layer.flashes.push_back({{3.0, 2.0}, 10, true});  // under the region: drawn after it, so it stays
  // The two flashes read from the text have indices 0 and 1, so 2 names the one just added. The
  // entry in order is what places it after the region.
  layer.order.push_back({Layer::FlashKind, 2});
  ReadError error;
  // The drill file is read into the same layer, adding its hole to the copper already there.
  ASSERT_TRUE(ReadExcellon("M48\nINCH\nT1C0.1\n%\nT1\nX1.0Y2.0\nM30\n", "d.drl", layer, error)) << error.Text();
  const Conversion conv = ConvertBoard(layer, Mapping{100, {0, 0}, 1}, {"t.gbr", "d.drl"});
  const host::Screen s = DrawnScreen(conv.script);
  // Turns inches into an index of the row-by-row screen, with y counted upwards from the bottom:
  // (1.0, 2.0) is column 100 of row 200, index 200 * 720 + 100 = 144100. Keep x below 7.2 and y
  // above 0 and at most 4, or the index leaves its row or the screen.
  auto at = [&](double x, double y) { return s[static_cast<int>(400 - y * 100) * 720 + static_cast<int>(x * 100)]; };
  EXPECT_EQ(at(1.0, 2.0), 0) << "the drill hole";
  EXPECT_NE(at(1.1, 2.0), 0) << "the pad around the hole";
  EXPECT_EQ(at(5.0, 2.0), 0) << "the hole of the aperture";
  // 8 pixels from the centre lies between the hole's radius of 5 and the pad's radius of 10.
  EXPECT_NE(at(5.08, 2.0), 0);
  EXPECT_NE(at(3.0, 2.0), 0) << "drawn after the clear region";
  EXPECT_NE(conv.script.find("EraseRect"), std::string::npos);
}

TEST(BoardCalls, HeaderNamesFilesMappingAndWhatWasConverted) {
  const Layer layer = ReadGerberText(
      "%FSLAX24Y24*%%MOIN*%%ADD10C,0.05*%D10*X10000Y10000D03*X20000Y10000D03*X20000Y10000D02*X30000Y10000D01*M02*");
  // Zoom 2 doubles the window the script must set: 720 * 2 - 1 = 1439 and 400 * 2 - 1 = 799.
  const Conversion conv = ConvertBoard(layer, Mapping{200, {0.5, 0.25}, 2}, {"top.gbr"});
  for (const char* text : {"# A board converted by gm720 board from top.gbr", "200 dpi", "(0.5, 0.25) in", "zoom 2",
                           "2 round pads as filled circles", "1 round-aperture draws as tracks", "SetZoom 2",
                           "SetClipWindow 0 0 1439 799"})
    EXPECT_NE(conv.script.find(text), std::string::npos) << text << "\n" << conv.script;
  EXPECT_EQ(conv.counts.roundFlashes, 2);
}

TEST(BoardCalls, FittedMappingCentresTheBoard) {
  const Layer layer = ReadGerberText("%FSLAX24Y24*%%MOIN*%%ADD10R,0.1X0.1*%D10*X10000Y10000D03*X50000Y30000D03*M02*");
  // The width decides the scale: 648 / 4.1 is about 158 dpi, while the height alone would allow
  // 360 / 2.1, about 171.
  const Mapping m = ChooseMapping(layer, MappingRequest{});
  // About 4.1 x 2.1 inches (the pads' corners) in 648 x 360 pixels.
  EXPECT_GE(m.dpi, 150);
  EXPECT_LE(m.dpi, 158);
  const host::Screen s = DrawnScreen(ConvertBoard(layer, m, {"t.gbr"}).script);
  // The extremes start outside the screen, so that the first lit pixel replaces all four.
  int left = 720, right = -1, top = 400, bottom = -1;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 720; ++x)
      if (s[y * 720 + x]) left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
  // The left margin is left pixels wide and the right one 719 - right; centring may leave them one
  // pixel apart.
  EXPECT_LE(std::abs(left - (719 - right)), 1);
  EXPECT_LE(std::abs(top - (399 - bottom)), 1);
}

// Objects far off the screen at a high zoom still draw nothing outside it and no violation.
TEST(BoardCalls, FarObjectsStayWithinTheDriversLimits) {
  // At 300 dpi the track runs from -27000 to 27000 pixels, the full circle around (0, 10) in has a
  // radius of 18000, and the 3 in pad is 900 pixels wide, more than the screen.
  const Layer layer = ReadGerberText(
      "%FSLAX24Y24*%%MOIN*%%ADD10C,0.05*%D10*X-900000Y10000D02*X900000Y20000D01*"
      "G75*X0Y-500000D02*G02X0Y-500000I0J600000D01*%ADD11C,3.0*%D11*X10000Y10000D03*M02*");
  for (int zoom : {1, 45}) {
    const Conversion conv = ConvertBoard(layer, Mapping{300, {0, 0}, zoom}, {"t.gbr"});
    // The screen itself is not needed: the check is DrawnScreen's own expectation that the run has
    // no violations.
    DrawnScreen(conv.script);
  }
}

}  // namespace
}  // namespace gm720::board
