#pragma once
// The platform functions of the hosted build, over the simulated PC.
#include "platform/hosted/machine.h"

namespace gm720::platform {

inline uint8_t FarRead8(FarPtr p) { return sim::theMachine.ReadByte(p); }

inline uint16_t FarRead16(FarPtr p) { return sim::theMachine.ReadWord(p); }

inline void FarWrite8(FarPtr p, uint8_t v) { sim::theMachine.WriteByte(p, v); }
inline void FarWrite16(FarPtr p, uint16_t v) { sim::theMachine.WriteWord(p, v); }
inline void FarFill16(FarPtr p, uint16_t words, uint16_t v) { sim::theMachine.FillWords(p, words, v); }
inline void FarFill32(FarPtr p, uint16_t pairs, uint32_t v) {
  for (uint16_t i = 0; i < pairs; ++i) {
    const FarPtr at = FarAdd(p, static_cast<uint16_t>(4 * i));
    FarWrite16(at, static_cast<uint16_t>(v));
    FarWrite16(FarAdd(at, 2), static_cast<uint16_t>(v >> 16));
  }
}
inline void FarWiden16(FarPtr p, int16_t lo, int16_t hi) {
  if (lo < static_cast<int16_t>(FarRead16(p))) FarWrite16(p, static_cast<uint16_t>(lo));
  const FarPtr high = FarAdd(p, 2);
  if (hi > static_cast<int16_t>(FarRead16(high))) FarWrite16(high, static_cast<uint16_t>(hi));
}

inline FarView::FarView(uint16_t s) : segment(s) {}
inline uint32_t FarView::Read32(uint16_t offset) const {
  const FarPtr p{offset, segment};
  return FarRead16(p) | uint32_t{FarRead16(FarAdd(p, 2))} << 16;
}
inline void FarView::Widen16(uint16_t offset, int16_t lo, int16_t hi) const {
  FarWiden16(FarPtr{offset, segment}, lo, hi);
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

inline void VideoOrRow(uint16_t offset, uint16_t last, uint8_t left, uint8_t right, uint8_t pattern) {
  if (last == 0) return VideoOr8(offset, static_cast<uint8_t>(left & right));
  VideoOr8(offset, left);
  if (last > 1) VideoOrRun(static_cast<uint16_t>(offset + 1), static_cast<uint16_t>(last - 1), pattern);
  VideoOr8(static_cast<uint16_t>(offset + last), right);
}

inline void VideoXorRow(uint16_t offset, uint16_t last, uint8_t left, uint8_t right, uint8_t pattern) {
  if (last == 0) return VideoXor8(offset, static_cast<uint8_t>(left & right));
  VideoXor8(offset, left);
  if (last > 1) VideoXorRun(static_cast<uint16_t>(offset + 1), static_cast<uint16_t>(last - 1), pattern);
  VideoXor8(static_cast<uint16_t>(offset + last), right);
}

inline void VideoOrSpan(uint16_t rowStart, uint16_t x1, uint16_t x2, const RunMasks& masks) {
  VideoOrRow(static_cast<uint16_t>(rowStart + (x1 >> 2)), static_cast<uint16_t>((x2 >> 2) - (x1 >> 2)),
             masks.left[x1 & 3], masks.right[x2 & 3], static_cast<uint8_t>(masks.pattern));
}

inline void VideoXorSpan(uint16_t rowStart, uint16_t x1, uint16_t x2, const RunMasks& masks) {
  VideoXorRow(static_cast<uint16_t>(rowStart + (x1 >> 2)), static_cast<uint16_t>((x2 >> 2) - (x1 >> 2)),
              masks.left[x1 & 3], masks.right[x2 & 3], static_cast<uint8_t>(masks.pattern));
}

inline void VideoToFar(FarPtr dst, uint16_t offset, uint16_t count) {
  sim::theMachine.VideoToFar(dst, offset, count);
}
inline void FarToVideo(uint16_t offset, FarPtr src, uint16_t count) {
  sim::theMachine.FarToVideo(offset, src, count);
}

inline void VideoClearWindow() { sim::theMachine.ClearWindow(); }

inline void PortWrite(Port port, uint8_t v) {
  sim::theMachine.adapter.WritePort(static_cast<uint16_t>(port), v);
}

inline void IntCall(uint8_t vector, IntRegs& regs) { sim::theMachine.Interrupt(vector, regs); }

inline void DisableInterrupts() { sim::theMachine.interruptsEnabled = false; }
inline void EnableInterrupts() { sim::theMachine.interruptsEnabled = true; }

inline uint16_t ImageSegment() { return sim::theMachine.imageSegment; }

// The hosted image keeps the standard layout's size.
inline uint16_t ResidentParagraphs() { return 0x4D0; }

}  // namespace gm720::platform
