#pragma once
// A real-mode address as the host passes it: offset word at the lower address, then segment.
#include <cstdint>

namespace gm720 {

struct FarPtr {
  uint16_t offset = 0;
  uint16_t segment = 0;

  constexpr bool operator==(const FarPtr&) const = default;
};

// Offsets inside one segment wrap at 64 KB, as the CPU's 16-bit address arithmetic does.
constexpr FarPtr FarAdd(FarPtr p, uint16_t bytes) {
  return FarPtr{static_cast<uint16_t>(p.offset + bytes), p.segment};
}

}  // namespace gm720
