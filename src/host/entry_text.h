#pragma once
// The EntryTable's argument kinds and results in words, as `gm720 entries` and the
// playground's entry list show them.
#include "entries/entry_table.h"

namespace gm720::host {

const char* ArgKindText(ArgKind kind);
const char* ResultText(ResultKind result);  // "-", "AL", "AX" or "DX:AX"

}  // namespace gm720::host
