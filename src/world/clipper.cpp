#include "world/clipper.h"

#include "state/driver_state.h"
#include "state/word_math.h"

namespace gm720 {

namespace {

// Each axis is cut at most once before the ends are exchanged and once after, so a segment
// whose ends lie within 32,767 of each other needs at most four moves. Ends further apart
// wrap their differences, need not converge, and are dropped after four.
constexpr int kMaxMoves = 4;

// (along x toEdge) / across: a signed 32-bit product truncated toward zero by the division.
// `across` is never 0: an end is moved across an edge only while the far end is not beyond
// that edge, so the two ends differ on that axis by 1 to 65,535, which no wrap turns into 0.
int16_t Crossing(int16_t along, int16_t toEdge, int16_t across) {
  return Wrap16(int32_t{along} * toEdge / across);
}

}  // namespace

ClipWindow CurrentClipWindow() {
  return ClipWindow{state.clipXMin, state.clipYMin, state.clipXMax, state.clipYMax};
}

uint8_t OutCode(int16_t x, int16_t y, const ClipWindow& w) {
  uint8_t code = 0;
  if (y > w.yMax) code |= kOutBelow;
  else if (y < w.yMin) code |= kOutAbove;
  if (x > w.xMax) code |= kOutRight;
  else if (x < w.xMin) code |= kOutLeft;
  return code;
}

bool ClipSegment(WorldSegment& s, const ClipWindow& w) {
  uint8_t farCode = OutCode(s.x2, s.y2, w);  // the far end never moves
  for (int moves = 0;; ++moves) {
    uint8_t code = OutCode(s.x1, s.y1, w);
    if ((code & farCode) != 0) return false;
    if ((code | farCode) == 0) return true;
    if (moves == kMaxMoves) return false;
    if (code == 0) {  // keep the outside end moving
      const WorldSegment e = s;
      s = WorldSegment{e.x2, e.y2, e.x1, e.y1};
      code = farCode;
      farCode = 0;
    }
    const int16_t dx = Sub16(s.x2, s.x1);
    const int16_t dy = Sub16(s.y2, s.y1);
    if (code & kOutBelow) {
      s.x1 = Add16(s.x1, Crossing(dx, Sub16(w.yMax, s.y1), dy));
      s.y1 = w.yMax;
    } else if (code & kOutAbove) {
      s.x1 = Add16(s.x1, Crossing(dx, Sub16(w.yMin, s.y1), dy));
      s.y1 = w.yMin;
    } else if (code & kOutRight) {
      s.y1 = Add16(s.y1, Crossing(dy, Sub16(w.xMax, s.x1), dx));
      s.x1 = w.xMax;
    } else {
      s.y1 = Add16(s.y1, Crossing(dy, Sub16(w.xMin, s.x1), dx));
      s.x1 = w.xMin;
    }
  }
}

bool ClipLine(WorldSegment& s, const ClipWindow& w) {
  if (s.x1 == s.x2) {  // two tests and two clamps
    if (s.x1 < w.xMin || s.x1 > w.xMax) return false;
    const int16_t lo = Min16(s.y1, s.y2), hi = Max16(s.y1, s.y2);
    if (lo > w.yMax || hi < w.yMin) return false;
    s = WorldSegment{s.x1, Max16(lo, w.yMin), s.x1, Min16(hi, w.yMax)};
    return true;
  }
  if (s.y1 == s.y2) {
    if (s.y1 < w.yMin || s.y1 > w.yMax) return false;
    const int16_t lo = Min16(s.x1, s.x2), hi = Max16(s.x1, s.x2);
    if (lo > w.xMax || hi < w.xMin) return false;
    s = WorldSegment{Max16(lo, w.xMin), s.y1, Min16(hi, w.xMax), s.y1};
    return true;
  }
  return ClipSegment(s, w);
}

}  // namespace gm720
