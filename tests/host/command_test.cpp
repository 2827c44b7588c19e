// The gm720 command end to end: its outputs, its exit statuses, its other commands, and
// every script under examples/.
#include "host/command.h"

#include <regex>

#include "host/demo_script.h"
#include "host/harness_support.h"

namespace gm720::host::testing {
namespace {

struct Outcome {
  int status;
  std::string out, err;
};

Outcome Gm720(const std::vector<std::string>& args, Backend* backend = nullptr) {
  std::vector<const char*> argv{"gm720"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  const int status = RunCommand(static_cast<int>(argv.size()), argv.data(), out, err, backend);
  return Outcome{status, out.str(), err.str()};
}

class CommandTest : public ::testing::Test {
 protected:
  ScratchDir dir;

  std::string Script(const std::string& text, const std::string& name = "t.calls") {
    WriteText(dir / name, text);
    return dir / name;
  }
};

TEST_F(CommandTest, RunWritesEveryOutput) {
  HostedBackend backend(&TestDriver);
  const std::string script = Script(
      "OpenGraphics out 4 out\n"
      "NullEntry 1 0x00B5 0x30\n"  // pixel (5, 6) = 3, through bank 0x40
      "NullEntry 2 3 0x5A\n");     // byte 3 of the ScratchBuffer
  const Outcome o = Gm720({"run", script, "--png", dir / "s.png", "--pgm", dir / "s.pgm", "--vram",
                           dir / "v.bin", "--scratch", dir / "scratch.bin", "--port-log", dir / "ports.txt",
                           "--report", "-", "--scale", "3", "--palette", "gray"},
                          &backend);
  ASSERT_EQ(o.status, kExitOk) << o.err;
  EXPECT_EQ(o.err, "");

  const Json report = Json::parse(o.out);
  for (const char* key : {"calls", "state", "info", "adapter", "bios", "dos", "violations"})
    EXPECT_TRUE(report.contains(key)) << key;
  EXPECT_EQ(report["calls"].size(), 4u);

  const Rgb png = ReadPng(dir / "s.png");
  EXPECT_EQ(png.width, 2160);
  EXPECT_EQ(png.height, 1200);
  EXPECT_EQ(png.At(5 * 3 + 2, 6 * 3 + 2), 0xFFFFFFu);
  EXPECT_EQ(ReadBytes(dir / "s.pgm")[13 + 6 * 720 + 5], 3);

  const std::vector<uint8_t> vram = ReadBytes(dir / "v.bin");
  ASSERT_EQ(vram.size(), 131072u);
  EXPECT_EQ(vram[0x10000 + 0xB5], 0x30);

  const std::vector<uint8_t> scratch = ReadBytes(dir / "scratch.bin");
  ASSERT_EQ(scratch.size(), 16384u);
  EXPECT_EQ(scratch[3], 0x5A);

  // One line a port write, in order, as the adapter saw them.
  std::istringstream ports(ReadText(dir / "ports.txt"));
  std::string line;
  size_t n = 0;
  const std::regex form("0x[0-9A-Fa-f]{3} 0x[0-9A-Fa-f]{2}");
  while (std::getline(ports, line)) {
    ASSERT_TRUE(std::regex_match(line, form)) << line;
    ASSERT_LT(n, sim::theMachine.adapter.portLog.size());
    EXPECT_EQ(std::stoul(line.substr(0, 5), nullptr, 16), sim::theMachine.adapter.portLog[n].port);
    EXPECT_EQ(std::stoul(line.substr(6), nullptr, 16), sim::theMachine.adapter.portLog[n].value);
    ++n;
  }
  EXPECT_EQ(n, report["adapter"]["portWrites"].get<size_t>());
  EXPECT_GT(n, 0u);
}

TEST_F(CommandTest, PictureOptionsReachThePngAndTheDirective) {
  struct Case {
    std::vector<std::string> options;
    int width, height;
    uint32_t color;  // of pixel (5, 6), value 3
  };
  for (const Case& c : {Case{{}, 720, 400, 0xAA5500}, Case{{"--aspect"}, 720, 540, 0xAA5500},
                        Case{{"--scale", "2", "--aspect"}, 1440, 1080, 0xAA5500},
                        Case{{"--palette", "000000,111111,222222,#ABCDEF"}, 720, 400, 0xABCDEF},
                        Case{{"--palette", "cga1"}, 720, 400, 0xAAAAAA}}) {
    HostedBackend backend(&TestDriver);
    const std::string script =
        Script("OpenGraphics out 4 out\nNullEntry 1 0x00B5 0x30\n@png " + (dir / "at.png") + "\n");
    std::vector<std::string> args{"run", script, "--png", dir / "s.png"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Outcome o = Gm720(args, &backend);
    ASSERT_EQ(o.status, kExitOk) << o.err;
    for (const char* file : {"s.png", "at.png"}) {
      const Rgb png = ReadPng(dir / file);
      EXPECT_EQ(png.width, c.width) << file;
      EXPECT_EQ(png.height, c.height) << file;
      const int scale = c.width / 720;
      const int row = (6 * c.height + 399) / 400;  // the first PNG row of screen row 6
      EXPECT_EQ(png.At(5 * scale, row), c.color) << file << " " << c.options.size();
      EXPECT_EQ(png.At(5 * scale, row - 1), 0u) << file << " " << c.options.size();
    }
  }
}

TEST_F(CommandTest, ScriptErrorsStopTheRunWithFileAndLine) {
  const std::string script = Script("GetColor\n\nMoveTo 1\n");
  const Outcome o = Gm720({"run", script, "--report", dir / "r.json", "--png", dir / "s.png"});
  EXPECT_EQ(o.status, kExitScript);
  EXPECT_EQ(o.err, script + ":3: MoveTo takes 2 arguments (x, y), got 1\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "r.json"));  // nothing half-done
  EXPECT_FALSE(std::filesystem::exists(dir / "s.png"));
}

TEST_F(CommandTest, ARefusedCallIsAScriptError) {
  HostedBackend backend(&TestDriver);
  const std::string script = Script("GetColor\nNullEntry 5 0 0\n");
  const Outcome o = Gm720({"run", script}, &backend);
  EXPECT_EQ(o.status, kExitScript);
  EXPECT_EQ(o.err, script + ":2: NullEntry: wrong number of argument words\n");
}

TEST_F(CommandTest, ViolationsGiveStatus3WithTheReportAndStandardError) {
  const std::string script =
      Script("# the maxXOut pointer aims at the BIOS data area\nGetScreenExtent ptr:0040:0000 out\n");
  const Outcome o = Gm720({"run", script, "--report", dir / "r.json"});
  EXPECT_EQ(o.status, kExitViolations);
  const Json report = Json::parse(ReadText(dir / "r.json"));
  ASSERT_EQ(report["violations"].size(), 2u);  // both bytes of the word
  EXPECT_EQ(report["violations"][0],
            "line 2, GetScreenExtent: write to 0040:0000, outside the driver's DOS blocks and the host cells "
            "of this call");
  EXPECT_NE(o.err.find(script + ":2: violation in GetScreenExtent: write to 0040:0000"), std::string::npos)
      << o.err;
  EXPECT_EQ(report["calls"][1]["out"]["maxYOut"], 399);
}

TEST_F(CommandTest, ScratchWithoutABufferFailsButWritesTheRest) {
  const std::string script = Script("GetColor\n");
  const Outcome o = Gm720({"run", script, "--scratch", dir / "scratch.bin", "--pgm", dir / "s.pgm"});
  EXPECT_EQ(o.status, kExitScript);
  EXPECT_NE(o.err.find("no ScratchBuffer"), std::string::npos) << o.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "scratch.bin"));
  EXPECT_EQ(ReadBytes(dir / "s.pgm").size(), 13 + 720u * 400u);
}

TEST_F(CommandTest, UsageErrorsGiveStatus2) {
  const std::string script = Script("GetColor\n");
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {},
           {"draw"},
           {"run"},
           {"run", script, "--frobnicate"},
           {"run", script, "--scale", "0"},
           {"run", script, "--palette", "mauve"},
           {"run", dir / "missing.calls"},
           {"run", dir.path().string()},  // a directory is no script
           {"run", script, "--png", dir / "no-such-dir/s.png"},
       }) {
    const Outcome o = Gm720(args);
    std::string joined;
    for (const std::string& a : args) joined += a + " ";
    EXPECT_EQ(o.status, kExitUsage) << joined;
    EXPECT_FALSE(o.err.empty()) << joined;
  }
}

TEST_F(CommandTest, HelpOnEveryCommand) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"run", "--help"}, {"entries", "--help"}, {"demo", "--help"}}) {
    const Outcome o = Gm720(args);
    EXPECT_EQ(o.status, kExitOk) << args[0];
    EXPECT_NE(o.out.find("Usage"), std::string::npos) << o.out;
  }
  EXPECT_NE(Gm720({"run", "--help"}).out.find("--report"), std::string::npos);
}

