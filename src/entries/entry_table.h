#pragma once
// The 52 entries a host reaches through the image's EntryTable: for each slot its name,
// its arguments (leftmost first, as the host pushes them), the bytes it removes and its
// result, and the function that serves it. Everything that calls entries derives from this
// one list: the dispatcher, the call-script parser, the real-mode thunks and the tests.
#include <cstdint>

#include "frame/image_layout.h"

namespace gm720 {

enum class ArgKind : uint8_t {
  Int16,
  Uint16,
  Byte,           // one word pushed, only its low byte read
  CountedString,  // far pointer to a count byte and the characters
  ZString,        // far pointer to a zero-terminated string
  PointList,      // far pointer to (x, y) word pairs
  Bitmap,         // far pointer to one-bit image rows
  WordOut,        // far pointer to a word the entry writes
  ByteOut,        // far pointer to a byte the entry writes
  DescriptorOut,  // far pointer to a 6-byte row-capture descriptor the entry writes
};

constexpr bool IsFarPointer(ArgKind k) { return k >= ArgKind::CountedString; }
constexpr uint8_t ArgWords(ArgKind k) { return IsFarPointer(k) ? 2 : 1; }

enum class ResultKind : uint8_t { None, Byte, Word, FarPointer };  // none, AL, AX, DX:AX

struct ArgDescription {
  const char* name;
  ArgKind kind;
};

struct EntryDescription {
  const char* name;
  uint8_t argBytes;
  ResultKind result;
  uint8_t argCount;
  ArgDescription args[8];
};

// The descriptions by slot: what the hosted build's parser, listing and checks read.
extern const EntryDescription (&EntryTable)[kEntryCount];

// Calls the entry with the argument words as they lie on the host's stack: words[0] is the
// word nearest the return address (the rightmost argument). Returns DX:AX.
using EntryInvoke = uint32_t (*)(const uint16_t* words);

// The function behind each slot, from the same list as EntryTable but apart from it: the
// image's thunks need only these, so its link leaves the names and arguments out.
extern const EntryInvoke (&EntryInvokers)[kEntryCount];

// The slot of the entry with this name, or -1.
int FindEntry(const char* name);

}  // namespace gm720
