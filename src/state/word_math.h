#pragma once
// 16-bit arithmetic as the host's world coordinates use it: sums and differences wrap at
// 16 bits. Written out so that a wrap is visible in the code and never signed overflow.
#include <cstdint>

namespace gm720 {

constexpr int16_t Wrap16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }
constexpr int16_t Add16(int16_t a, int16_t b) { return Wrap16(int32_t{a} + b); }
constexpr int16_t Sub16(int16_t a, int16_t b) { return Wrap16(int32_t{a} - b); }

constexpr int16_t Min16(int16_t a, int16_t b) { return a < b ? a : b; }
constexpr int16_t Max16(int16_t a, int16_t b) { return a > b ? a : b; }
constexpr int32_t Min32(int32_t a, int32_t b) { return a < b ? a : b; }
constexpr int32_t Max32(int32_t a, int32_t b) { return a > b ? a : b; }
// The magnitude of a difference or sum of 16-bit values, which 32 bits hold exactly.
constexpr int32_t Abs32(int32_t v) { return v < 0 ? -v : v; }

}  // namespace gm720
