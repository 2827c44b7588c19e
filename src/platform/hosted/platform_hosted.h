/*
 * Gives the hosted build its far-memory, video-memory, port and interrupt functions as inline
 * calls on the one shared object sim::theMachine. Far pointers, offsets and port numbers are
 * passed on as they come, so whatever these calls change lives in that object. The byte and word
 * calls are the base: the fill, the widening and FarView are built on the far ones, and the row
 * drawing on the video ones. Row drawing reads a table of runs from far memory, selects a bank
 * through a port and then combines bytes into video memory, in that order for each row.
 */
#pragma once
// The platform functions of the hosted build, over the simulated PC.
#include "platform/hosted/machine.h"

namespace gm720::platform {

inline uint8_t FarRead8(FarPtr p) { return sim::theMachine.ReadByte(p); }

inline uint16_t FarRead16(FarPtr p) { return sim::theMachine.ReadWord(p); }

inline void FarWrite8(FarPtr p, uint8_t v) { sim::theMachine.WriteByte(p, v); }
inline void FarWrite16(FarPtr p, uint16_t v) { sim::theMachine.WriteWord(p, v); }
inline void FarFill16(FarPtr p, uint16_t words, uint16_t v) { sim::theMachine.FillWords(p, words, v); }
// Stores the low word first and the high word two bytes above it, so 0x12345678 lies in memory as
// 0x5678, 0x1234. The step 4 * i is cut to 16 bits: from i = 0x4000 it starts again at p, so
// larger counts reach no new memory.
inline void FarFill32(FarPtr p, uint16_t pairs, uint32_t v) {
  for (uint16_t i = 0; i < pairs; ++i) {
    const FarPtr at = FarAdd(p, static_cast<uint16_t>(4 * i));
    FarWrite16(at, static_cast<uint16_t>(v));
    FarWrite16(FarAdd(at, 2), static_cast<uint16_t>(v >> 16));
  }
}
// The words at p and p + 2 are a signed minimum and maximum, and each is written only when the new
// range passes it. A stored 10 to 20 widened by 5 to 15 becomes 5 to 20. This is the layout
// CombineRowRuns reads back for a row.
inline void FarWiden16(FarPtr p, int16_t lo, int16_t hi) {
  if (lo < static_cast<int16_t>(FarRead16(p))) FarWrite16(p, static_cast<uint16_t>(lo));
  const FarPtr high = FarAdd(p, 2);
  if (hi > static_cast<int16_t>(FarRead16(high))) FarWrite16(high, static_cast<uint16_t>(hi));
}

inline FarView::FarView(uint16_t s) : segment(s) {}
inline uint16_t FarView::Read16(uint16_t offset) const { return FarRead16(FarPtr{offset, segment}); }
inline void FarView::Widen16(uint16_t offset, int16_t lo, int16_t hi) const {
  FarWiden16(FarPtr{offset, segment}, lo, hi);
}
// The second range lies `apart` bytes after the first and takes the same run displaced by `moved`:
// 10 to 20 with moved = -3 widens the first by 10 to 20 and the second by 7 to 17.
inline void FarView::Widen16Pair(uint16_t offset, uint16_t apart, int16_t lo, int16_t hi, int16_t moved) const {
  Widen16(offset, lo, hi);
  Widen16(static_cast<uint16_t>(offset + apart), static_cast<int16_t>(lo + moved), static_cast<int16_t>(hi + moved));
}

inline uint8_t VideoRead(uint16_t offset) { return sim::theMachine.VideoRead(offset); }
inline void VideoWrite(uint16_t offset, uint8_t v) { sim::theMachine.VideoWrite(offset, v); }
inline void VideoFill(uint16_t offset, uint16_t count, uint8_t v) {
  sim::theMachine.VideoFill(offset, count, v);
}

inline void VideoOr8(uint16_t offset, uint8_t bits) {
  VideoWrite(offset, static_cast<uint8_t>(VideoRead(offset) | bits));
}
inline void VideoXor8(uint16_t offset, uint8_t bits) {
  VideoWrite(offset, static_cast<uint8_t>(VideoRead(offset) ^ bits));
}

inline void VideoOrRun(uint16_t offset, uint16_t count, uint8_t pattern) {
  sim::theMachine.VideoCombineRun<false>(offset, count, pattern);
}

inline void VideoXorRun(uint16_t offset, uint16_t count, uint8_t pattern) {
  sim::theMachine.VideoCombineRun<true>(offset, count, pattern);
}

namespace hosted {

// One row's bytes offset to offset + last: the first combined with left, the last with right
// (a single byte, last 0, with both), those between with the pattern.
template <bool kXor>
void CombineRow(uint16_t offset, uint16_t last, uint8_t left, uint8_t right, uint8_t pattern) {
  const auto combine8 = [](uint16_t at, uint8_t bits) {
    if constexpr (kXor) VideoXor8(at, bits);
    else VideoOr8(at, bits);
  };
  // One byte gets a single combine with the bits common to both edges: 0x3F and 0xFC give 0x3C.
  // Two combines would set or flip bits outside the run.
  if (last == 0) return combine8(offset, static_cast<uint8_t>(left & right));
  combine8(offset, left);
  // With last = 1 the two edge bytes touch and nothing lies between; with last = 5 the run is the
  // 4 bytes from offset + 1.
  if (last > 1)
    sim::theMachine.VideoCombineRun<kXor>(static_cast<uint16_t>(offset + 1), static_cast<uint16_t>(last - 1), pattern);
  combine8(static_cast<uint16_t>(offset + last), right);
}

// Returns the bank value last sent to the port, or 0 when no row was drawn.
template <bool kXor>
uint8_t CombineRowRuns(uint16_t segment, const RowRuns& runs, bool cut, const uint16_t* rowStarts,
                       const uint8_t* banks) {
  uint8_t written = 0;
  uint16_t at = runs.at;
  // The loop ends on equality, so yEnd must not be below y, or y would count through 65535 first.
  // Equal values draw nothing. A row's record is 4 bytes, hence the step of `at`.
  for (uint16_t y = runs.y; y != runs.yEnd; ++y, at = static_cast<uint16_t>(at + 4)) {
    int16_t x1 = static_cast<int16_t>(FarRead16(FarPtr{at, segment}));
    int16_t x2 = static_cast<int16_t>(FarRead16(FarPtr{static_cast<uint16_t>(at + 2), segment}));
    if (cut) {
      if (x1 < runs.left) x1 = runs.left;
      if (x2 > runs.right) x2 = runs.right;
    }
    // An empty run, or one the cut leaves empty, is passed over before the bank is touched: 50 to
    // 60 cut at right = 40 becomes 50 to 40.
    if (x1 > x2) continue;
    written = banks[y & 3];
    PortWrite(Port::BankRegister, written);
    // The shift comes after the cut, so left and right are limits in unshifted coordinates. Four
    // pixels share a byte: shifted ends 5 and 14 give bytes 1 and 3, thus last = 2, with edge
    // masks left[1] and right[2].
    const uint16_t s1 = static_cast<uint16_t>(x1 + runs.shift), s2 = static_cast<uint16_t>(x2 + runs.shift);
    CombineRow<kXor>(static_cast<uint16_t>(rowStarts[y] + (s1 >> 2)), static_cast<uint16_t>((s2 >> 2) - (s1 >> 2)),
                     runs.masks.left[s1 & 3], runs.masks.right[s2 & 3], static_cast<uint8_t>(runs.masks.pattern));
  }
  return written;
}

}  // namespace hosted

inline uint8_t VideoOrRowRuns(uint16_t segment, const RowRuns& runs, bool cut, const uint16_t* rowStarts,
                              const uint8_t* banks) {
  return hosted::CombineRowRuns<false>(segment, runs, cut, rowStarts, banks);
}

inline uint8_t VideoXorRowRuns(uint16_t segment, const RowRuns& runs, bool cut, const uint16_t* rowStarts,
                               const uint8_t* banks) {
  return hosted::CombineRowRuns<true>(segment, runs, cut, rowStarts, banks);
}

inline void VideoToFar(FarPtr dst, uint16_t offset, uint16_t count) {
  sim::theMachine.VideoToFar(dst, offset, count);
}
inline void FarToVideo(uint16_t offset, FarPtr src, uint16_t count) {
  sim::theMachine.FarToVideo(offset, src, count);
}

inline void VideoClearWindow() { sim::theMachine.ClearWindow(); }

inline void PortWrite(Port port, uint8_t v) { sim::theMachine.WritePort(static_cast<uint16_t>(port), v); }
inline uint8_t PortRead(Port port) { return sim::theMachine.ReadPort(static_cast<uint16_t>(port)); }

inline void IntCall(uint8_t vector, IntRegs& regs) { sim::theMachine.Interrupt(vector, regs); }

// A plain flag, not a count: one EnableInterrupts undoes however many calls came before it.
inline void DisableInterrupts() { sim::theMachine.interruptsEnabled = false; }
inline void EnableInterrupts() { sim::theMachine.interruptsEnabled = true; }

inline uint16_t ImageSegment() { return sim::theMachine.imageSegment; }

// The hosted image keeps the standard layout's size.
inline uint16_t ResidentParagraphs() { return 0x4D0; }

}  // namespace gm720::platform
