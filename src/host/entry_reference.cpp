/*
 * Turns the EntryTable and kEntryPages into the entry reference in three forms: terminal text,
 * JSON and Markdown. Names, argument kinds and byte counts come from the table, and the prose
 * comes from the page at the same slot and argument index. Terminal and JSON prose passes through
 * Plain, while Markdown takes it as written, with its backquotes. The functions that take a slot
 * use it to index both arrays unchecked, so callers must pass 0 to kEntryCount - 1.
 */
#include "host/entry_reference.h"

#include <cstdio>

#include "entries/entry_table.h"
#include "host/entry_pages.h"
#include "host/entry_text.h"

namespace gm720::host {

namespace {

// How a call script writes a far-pointer argument, or nullptr for a number (ptr:SSSS:OOOO,
// which fits every far pointer, is left out).
const char* ScriptForm(ArgKind kind) {
  // There is no default case, so a compiler can warn when a new ArgKind is not handled here; the
  // question mark after the switch covers a value outside the list.
  switch (kind) {
    case ArgKind::Int16:
    case ArgKind::Uint16:
    case ArgKind::Byte: return nullptr;
    case ArgKind::CountedString: return "\"text\"";
    case ArgKind::ZString: return "\"text\"";
    case ArgKind::PointList: return "words:x,y,dx,dy,...";
    case ArgKind::Bitmap: return "bytes:HEX";
    case ArgKind::WordOut:
    case ArgKind::ByteOut:
    case ArgKind::DescriptorOut: return "out";
  }
  return "?";
}

std::string Synopsis(const EntryDescription& e) {
  std::string text = e.name;
  for (int i = 0; i < e.argCount; ++i) text += std::string(" ") + e.args[i].name;
  return text;
}

// The pages mark names with backquotes for Markdown; a terminal shows them plain.
std::string Plain(const char* text) {
  // Drops every backquote, paired or not, and needs a non-null, zero-terminated string.
  std::string plain;
  for (const char* c = text; *c != '\0'; ++c)
    if (*c != '`') plain += *c;
  return plain;
}

// Breaks text into lines of at most `width` characters, each after `indent`.
std::string Wrapped(const std::string& text, size_t width, const std::string& indent) {
  // Splits at spaces only. A word longer than the width is not broken and gets a line of its own.
  std::string out, line;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    // The width includes the indent: with indent 2, a line of 72 characters and a word of 5, the
    // sum is 2 + 72 + 1 + 5 = 80, which fits in 80; a word of 6 starts a new line.
    if (!line.empty() && indent.size() + line.size() + 1 + word.size() > width) {
      out += indent + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    // After the last word this is one past the text's size, which ends the loop.
    at = end + 1;
  }
  if (!line.empty()) out += indent + line + "\n";
  return out;
}

std::string ResultLine(const EntryPage& page) { return page.result ? page.result : "none"; }

}  // namespace

std::string EntryListText() {
  std::string text = "slot  entry                bytes  result  arguments, leftmost first\n";
  for (int slot = 0; slot < kEntryCount; ++slot) {
    const EntryDescription& e = EntryTable[slot];
    std::string args;
    for (int i = 0; i < e.argCount; ++i)
      args += (i ? ", " : "") + std::string(e.args[i].name) + ": " + ArgKindText(e.args[i].kind);
    char head[64];
    // The columns take 42 characters, matching the heading above. A name over 20 characters is not
    // cut but pushes the rest right, and snprintf cuts the whole at 63.
    std::snprintf(head, sizeof head, "%4d  %-20s %5d  %-6s  ", slot, e.name, e.argBytes,
                  ResultText(e.result));
    text += head + (args.empty() ? std::string("none") : args) + "\n";
  }
  return text;
}

std::string EntryPageText(int slot) {
  const EntryDescription& e = EntryTable[slot];
  const EntryPage& page = kEntryPages[slot];
  std::string text = std::string(e.name) + ", slot " + std::to_string(slot) + "\n\n";
  text += Wrapped(Plain(page.summary), 80, "  ") + "\n    " + Synopsis(e) + "\n\n";
  text += "Arguments, leftmost first (" + std::to_string(e.argBytes) +
          " bytes):" + (e.argCount ? "\n" : " none\n");
  for (int i = 0; i < e.argCount; ++i) {
    const ArgDescription& a = e.args[i];
    const char* form = ScriptForm(a.kind);
    text += "  " + std::string(a.name) + " (" + ArgKindText(a.kind) +
            (form ? std::string("; in a script ") + form : "") + ")\n";
    text += Wrapped(Plain(page.args[i].meaning), 80, "      ");
  }
  // The result is not wrapped, so it stays on one line whatever its length.
  text += "\nResult: " + Plain(ResultLine(page).c_str()) + "\n";
  if (*page.notes != '\0') text += "\n" + Wrapped(Plain(page.notes), 80, "  ");
  return text;
}

Json EntryJson(int slot) {
  const EntryDescription& e = EntryTable[slot];
  const EntryPage& page = kEntryPages[slot];
  Json args = Json::array();
  for (int i = 0; i < e.argCount; ++i) {
    const char* form = ScriptForm(e.args[i].kind);
    args.push_back({{"name", e.args[i].name},
                    {"type", ArgKindText(e.args[i].kind)},
                    {"script", form ? form : "number"},
                    {"meaning", Plain(page.args[i].meaning)}});
  }
  // Stays JSON null for an entry without a result. The table's ResultKind decides here, while the
  // text forms go by the page's result string, so the two must agree.
  Json result = nullptr;
  if (e.result != ResultKind::None)
    result = {{"register", ResultText(e.result)}, {"meaning", Plain(ResultLine(page).c_str())}};
  return Json{
      {"slot", slot},      {"name", e.name},   {"argBytes", e.argBytes},    {"summary", Plain(page.summary)},
      {"arguments", args}, {"result", result}, {"notes", Plain(page.notes)}};
}

Json EntriesJson() {
  Json entries = Json::array();
  for (int slot = 0; slot < kEntryCount; ++slot) entries.push_back(EntryJson(slot));
  return entries;
}

std::string EntryReferenceMarkdown() {
  // The 52 below is plain text and does not follow kEntryCount.
  std::string md =
      "<!-- Written from the EntryTable by gm720_entry_reference; the build checks it. -->\n"
      "# ENTRIES\n\n"
      "The driver's 52 entries by slot, as `gm720 entries NAME` prints them. A call script names "
      "the entry and gives its arguments leftmost first; world coordinates are signed 16-bit "
      "units, mapped to the screen through the clip window, the zoom and the viewport origin.\n";
  for (int slot = 0; slot < kEntryCount; ++slot) {
    const EntryDescription& e = EntryTable[slot];
    const EntryPage& page = kEntryPages[slot];
    md += "\n## " + std::string(e.name) + "\n\n";
    md += "Slot " + std::to_string(slot) + ". " + page.summary + "\n\n";
    md += "```\n" + Synopsis(e) + "\n```\n\n";
    for (int i = 0; i < e.argCount; ++i) {
      const ArgDescription& a = e.args[i];
      const char* form = ScriptForm(a.kind);
      md += "- `" + std::string(a.name) + "` (" + ArgKindText(a.kind) +
            (form ? std::string("; in a script `") + form + "`" : "") + "): " + page.args[i].meaning + "\n";
    }
    // The blank line ends the list; without it Markdown would join the result line to the last
    // argument.
    if (e.argCount > 0) md += "\n";
    md += "Result: " + ResultLine(page) + ". Argument bytes: " + std::to_string(e.argBytes) + ".\n";
    if (*page.notes != '\0') md += "\n" + std::string(page.notes) + "\n";
  }
  return md;
}

}  // namespace gm720::host