TEST_F(CommandTest, EntriesListsTheTable) {
  const Outcome o = Gm720({"entries"});
  ASSERT_EQ(o.status, kExitOk);
  std::istringstream lines(o.out);
  std::string line;
  std::getline(lines, line);  // the heading
  int slot = 0;
  while (std::getline(lines, line)) {
    const EntryDescription& e = EntryTable[slot];
    EXPECT_EQ(std::stoi(line), slot) << line;
    EXPECT_NE(line.find(std::string(" ") + e.name + " "), std::string::npos) << line;
    for (int i = 0; i < e.argCount; ++i)
      EXPECT_NE(line.find(std::string(e.args[i].name) + ": "), std::string::npos) << line;
    EXPECT_NE(line.find(" " + std::to_string(e.argBytes) + "  "), std::string::npos) << line;
    ++slot;
  }
  EXPECT_EQ(slot, kEntryCount);
}

TEST_F(CommandTest, DemoRendersItsBuiltInScript) {
  const Outcome o = Gm720({"demo", "-o", dir / "demo.png"});
  ASSERT_EQ(o.status, kExitOk) << o.err;
  const Rgb png = ReadPng(dir / "demo.png");
  EXPECT_EQ(png.width, 720);
  EXPECT_EQ(png.height, 400);
  EXPECT_EQ(std::string(DemoScript()), ReadText(std::string(GM720_SOURCE_DIR) + "/examples/demo.calls"));

  // Without -o, demo.png in the current directory.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::create_directories(dir / "cwd");
  std::filesystem::current_path(dir / "cwd");
  const Outcome plain = Gm720({"demo"});
  std::filesystem::current_path(before);
  EXPECT_EQ(plain.status, kExitOk) << plain.err;
  EXPECT_EQ(ReadBytes(dir / "cwd/demo.png"), ReadBytes(dir / "demo.png"));
}

TEST(Examples, TheDemoReachesEveryEntry) {
  const Script demo = ParseScript(DemoScript(), "demo.calls");
  std::vector<bool> called(kEntryCount, false);
  for (const Statement& s : demo.statements)
    if (s.kind == StatementKind::Call) called[s.slot] = true;
  for (int slot = 0; slot < kEntryCount; ++slot) EXPECT_TRUE(called[slot]) << EntryTable[slot].name;
}

TEST(Examples, EveryScriptRunsCleanly) {
  int scripts = 0;
  for (const auto& file : std::filesystem::directory_iterator(std::string(GM720_SOURCE_DIR) + "/examples")) {
    if (file.path().extension() != ".calls") continue;
    ++scripts;
    ScratchDir dir;
    const Outcome o =
        Gm720({"run", file.path().string(), "--report", dir / "r.json", "--png", dir / "s.png"});
    EXPECT_EQ(o.status, kExitOk) << file.path() << "\n" << o.err;
  }
  EXPECT_GT(scripts, 0);
}

}  // namespace
}  // namespace gm720::host::testing
