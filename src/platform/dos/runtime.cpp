// What the compiled core needs beyond the platform functions: the way in from the entry
// thunks, and the memory helpers the compiler calls for record copies and clears.
#include <cstddef>
#include <cstdint>

#include "entries/entry_table.h"
#include "frame/driver_init.h"
#include "platform/dos/image_abi.h"
#include "state/driver_state.h"

namespace gm720 {

// Called by the thunks on the private stack with the host's argument words copied to it,
// words[0] nearest the return address. Returns what goes to DX:AX.
extern "C" uint32_t gm720_enter_core(uint32_t slot, const uint16_t* words) {
  if (slot == kDriverInitSlot) return DriverInit(FarPtr{words[0], words[1]});
  if (slot >= static_cast<uint32_t>(kEntryCount)) return 0;
  return EntryInvokers[slot](words);
}

}  // namespace gm720

// The direction flag is clear and ES = DS inside the image.
extern "C" void* memcpy(void* dst, const void* src, size_t n) {
  void* d = dst;
  asm volatile("rep movsb (%%esi), %%es:(%%edi)" : "+D"(d), "+S"(src), "+c"(n) : : "memory");
  return dst;
}

extern "C" void* memmove(void* dst, const void* src, size_t n) {
  if (dst <= src) return memcpy(dst, src, n);
  char* d = static_cast<char*>(dst) + n - 1;
  const char* s = static_cast<const char*>(src) + n - 1;
  asm volatile("std\n\trep movsb (%%esi), %%es:(%%edi)\n\tcld" : "+D"(d), "+S"(s), "+c"(n) : : "memory");
  return dst;
}

extern "C" void* memset(void* dst, int v, size_t n) {
  void* d = dst;
  asm volatile("rep stosb %%al, %%es:(%%edi)" : "+D"(d), "+c"(n) : "a"(v) : "memory");
  return dst;
}
