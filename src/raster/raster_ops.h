#pragma once
// What the raster primitives share: the RasterOp chosen once per call, the read-combine-write
// of one frame byte, and the walk along one row (edge masks at the ends, whole bytes between).
#include <cstdint>
#include <type_traits>

#include "adapter/color.h"
#include "adapter/frame_buffer.h"
#include "platform/platform.h"
#include "state/driver_state.h"

namespace gm720::raster {

// Runs `body` with the combine type of the current RasterOp: the one decision of a call.
template <class Body>
inline void WithRasterOp(Body body) {
  if (state.rasterOp == RasterOp::Xor) body(XorCombine{});
  else body(OrCombine{});
}

template <class Op>
inline void Combine(uint16_t offset, uint8_t bits) {
  if constexpr (std::is_same_v<Op, XorCombine>) platform::VideoXor8(offset, bits);
  else platform::VideoOr8(offset, bits);
}

// `count` whole bytes of `pattern`, through the platform's block helpers.
template <class Op>
[[gnu::always_inline]] inline void CombineRun(uint16_t offset, uint16_t count, uint8_t pattern) {
  if constexpr (std::is_same_v<Op, XorCombine>) platform::VideoXorRun(offset, count, pattern);
  else platform::VideoOrRun(offset, count, pattern);
}

// The three ways a row can be changed. Mask applies a partial byte, Whole a run of bytes.
template <class Op>
struct DrawBytes {
  uint8_t pattern;
  void Mask(uint16_t offset, uint8_t m) const { Combine<Op>(offset, static_cast<uint8_t>(m & pattern)); }
  void Whole(uint16_t offset, uint16_t count) const { CombineRun<Op>(offset, count, pattern); }
};

struct EraseBytes {
  void Mask(uint16_t offset, uint8_t m) const {
    platform::VideoWrite(offset, static_cast<uint8_t>(platform::VideoRead(offset) & ~m));
  }
  void Whole(uint16_t offset, uint16_t count) const { platform::VideoFill(offset, count, 0x00); }
};

struct InvertBytes {
  void Mask(uint16_t offset, uint8_t m) const {
    platform::VideoWrite(offset, static_cast<uint8_t>(platform::VideoRead(offset) ^ m));
  }
  void Whole(uint16_t offset, uint16_t count) const { platform::VideoXorRun(offset, count, 0xFF); }
};

// Pixels x1..x2 (x1 <= x2) of the row whose byte of x1 is at `offset`: a partial first byte
// by its mask, the whole bytes as one run, the last byte by its mask.
template <class Bytes>
inline void RunAlongRow(const Bytes& bytes, uint16_t offset, uint16_t x1, uint16_t x2) {
  const uint16_t p = x1 & 3;
  uint16_t whole = static_cast<uint16_t>((x2 >> 2) - (x1 >> 2));  // the first byte to the last's left
  if (p != 0) {
    if (whole == 0) {  // both ends in one byte
      bytes.Mask(offset, static_cast<uint8_t>(LeftEdgeMask[p] & RightEdgeMask[x2 & 3]));
      return;
    }
    bytes.Mask(offset, LeftEdgeMask[p]);
    ++offset;
    --whole;
  }
  if (whole != 0) bytes.Whole(offset, whole);
  bytes.Mask(static_cast<uint16_t>(offset + whole), RightEdgeMask[x2 & 3]);
}

}  // namespace gm720::raster
