#pragma once
// Calling an entry by slot, as a host's far call through the EntryTable would.
#include <cstdint>

namespace gm720 {

enum class DispatchStatus : uint8_t { Ok, NoSuchSlot, WrongWordCount };

struct DispatchResult {
  DispatchStatus status;
  uint16_t ax;
  uint16_t dx;
};

// `pushed` holds the argument words in the order the host pushes them: leftmost argument
// first, and of a far pointer the segment before the offset.
DispatchResult Dispatch(int slot, const uint16_t* pushed, int wordCount);

const char* DispatchStatusText(DispatchStatus status);

}  // namespace gm720
