#pragma once
// What the image's entry thunks and the core agree on, beside the EntryTable itself.
#include <cstdint>

namespace gm720 {

// The thunk reached by the jump at offset 0 passes this in place of a slot.
inline constexpr uint32_t kDriverInitSlot = 0xFFFF;

}  // namespace gm720
