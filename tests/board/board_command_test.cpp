/*
 * Calls BoardCommand in the test's own process with made-up argument lists and checks its exit
 * status, its two output streams and the files it leaves. The fixture gives each test a directory
 * of its own for inputs and results. One test plays the written script back through the run
 * command, and the last compares the options listed by the help with the manual.
 */
#include "board/board_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "host/command.h"
#include "host/run_command.h"

namespace gm720::board {
namespace {

struct Outcome {
  int status;
  std::string out, err;
};

// Puts the command's name in front, as argv[0], and catches both streams. The pointers in argv
// refer to the strings of args, which outlive the call.
Outcome Board(const std::vector<std::string>& args) {
  std::vector<const char*> argv{"board"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  const int status = BoardCommand(static_cast<int>(argv.size()), argv.data(), out, err);
  return {status, out.str(), err.str()};
}

class BoardCommandTest : public ::testing::Test {
 protected:
  // The process id and the test's name keep tests that run at the same time out of each other's
  // files.
  std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) /
                              ("gm720-board-" + std::to_string(::getpid()) + "-" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Write(const std::string& name, const std::string& text) {
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before its path is handed on.
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  }
};

TEST_F(BoardCommandTest, WritesTheScriptAndThePicture) {
  const std::string gbr = Write("top.gbr", "%FSLAX24Y24*%%MOIN*%%ADD10C,0.05*%D10*X10000Y10000D03*M02*");
  const std::string drl = Write("d.drl", "M48\nINCH\nT1C0.02\n%\nT1\nX1.0Y1.0\nM30\n");
  const std::string png = (dir / "b.png").string();
  // With -o - the script goes to the output stream, which leaves the summary to the error stream.
  const Outcome o = Board({gbr, "--drill", drl, "--dpi", "100", "--origin", "0,0", "-o", "-", "--png", png});
  EXPECT_EQ(o.status, host::kExitOk) << o.err;
  // At 100 dpi the pad at (1, 1) in has its centre at x = 100, y = 400 - 100 = 300, and its 0.05
  // in are 5 pixels: the centre and 2 on either side.
  EXPECT_NE(o.out.find("DrawOblong 100 300 2 2 1"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("EraseRect"), std::string::npos);
  EXPECT_NE(o.err.find("0 violations"), std::string::npos) << o.err;
  // The picture is the screen the script draws when gm720 run runs it.
  const std::string script = Write("b.calls", o.out);
  const char* run[] = {"gm720", "run", script.c_str(), "--expect", png.c_str(), "-q"};
  std::ostringstream out, err;
  EXPECT_EQ(host::RunCommand(6, run, out, err), host::kExitOk) << err.str();
}

TEST_F(BoardCommandTest, RefusesWhatItCannotRead) {
  const std::string good = Write("good.gbr", "%FSLAX24Y24*%%ADD10C,0.05*%D10*X0Y0D03*M02*");
  const std::string bad = Write("bad.gbr", "%FSLAX24Y24*%\nD10*\n");
  const std::string badDrill = Write("bad.drl", "M48\nT1\n");
  // All cases share this path and none may create it.
  const std::string out = (dir / "x.calls").string();
  // A file that is read but has wrong contents gives kExitScript with its name and line; a wrong
  // option or a file that can't be opened gives kExitUsage.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{bad, "-o", out}, host::kExitScript, bad + ":2: expected an aperture defined"},
      {{good, "--drill", badDrill, "-o", out}, host::kExitScript, badDrill + ":2: expected tool T1"},
      {{(dir / "none.gbr").string(), "-o", out}, host::kExitUsage, "cannot read"},
      {{good, "--origin", "1;2", "-o", out}, host::kExitUsage, "--origin: expected two numbers"},
      {{good, "--only", "vias", "-o", out}, host::kExitUsage, "--only: expected pads"},
      {{good}, host::kExitUsage, "give -o FILE"},
      {{good, "--zoom", "46", "-o", out}, host::kExitUsage, "--zoom"},
  };
  for (const Case& c : cases) {
    const Outcome o = Board(c.args);
    EXPECT_EQ(o.status, c.status) << o.err;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    EXPECT_FALSE(std::filesystem::exists(out)) << "nothing written for " << c.args[0];
  }
}

// Every option of gm720 board is described in the manual's section on it.
TEST(BoardManual, DescribesEveryOption) {
  std::ifstream in(std::string(GM720_SOURCE_DIR) + "/docs/gm720.md");
  std::stringstream s;
  s << in.rdbuf();
  const std::string manual = s.str();
  const size_t start = manual.find("\n## gm720 board\n");
  // Also stops here when the manual could not be opened, since its text is then empty.
  ASSERT_NE(start, std::string::npos);
  // The section runs to the next first-level heading, or to the end of the manual if none follows.
  const std::string section = manual.substr(start, manual.find("\n# ", start + 1) - start);
  const Outcome help = Board({"--help"});
  EXPECT_EQ(help.status, 0);
  std::istringstream lines(help.out.substr(help.out.find("\nOptions:\n")));
  int options = 0;
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("  -")) continue;
    // Takes the text from the dash to the next space and splits it at commas: a line starting with
    // "  -h,--help " gives -h and --help.
    std::istringstream names(line.substr(2, line.find(' ', 2) - 2));
    for (std::string name; std::getline(names, name, ',');) {
      if (name == "-h" || name == "--help") continue;
      ++options;
      // The name must stand in a list item, alone or after other quoted names, and end at a space
      // or a backquote, so a longer option that merely begins with it doesn't count.
      EXPECT_TRUE(std::regex_search(section, std::regex("\n- (`[^`]*`, )*`" + name + "[ `]"))) << name;
    }
  }
  // Without a minimum, a change in the help's layout that matched no line would let the loop pass
  // having checked nothing.
  EXPECT_GE(options, 7);
}

}  // namespace
}  // namespace gm720::board
