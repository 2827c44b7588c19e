#pragma once
// The entry reference, written from the EntryTable and the entry pages: the list and the
// single pages `gm720 entries` prints, the table as JSON, and the manual's Markdown.
#include <nlohmann/json.hpp>
#include <string>

namespace gm720::host {

using Json = nlohmann::ordered_json;

// One line an entry: slot, name, argument bytes, result register and arguments.
std::string EntryListText();

// What `gm720 entries NAME` prints for the entry in `slot`.
std::string EntryPageText(int slot);

// Every entry by slot: name, slot, argBytes, summary, arguments (name, type, script form,
// meaning), result (register and meaning, or null) and notes.
Json EntriesJson();
Json EntryJson(int slot);

// The ENTRIES section of the manual (docs/entries.md).
std::string EntryReferenceMarkdown();

}  // namespace gm720::host
