// The entry pages against the EntryTable, and what `gm720 entries` prints from them.
#include "host/entry_reference.h"

#include "host/command.h"
#include "host/entry_pages.h"
#include "host/harness_support.h"

namespace gm720::host::testing {
namespace {

// One finished run of the command: the exit status and the text written to each stream. The tests
// get it from Gm720 and hold it against EntryTable and kEntryPages, or against literal text where
// the wording and layout are what is checked.
struct Outcome {
  int status;
  std::string out, err;
};

// Runs the command inside the test process, with "gm720" as argv[0] as a shell would pass it. argv
// only borrows the strings of args, which stay alive until RunCommand returns.
Outcome Gm720(const std::vector<std::string>& args) {
  std::vector<const char*> argv{"gm720"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  const int status = RunCommand(static_cast<int>(argv.size()), argv.data(), out, err);
  return Outcome{status, out.str(), err.str()};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A renamed, added or moved entry or argument must take its page along.
TEST(EntryPagesTest, FollowTheTableSlotBySlot) {
  for (int slot = 0; slot < kEntryCount; ++slot) {
    const EntryDescription& e = EntryTable[slot];
    const EntryPage& page = kEntryPages[slot];
    SCOPED_TRACE(e.name);
    EXPECT_STREQ(page.name, e.name);
    EXPECT_NE(*page.summary, '\0');
    // Must stop the test here: the loop below indexes page.args by the table's count, and a
    // shorter page would be read past its end.
    ASSERT_EQ(page.args.size(), size_t{e.argCount});
    for (int i = 0; i < e.argCount; ++i) {
      EXPECT_STREQ(page.args[i].name, e.args[i].name);
      EXPECT_NE(*page.args[i].meaning, '\0') << e.args[i].name;
    }
    // A null result text stands for "returns nothing", so it must be null exactly where the table
    // says None.
    EXPECT_EQ(page.result != nullptr, e.result != ResultKind::None);
  }
}

TEST(EntriesCommandTest, PrintsOneEntrysPage) {
  const Outcome o = Gm720({"entries", "DrawTrack"});
  ASSERT_EQ(o.status, kExitOk) << o.err;
  EXPECT_TRUE(o.out.starts_with("DrawTrack, slot 41\n")) << o.out;
  EXPECT_NE(o.out.find("\n    DrawTrack x1 y1 x2 y2 width mode\n"), std::string::npos) << o.out;
  // Six argument words of 2 bytes each make the 12 bytes.
  EXPECT_NE(o.out.find("Arguments, leftmost first (12 bytes):\n  x1 (int16)\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("0 outline, 2 filled with round ends"), std::string::npos) << o.out;
  EXPECT_EQ(o.out.find('`'), std::string::npos) << "Markdown quotes reach the terminal";
  // size() counts bytes, so a character outside ASCII would use up more than one of the 80.
  for (const std::string& line : Lines(o.out)) EXPECT_LE(line.size(), 80u) << line;

  const Outcome text = Gm720({"entries", "DrawText"});
  EXPECT_NE(text.out.find("text (FarPtr to CountedString; in a script \"text\")"), std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("lower-left pixel"), std::string::npos) << text.out;
  EXPECT_NE(Gm720({"entries", "GetScratchBuffer"}).out.find("Result: DX:AX = the ScratchBuffer"),
            std::string::npos);
}

TEST(EntriesCommandTest, RefusesAnUnknownName) {
  const Outcome o = Gm720({"entries", "drawline"});
  EXPECT_EQ(o.status, kExitUsage);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err,
            "gm720: entries: unknown entry 'drawline' (names are case-sensitive: DrawLine); gm720 entries lists "
            "them\n");
  // A name that differs by more than case gets a suggestion instead of the hint about case.
  EXPECT_NE(Gm720({"entries", "SetColour"}).err.find("(did you mean SetColor?)"), std::string::npos);
}

TEST(EntriesCommandTest, PrintsTheTableAsJson) {
  const Outcome o = Gm720({"entries", "--json"});
  ASSERT_EQ(o.status, kExitOk) << o.err;
  const Json table = Json::parse(o.out);
  // The loop and the fixed slots below index the array, so its length has to hold first.
  ASSERT_EQ(table.size(), size_t{kEntryCount});
  for (int slot = 0; slot < kEntryCount; ++slot) {
    const Json& j = table[slot];
    EXPECT_EQ(j["slot"], slot);
    EXPECT_EQ(j["name"], EntryTable[slot].name);
    EXPECT_EQ(j["argBytes"], EntryTable[slot].argBytes);
    EXPECT_EQ(j["arguments"].size(), size_t{EntryTable[slot].argCount});
  }
  EXPECT_EQ(table[4]["result"]["register"], "DX:AX");
  EXPECT_TRUE(table[1]["result"].is_null());
  // Compares the whole object, so an additional key fails as well as a wrong value.
  EXPECT_EQ(table[0]["arguments"][0], (Json{{"name", "scratchSegOut"},
                                            {"type", "FarPtr to uint16, written"},
                                            {"script", "out"},
                                            {"meaning", kEntryPages[0].args[0].meaning}}));

  const Json one = Json::parse(Gm720({"entries", "SetColor", "--json"}).out);
  // With a name, the output is that entry's object itself, not an array of one.
  EXPECT_EQ(one, table[8]);
}

TEST(EntriesCommandTest, ListsEveryEntryOnALine) {
  const std::vector<std::string> lines = Lines(Gm720({"entries"}).out);
  // One line comes on top of the entries, ahead of slot 28 at least, which is therefore found at
  // index 29.
  ASSERT_EQ(lines.size(), size_t{kEntryCount} + 1);
  EXPECT_EQ(lines[29],
            "  28  DrawLine                 8  -       x1: int16, y1: int16, x2: int16, y2: int16");
}

}  // namespace
}  // namespace gm720::host::testing
