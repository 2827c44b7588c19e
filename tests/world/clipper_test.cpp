// The Cohen-Sutherland clipper on its own: outcodes, crossings truncated toward zero, the
// exchange of ends, and termination whatever the ends.
#include "world/clipper.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace gm720 {
namespace {

constexpr ClipWindow kWindow{0, 0, 100, 100};

TEST(OutCodeTest, BitsFollowTheEdgesWithEdgesInside) {
  // clang-format off
  const struct { int16_t x, y; uint8_t code; } cases[] = {
      {0, 0, 0},   {100, 100, 0}, {50, 50, 0},  {101, 100, 2}, {-1, 0, 1},
      {0, 101, 8}, {0, -1, 4},    {150, -50, 6}, {-5, 200, 9}, {-10, -10, 5},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(OutCode(c.x, c.y, kWindow), c.code) << c.x << "," << c.y;
  // An inverted window: "below" wins over "above", "right" over "left".
  EXPECT_EQ(OutCode(5, 5, ClipWindow{10, 10, 0, 0}), 8 | 2);
}

struct ClipCase {
  WorldSegment in;
  bool visible;
  WorldSegment out;
};

TEST(ClipSegmentTest, CutsAsTheEdgeRulesSay) {
  const ClipCase cases[] = {
      {{-3, 0, 4, 5}, true, {0, 2, 4, 5}},           // q = 15 / 7 truncated to 2
      {{-3, 5, 4, 0}, true, {0, 3, 4, 0}},           // q = -15 / 7 truncated to -2, not -3
      {{50, 50, 150, -50}, true, {100, 0, 50, 50}},  // ends exchanged, bit 4 before bit 2
      {{10, 110, -10, 90}, true, {0, 100, 0, 100}},  // touches the corner only
      {{-10, -10, -5, 200}, false, {}},              // codes share bit 1
      {{10, 20, 30, 40}, true, {10, 20, 30, 40}},    // inside: untouched
      {{20, 30, 20, 30}, true, {20, 30, 20, 30}},    // zero length inside
      {{200, 30, 200, 30}, false, {}},               // zero length outside
      {{-2, 0, 9, 0}, true, {0, 0, 9, 0}},           // horizontal through the general path
      {{9, 0, -2, 0}, true, {0, 0, 9, 0}},           // far end outside: exchanged
      {{70, 40, 70, -20}, true, {70, 0, 70, 40}},
      {{-50, -40, 150, 160}, true, {90, 100, 0, 10}},  // both ends outside
      {{-20, 150, 150, -20}, true, {100, 30, 30, 100}},
  };
  for (const ClipCase& c : cases) {
    WorldSegment s = c.in;
    const bool visible = ClipSegment(s, kWindow);
    EXPECT_EQ(visible, c.visible) << c.in.x1 << "," << c.in.y1 << " " << c.in.x2 << "," << c.in.y2;
    if (!visible || !c.visible) continue;
    EXPECT_EQ(s.x1, c.out.x1) << c.in.x1 << "," << c.in.y1;
    EXPECT_EQ(s.y1, c.out.y1) << c.in.x1 << "," << c.in.y1;
    EXPECT_EQ(s.x2, c.out.x2) << c.in.x1 << "," << c.in.y1;
    EXPECT_EQ(s.y2, c.out.y2) << c.in.x1 << "," << c.in.y1;
  }
}

// Ends further apart than 32,767 and inverted windows are outside every limit; the clipper
// must still end, never divide by zero, and only ever accept ends inside the window.
TEST(ClipSegmentTest, EndsAndKeepsAcceptedEndsInsideWhateverTheArguments) {
  std::mt19937 rng(20240605);
  std::uniform_int_distribution<int> any(-32768, 32767);
  int accepted = 0;
  for (int i = 0; i < 200000; ++i) {
    auto v = [&] { return static_cast<int16_t>(any(rng)); };
    const ClipWindow w = (i % 3 == 0) ? ClipWindow{v(), v(), v(), v()} : ClipWindow{-500, -300, 700, 600};
    WorldSegment s{v(), v(), v(), v()};
    if (ClipSegment(s, w)) {
      ++accepted;
      ASSERT_EQ(OutCode(s.x1, s.y1, w), 0);
      ASSERT_EQ(OutCode(s.x2, s.y2, w), 0);
    }
  }
  EXPECT_GT(accepted, 0);
}

}  // namespace
}  // namespace gm720
