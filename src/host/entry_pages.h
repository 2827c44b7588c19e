#pragma once
// What a user reads about each entry beside what the EntryTable says of it: what it does,
// what each argument means and what its result holds. Kept by slot in the EntryTable's order
// and with its argument names (a test holds the two lists together); the manual's entry
// reference and `gm720 entries NAME` are written from both.
#include <vector>

#include "frame/image_layout.h"

namespace gm720::host {

struct ArgumentPage {
  const char* name;  // as in the EntryTable
  const char* meaning;
};

struct EntryPage {
  const char* name;
  const char* summary;  // one sentence
  std::vector<ArgumentPage> args;
  const char* result;  // what AL, AX or DX:AX holds; nullptr for an entry without a result
  const char* notes;   // what else a user needs to know to get a picture; may be empty
};

// By slot. `text` in backquotes is a name or a script fragment.
extern const EntryPage kEntryPages[kEntryCount];

}  // namespace gm720::host
