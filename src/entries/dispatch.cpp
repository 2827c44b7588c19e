/*
 * Checks the slot and word count against EntryTable, lays the pushed words out as the callee
 * expects them on the stack, and splits the invoker's DX:AX into two words.
 */
#include "entries/dispatch.h"

#include "entries/entry_table.h"

namespace gm720 {

DispatchResult Dispatch(int slot, const uint16_t* pushed, int wordCount) {
  if (slot < 0 || slot >= kEntryCount) return DispatchResult{DispatchStatus::NoSuchSlot, 0, 0};
  // This check also bounds the copy below: the largest entry, DrawBitmap, takes 18 bytes, nine
  // words, which just fill stack.
  if (wordCount * 2 != EntryTable[slot].argBytes) return DispatchResult{DispatchStatus::WrongWordCount, 0, 0};

  // The last word pushed lies nearest the return address.
  uint16_t stack[9] = {};
  for (int i = 0; i < wordCount; ++i) stack[i] = pushed[wordCount - 1 - i];
  const uint32_t dxax = EntryInvokers[slot](stack);
  return DispatchResult{DispatchStatus::Ok, static_cast<uint16_t>(dxax), static_cast<uint16_t>(dxax >> 16)};
}

const char* DispatchStatusText(DispatchStatus status) {
  switch (status) {
    case DispatchStatus::Ok: return "ok";
    case DispatchStatus::NoSuchSlot: return "no such slot";
    case DispatchStatus::WrongWordCount: return "wrong number of argument words";
  }
  return "unknown";
}

}  // namespace gm720
