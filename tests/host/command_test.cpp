// The gm720 command end to end: its outputs, its exit statuses, its other commands, and
// every script under examples/.
#include "host/command.h"

#include <algorithm>
#include <map>
#include <regex>

#include "host/demo_script.h"
#include "host/harness_support.h"
#include "host/version.h"

namespace gm720::host::testing {
namespace {

// What one run of the command leaves behind: its exit status and the whole of both output streams,
// held as text even when the output is a binary picture.
struct Outcome {
  int status;
  std::string out, err;
};

// Runs the command inside the test process, with string streams in place of the three standard
// ones, so no program is started and nothing reaches the terminal. A test passes its own backend
// when it needs the test driver or a particular simulated PC; with none given, scripts still run.
Outcome Gm720(const std::vector<std::string>& args, Backend* backend = nullptr,
              const std::string& input = "") {
  // argv holds bare pointers into the strings of args, which the caller keeps alive until
  // RunCommand returns. Its first element is the program name, as main would get it, so the count
  // passed is one more than args.size().
  std::vector<const char*> argv{"gm720"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  std::istringstream in(input);
  const int status = RunCommand(static_cast<int>(argv.size()), argv.data(), out, err, backend, nullptr, &in);
  return Outcome{status, out.str(), err.str()};
}

// A standard output that takes nothing, as a closed one does.
class ClosedBuffer : public std::streambuf {
  // The class sets up no buffer, so the first character written already lands here. Returning eof
  // makes the ostream above it set its bad bit, which is how the command can tell that its output
  // went nowhere.
  int overflow(int) override { return traits_type::eof(); }
};

// Each test gets a fixture of its own, and with it a directory of its own, so the fixed file names
// used below do not meet between tests.
class CommandTest : public ::testing::Test {
 protected:
  ScratchDir dir;

  // Writes the text and returns the path to pass on the command line. A second call with the
  // default name overwrites the first script, so a test that needs two at once names one of them.
  std::string Script(const std::string& text, const std::string& name = "t.calls") {
    WriteText(dir / name, text);
    return dir / name;
  }
};

TEST_F(CommandTest, RunWritesEveryOutput) {
  HostedBackend backend(&TestDriver);
  // Offset 0xB5 is 181, or 180 + 1. A row of 720 pixels at four to a byte takes 180 bytes, so this
  // is byte 1 of its row, holding pixels 4 to 7. In 0x30 the second pair of bits from the top is
  // 3, which is pixel 5.
  const std::string script = Script(
      "OpenGraphics out 4 out\n"
      "NullEntry 1 0x00B5 0x30\n"  // pixel (5, 6) = 3, through bank 0x40
      "NullEntry 2 3 0x5A\n");     // byte 3 of the ScratchBuffer
  // Asks for every kind of output in one run. Only the report goes to standard output, so o.out
  // can be parsed as JSON with nothing else mixed in.
  const Outcome o = Gm720({"run", script, "--png", dir / "s.png", "--pgm", dir / "s.pgm", "--vram",
                           dir / "v.bin", "--scratch", dir / "scratch.bin", "--port-log", dir / "ports.txt",
                           "--report", "-", "--scale", "3", "--palette", "gray", "--quiet"},
                          &backend);
  // An assertion, not an expectation: the rest of the test reads files that a failed run may not
  // have written.
  ASSERT_EQ(o.status, kExitOk) << o.err;
  EXPECT_EQ(o.err, "");

  const Json report = Json::parse(o.out);
  for (const char* key : {"calls", "state", "info", "adapter", "bios", "dos", "violations"})
    EXPECT_TRUE(report.contains(key)) << key;
  EXPECT_EQ(report["schemaVersion"], kReportSchemaVersion);
  EXPECT_EQ(report["tool"], Json({{"name", "gm720"}, {"version", Version()}}));
  EXPECT_EQ(report["script"], script);
  EXPECT_TRUE(report["error"].is_null());
  // Three calls in the script and the harness's DriverInit before them, so index 0 is DriverInit,
  // 1 is OpenGraphics, and 2 and 3 are the two NullEntry calls.
  EXPECT_EQ(report["calls"].size(), 4u);
  EXPECT_EQ(report["calls"][2]["pixelsChanged"], 1);  // (5, 6), through one bank write
  EXPECT_EQ(report["calls"][2]["bankWrites"], 1);
  EXPECT_EQ(report["calls"][3]["pixelsChanged"], 0);  // the ScratchBuffer is no screen

  const Rgb png = ReadPng(dir / "s.png");
  EXPECT_EQ(png.width, 2160);
  EXPECT_EQ(png.height, 1200);
  // At scale 3 pixel (5, 6) becomes the block from (15, 18) to (17, 20). The corner farthest from
  // the origin is read, which a picture shifted or scaled too little would miss. Value 3 is white
  // in the gray palette.
  EXPECT_EQ(png.At(5 * 3 + 2, 6 * 3 + 2), 0xFFFFFFu);
  // The PGM header "P5", "720 400", "3", each ended by a newline, is 3 + 8 + 2 = 13 bytes. One
  // byte a pixel follows, holding the value 0 to 3 itself, so neither --scale nor --palette
  // touches this file.
  EXPECT_EQ(ReadBytes(dir / "s.pgm")[13 + 6 * 720 + 5], 3);

  const std::vector<uint8_t> vram = ReadBytes(dir / "v.bin");
  // Two banks of 65536 bytes one after the other; the second, bank 0x40, starts at 0x10000.
  ASSERT_EQ(vram.size(), 131072u);
  EXPECT_EQ(vram[0x10000 + 0xB5], 0x30);

  const std::vector<uint8_t> scratch = ReadBytes(dir / "scratch.bin");
  ASSERT_EQ(scratch.size(), 16384u);
  EXPECT_EQ(scratch[3], 0x5A);

  // One line a port write, in order, as the adapter saw them.
  std::istringstream ports(ReadText(dir / "ports.txt"));
  std::string line;
  size_t n = 0;
  // The fixed widths matter below: characters 0 to 4 are the port, 5 is the blank, and the value
  // starts at 6.
  const std::regex form("0x[0-9A-Fa-f]{3} 0x[0-9A-Fa-f]{2}");
  while (std::getline(ports, line)) {
    ASSERT_TRUE(std::regex_match(line, form)) << line;
    // Checked before the log is indexed, so a file with too many lines stops the test instead of
    // reading past the end of the log.
    ASSERT_LT(n, sim::theMachine.adapter.portLog.size());
    EXPECT_EQ(std::stoul(line.substr(0, 5), nullptr, 16), sim::theMachine.adapter.portLog[n].port);
    EXPECT_EQ(std::stoul(line.substr(6), nullptr, 16), sim::theMachine.adapter.portLog[n].value);
    ++n;
  }
  // The loop alone would accept a file that ends early. The count must match the report too, and
  // must not be zero, or an empty log would pass.
  EXPECT_EQ(n, report["adapter"]["portWrites"].get<size_t>());
  EXPECT_GT(n, 0u);
}

TEST_F(CommandTest, PictureOptionsReachThePngAndTheDirective) {
  // One set of picture options with the size and colour they must give. A colour of 0 means that
  // the colours of that case are not checked.
  struct Case {
    std::vector<std::string> options;
    int width, height;
    uint32_t color;  // of pixel (5, 6), value 3
  };
  // Stretched rows mix neighbouring rows (a picture test checks how); their sizes show here.
  for (const Case& c :
       {Case{{}, 720, 400, 0xAA5500}, Case{{"--aspect"}, 720, 540, 0},
        Case{{"--scale", "2", "--aspect"}, 1440, 1080, 0}, Case{{"--scale", "2"}, 1440, 800, 0xAA5500},
        Case{{"--palette", "000000,111111,222222,#ABCDEF"}, 720, 400, 0xABCDEF},
        Case{{"--palette", "cga1"}, 720, 400, 0xAAAAAA}}) {
    HostedBackend backend(&TestDriver);
    // The same screen is drawn twice, by the @png directive while the script runs and by --png at
    // its end. Both files must obey the options of the command line.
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
      // With --aspect the 400 rows are stretched to 540, or 1080 at scale 2, so a PNG row can
      // blend two screen rows and has no single colour to expect.
      if (c.color == 0) continue;
      const int scale = c.width / 720;
      // Rounds 6 * height / 400 up. At height 800 that is 5199 / 400 = 12, and at height 400 it is
      // 2799 / 400 = 6. The row above, 11 or 5, still belongs to screen row 5 and must be black.
      const int row = (6 * c.height + 399) / 400;  // the first PNG row of screen row 6
      EXPECT_EQ(png.At(5 * scale, row), c.color) << file << " " << c.options.size();
      EXPECT_EQ(png.At(5 * scale, row - 1), 0u) << file << " " << c.options.size();
    }
  }
}

// A script error, found when parsing or when running, still leaves the report, the picture
// and the frames of the lines before it, and the report says where and why it stopped.
TEST_F(CommandTest, ScriptErrorsNameFileAndLineAndKeepWhatRanBefore) {
  // In both cases the last call that runs is a FillRect on the line just before the faulty one,
  // which the frame check at the end of the loop relies on.
  struct Case {
    const char* text;
    int line;
    const char* message;
    size_t calls;  // in the report, with the harness's DriverInit
  };
  // The first script fails in the form of its line, the second only when the directive meets the
  // memory as it then is. Each has four good calls before the fault, which with DriverInit makes
  // five; the directive itself is not counted as a call.
  for (const Case& c :
       {Case{"OpenGraphics out 4 out\nSetClipWindow 0 0 719 399\nSetColor 4\n\nFillRect 0 0 9 9\nMoveTo 1\n"
             "FillRect 0 0 99 99\n",
             6, "MoveTo takes 2 arguments (x, y), got 1", 5},
        Case{"OpenGraphics out 4 out\nSetClipWindow 0 0 719 399\nSetColor 4\nFillRect 0 0 9 9\n@largest-free "
             "0xFFFF\n"
             "FillRect 0 0 99 99\n",
             5, "@largest-free: 65535 is not smaller than the largest free block", 5}}) {
    // The cases share one directory, so the frames of the case before are cleared and those found
    // afterwards come from this run.
    std::filesystem::remove_all(dir / "frames");
    const std::string script = Script(c.text);
    const Outcome o = Gm720({"run", script, "--report", dir / "r.json", "--pgm", dir / "s.pgm", "--frames",
                             dir / "frames", "-q"});
    EXPECT_EQ(o.status, kExitScript);
    // rfind with position 0 can match only at the start, so comparing it with 0 asks whether the
    // text begins with the expected words. More may follow them.
    EXPECT_EQ(o.err.rfind(script + ":" + std::to_string(c.line) + ": " + c.message, 0), 0u) << o.err;
    const Json report = Json::parse(ReadText(dir / "r.json"));
    // The message is copied from the report itself, so this line checks the line number and that
    // the object has no other members. The next one checks how the message begins.
    EXPECT_EQ(report["error"], Json({{"line", c.line}, {"message", report["error"]["message"]}}));
    EXPECT_EQ(report["error"]["message"].get<std::string>().rfind(c.message, 0), 0u) << report["error"];
    EXPECT_EQ(report["calls"].size(), c.calls);
    const std::vector<uint8_t> pgm = ReadBytes(dir / "s.pgm");
    ASSERT_EQ(pgm.size(), 13 + 720u * 400u);
    EXPECT_EQ(pgm[13 + 9 * 720 + 9], 2);    // the small square is there
    EXPECT_EQ(pgm[13 + 50 * 720 + 50], 0);  // the large one, after the error, is not
    EXPECT_TRUE(std::filesystem::exists(dir / ("frames/000" + std::to_string(c.line - 1) + "-FillRect.png")));
  }
}

// The line has as many arguments as the NullEntry lines that work in other tests, so it is the
// call that is turned down, not the line's form. It is still reported with file and line like any
// script error, and -q does not silence it.
TEST_F(CommandTest, ARefusedCallIsAScriptError) {
  HostedBackend backend(&TestDriver);
  const std::string script = Script("GetColor\nNullEntry 5 0 0\n");
  const Outcome o = Gm720({"run", script, "-q"}, &backend);
  EXPECT_EQ(o.status, kExitScript);
  EXPECT_EQ(o.err, script + ":2: NullEntry: wrong number of argument words\n");
}

TEST_F(CommandTest, ViolationsGiveStatus3WithTheReportAndStandardError) {
  const std::string script =
      Script("# the maxXOut pointer aims at the BIOS data area\nGetScreenExtent ptr:0040:0000 out\n");
  const Outcome o = Gm720({"run", script, "--report", dir / "r.json"});
  EXPECT_EQ(o.status, kExitViolations);
  const Json report = Json::parse(ReadText(dir / "r.json"));
  // Violations are recorded by the byte: a two-byte result written through one stray pointer gives
  // two of them, the first at 0040:0000.
  ASSERT_EQ(report["violations"].size(), 2u);  // both bytes of the word
  EXPECT_EQ(report["violations"][0],
            Json({{"line", 2},
                  {"entry", "GetScreenExtent"},
                  {"kind", "memory-write"},
                  {"address", "0040:0000"},
                  {"text",
                   "write to 0040:0000, outside the driver's DOS blocks and the host cells of this call"}}));
  EXPECT_NE(o.err.find(script + ":2: violation in GetScreenExtent: write to 0040:0000"), std::string::npos)
      << o.err;
  // The stray write does not end the call. Its other result, through a proper out cell, still
  // arrives and is reported.
  EXPECT_EQ(report["calls"][1]["out"]["maxYOut"], 399);
}

// GetColor alone leaves the driver without a ScratchBuffer, so there is nothing to dump. The
// failure is told in the status and the message, no empty file is left behind, and the PGM named
// after it on the command line is still written.
TEST_F(CommandTest, ScratchWithoutABufferFailsButWritesTheRest) {
  const std::string script = Script("GetColor\n");
  const Outcome o = Gm720({"run", script, "--scratch", dir / "scratch.bin", "--pgm", dir / "s.pgm"});
  EXPECT_EQ(o.status, kExitScript);
  EXPECT_NE(o.err.find("no ScratchBuffer"), std::string::npos) << o.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "scratch.bin"));
  EXPECT_EQ(ReadBytes(dir / "s.pgm").size(), 13 + 720u * 400u);
}

TEST_F(CommandTest, UsageErrorsGiveStatus2AndSayWhatWasWrong) {
  // A script that runs without error, so that a case using it fails by its options alone.
  const std::string script = Script("GetColor\n");
  struct Case {
    std::vector<std::string> args;
    std::string message;  // a part of standard error
  };
  // Each case is matched on a part of the message, enough to show that it names the faulty
  // argument and, where there is one, the nearest valid spelling. The argument of a million sevens
  // must come back shortened, as its first characters and its length.
  for (const Case& c : std::vector<Case>{
           {{}, "a command is required: run, diff, entries or demo"},
           {{"draw"}, "unknown command 'draw'; the commands are"},
           {{"runn", "x.calls"}, "unknown command 'runn' (did you mean run?)"},
           {{"entires"}, "(did you mean entries?)"},
           {{"--frobnicate"}, "gm720: unknown option '--frobnicate'"},
           {{"run"}, "gm720 run: a SCRIPT to run is required (- for standard input); see 'gm720 run --help'"},
           {{"run", script, "--frobnicate"},
            "gm720 run: unknown option '--frobnicate'; see 'gm720 run --help'"},
           {{"run", script, "--pgn", "x.png"}, "unknown option '--pgn' (did you mean --png?)"},
           {{"run", script, "--reprot=r.json"}, "unknown option '--reprot' (did you mean --report?)"},
           {{"run", script, "other.calls"}, "unexpected argument 'other.calls'"},
           // The option parser's messages say what to do, as the command's own do.
           {{"run", script, "--scale", "0"}, "gm720 run: --scale: 0 is out of range; give a whole number from 1 to 16"},
           {{"run", script, "--scale", "2x"},
            "gm720 run: --scale: '2x' is not a number; give a whole number from 1 to 16"},
           {{"diff", script, script, "--scale", "1e3"}, "gm720 diff: --scale: '1e3' is not a number"},
           {{"run", script, "--png"}, "gm720 run: --png needs a FILE; see 'gm720 run --help'"},
           {{"demo", "-o"}, "gm720 demo: --output needs a FILE; see 'gm720 demo --help'"},
           {{"run", script, "--scale", "2", "2"}, "unexpected argument '2'"},
           {{"run", script, "--scale", std::string(1'000'000, '7')}, "7777... (1000000 bytes)"},
           {{"run", script, "--palette", "mauve"},
            "gm720 run: --palette: 'mauve' is no palette; give one of cga0, "},
           {{"run", dir / "missing.calls"}, "cannot read"},
           // Control characters a user's file name holds reach the terminal escaped.
           {{"run", dir / "no\x1B[2J.calls"}, "no\\x1B[2J.calls: No such file"},
           {{"run", dir.path().string()}, "Is a directory"},  // a directory is no script
           {{"run", script, "--png", dir / "no-such-dir/s.png"}, "cannot write"},
           {{"run", script, "--png", "-", "--report", "-"},
            "--png and --report both ask for standard output"},
           {{"run", script, "--diff-png", dir / "d.png"}, "--diff-png shows the differences from --expect"},
           {{"run", script, "--expect", dir / "missing.png"}, "--expect: cannot read"},
           {{"run", script, "--expect-pgm", script}, "is not a PGM"},
           {{"run", script, "--frames-every", "0", "--frames", dir / "f"},
            "gm720 run: --frames-every: 0 is out of range; give a whole number from 1 to 1000000"},
           {{"diff", script}, "gm720 diff: two pictures or dumps to compare are required, A and B; see"},
       }) {
    const Outcome o = Gm720(c.args);
    // Names the case when a check fails. Each argument is cut to 40 characters, or the
    // million-digit one would flood the test log.
    std::string joined;
    for (const std::string& a : c.args) joined += a.substr(0, 40) + " ";
    EXPECT_EQ(o.status, kExitUsage) << joined;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << joined << "\n" << o.err;
    // Holds for every case, so a message must not repeat an argument of any length in full.
    EXPECT_LT(o.err.size(), 400u) << joined;
  }
}

TEST_F(CommandTest, VersionComesFromTheProject) {
  const Outcome o = Gm720({"--version"});
  EXPECT_EQ(o.status, kExitOk);
  EXPECT_EQ(o.out, std::string(Version()) + "\n");
  // Two dots, as in a three-part version number. begin and end come from separate calls, so
  // Version() has to hand out a view of the same lasting characters each time; a string returned
  // by value would give iterators into two different objects.
  EXPECT_EQ(std::count(Version().begin(), Version().end(), '.'), 2);
}

// A lone dash stands for standard input as the script and for standard output as a picture file.
// The summary and the errors go to standard error, so the picture's bytes stay unmixed.
TEST_F(CommandTest, ScriptFromStandardInputPictureToStandardOutput) {
  const Outcome o =
      Gm720({"run", "-", "--png", "-", "-q"}, nullptr,
            "OpenGraphics out 4 out\nSetClipWindow 0 0 719 399\nSetColor 15\nFillRect 0 0 0 0\n");
  ASSERT_EQ(o.status, kExitOk) << o.err;
  // ReadPng takes a file, so the captured bytes are stored first. Both corners of a FillRect are
  // included: 0 0 0 0 paints exactly one pixel, and its neighbour (1, 0) stays black.
  WriteText(dir / "out.png", o.out);
  const Rgb png = ReadPng(dir / "out.png");
  EXPECT_EQ(png.width, 720);
  EXPECT_EQ(png.At(0, 0), 0xAA5500u);
  EXPECT_EQ(png.At(1, 0), 0u);

  // Even a script that never opens graphics yields a whole picture of 720 by 400.
  const Outcome pgm = Gm720({"run", "-", "--pgm", "-", "-q"}, nullptr, "GetColor\n");
  EXPECT_EQ(pgm.out.size(), 13 + 720u * 400u);
  // A script without a file name is called <stdin> in messages, in the place where the path would
  // stand.
  const Outcome bad = Gm720({"run", "-"}, nullptr, "GetColor\nGetColour\n");
  EXPECT_EQ(bad.status, kExitScript);
  EXPECT_EQ(bad.err.rfind("<stdin>:2: unknown entry 'GetColour' (did you mean GetColor?)", 0), 0u) << bad.err;
}

// Goes through a report, a picture, the entry table and the help text, since each is written at a
// different point of the command. Gm720 cannot be used, as it always captures the output in a
// string that accepts everything.
TEST_F(CommandTest, AClosedStandardOutputFailsWithAMessage) {
  const std::string script = Script("GetColor\n");
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"run", script, "--report", "-"}, {"run", script, "--pgm", "-"}, {"entries"}, {"--help"}}) {
    std::vector<const char*> argv{"gm720"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    ClosedBuffer closed;
    std::ostream out(&closed);
    std::ostringstream err;
    const int status = RunCommand(static_cast<int>(argv.size()), argv.data(), out, err);
    // The script itself runs without error; the lost output alone makes the status a failure.
    EXPECT_EQ(status, kExitUsage) << args[0];
    EXPECT_NE(err.str().find("gm720: cannot write to standard output"), std::string::npos) << err.str();
  }
}

TEST_F(CommandTest, QuietSummaryAndVerboseLevels) {
  // The first rectangle covers 10 to 19 in both directions, corners included, so 10 x 10 = 100
  // pixels. Its ten rows take five bank writes, one for every two rows.
  const std::string script = Script(
      "OpenGraphics out 4 out\nSetClipWindow 0 0 719 399\nSetColor 4\nFillRect 10 10 19 19\n"
      "FillRect 800 800 900 900          # wholly outside the window\n");
  EXPECT_EQ(Gm720({"run", script, "-q"}).err, "");
  // The summary counts the five calls of the script. The harness's DriverInit, which the report
  // lists as a call, is not among them.
  EXPECT_EQ(Gm720({"run", script}).err, script + ": 5 calls, 100 pixels changed, 0 violations\n");
  const Outcome v = Gm720({"run", script, "-v"});
  EXPECT_NE(v.err.find("     4  FillRect                 100 pixels changed,     5 bank writes\n"),
            std::string::npos)
      << v.err;
  EXPECT_NE(
      v.err.find("     5  FillRect                   0 pixels changed,     0 bank writes: drew nothing\n"),
      std::string::npos)
      << v.err;
  EXPECT_NE(v.err.find("     2  SetClipWindow              0 pixels changed,     0 bank writes\n"),
            std::string::npos)
      << v.err;  // no drawing entry: nothing to say
  // Cuts out the last line. The search starts at size - 2 to step over the final newline, finds
  // the newline that ends the line before, and + 1 moves past it. The summary must therefore still
  // close the verbose output.
  EXPECT_EQ(v.err.substr(v.err.rfind('\n', v.err.size() - 2) + 1),
            script + ": 5 calls, 100 pixels changed, 0 violations\n");
}

// What passed silently before: a fill outside the window, drawing before OpenGraphics, and
// bitmap text at zoom 2 each show as a call that changed no pixel.
TEST_F(CommandTest, TheReportShowsCallsThatDrewNothing) {
  const std::string script = Script(
      "SetColor 4\nFillRect 0 0 9 9\n"  // before OpenGraphics
      "OpenGraphics out 4 out\nSetClipWindow 0 0 719 399\nSetColor 4\n"
      "FillRect 800 800 900 900\n"
      "DrawText \"zoom 1\" 10 100\nSetZoom 2\nDrawText \"zoom 2\" 10 200\n");
  const Outcome o = Gm720({"run", script, "--report", "-", "-q"});
  ASSERT_EQ(o.status, kExitOk) << o.err;
  const Json report = Json::parse(o.out);
  std::map<int, int> pixels;
  // Keyed by script line, so the checks below can name lines as the script text shows them.
  for (const Json& c : report["calls"]) pixels[c["line"]] = c["pixelsChanged"];
  EXPECT_EQ(pixels[6], 0);  // FillRect outside the window
  EXPECT_GT(pixels[7], 0);  // text at zoom 1
  EXPECT_EQ(pixels[9], 0);  // text at zoom 2
  EXPECT_EQ(report["calls"][6]["bankWrites"], 0);
}

// Runs the same script twice, so both logs hold the same writes, and compares them line by line.
// What a named line has beyond its plain one is the suffix that tells where the write came from.
TEST_F(CommandTest, ThePortLogCanNameTheLineAndEntryOfEachWrite) {
  const std::string script = Script("OpenGraphics out 4 out\nSetClipWindow 0 0 719 399\nFillRect 0 0 3 0\n");
  ASSERT_EQ(Gm720({"run", script, "--port-log", dir / "plain.txt", "-q"}).status, kExitOk);
  ASSERT_EQ(Gm720({"run", script, "--port-log", dir / "named.txt", "--port-log-calls", "-q"}).status,
            kExitOk);
  std::istringstream plain(ReadText(dir / "plain.txt")), named(ReadText(dir / "named.txt"));
  std::string p, n;
  std::map<std::string, int> writesOf;
  while (std::getline(plain, p)) {
    ASSERT_TRUE(std::getline(named, n));
    EXPECT_EQ(n.substr(0, p.size()), p);  // the same writes, named after them
    writesOf[n.substr(p.size())]++;
  }
  // The named log must end where the plain one does, with no line of its own.
  EXPECT_FALSE(std::getline(named, n));
  EXPECT_GT(writesOf["  line 1 OpenGraphics"], 10);
  EXPECT_EQ(writesOf["  line 3 FillRect"], 1);  // one row: one bank
  EXPECT_EQ(writesOf.size(), 2u);
}

TEST_F(CommandTest, FramesPerCallOrPerNCallsNamedByLine) {
  const std::string script = Script(
      "OpenGraphics out 4 out\nSetClipWindow 0 0 719 399\n# a comment keeps its line\nSetColor 4\n"
      "FillRect 0 0 9 9\nSetColor 1\n");
  // Lists the frame files of one run. A directory is read in no particular order, so the names are
  // sorted; with four-digit numbers in front that is also the order of the script.
  auto frames = [&](const std::string& sub) {
    std::vector<std::string> names;
    for (const auto& f : std::filesystem::directory_iterator(dir / sub))
      names.push_back(f.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  ASSERT_EQ(Gm720({"run", script, "--frames", dir / "all", "-q"}).status, kExitOk);
  EXPECT_EQ(frames("all"),
            (std::vector<std::string>{"0001-OpenGraphics.png", "0002-SetClipWindow.png", "0004-SetColor.png",
                                      "0005-FillRect.png", "0006-SetColor.png"}));
  // A frame shows the screen after its call: still black after SetColor, filled after FillRect.
  EXPECT_EQ(ReadPng(dir / "all/0004-SetColor.png").At(0, 0), 0u);
  EXPECT_EQ(ReadPng(dir / "all/0005-FillRect.png").At(0, 0), 0xAA0000u);
  ASSERT_EQ(
      Gm720({"run", script, "--frames", dir / "some", "--frames-every", "2", "--scale", "2", "-q"}).status,
      kExitOk);
  EXPECT_EQ(frames("some"), (std::vector<std::string>{"0002-SetClipWindow.png", "0005-FillRect.png",
                                                      "0006-SetColor.png"}));  // and the last
  EXPECT_EQ(ReadPng(dir / "some/0005-FillRect.png").width, 1440);
}

// --expect checks the final screen against a picture, a PGM or a VRAM dump; a difference
// gives status 4 with its pixel count and box, and --diff-png shows where.
TEST_F(CommandTest, ExpectComparesTheScreenWithAPicture) {
  const std::string script =
      Script("OpenGraphics out 4 out\nSetClipWindow 0 0 719 399\nSetColor 4\nFillRect 10 20 19 29\n");
  // The references come from the command itself, so this test is about the comparison, not about
  // whether the drawing is right.
  ASSERT_EQ(Gm720({"run", script, "--png", dir / "ref.png", "--pgm", dir / "ref.pgm", "--vram",
                   dir / "ref.vram", "-q"})
                .status,
            kExitOk);
  for (const std::vector<std::string>& check :
       std::vector<std::vector<std::string>>{{"--expect", dir / "ref.png"},
                                             {"--expect", dir / "ref.vram"},
                                             {"--expect-pgm", dir / "ref.pgm"}}) {
    const Outcome same = Gm720({"run", script, check[0], check[1], "-q"});
    EXPECT_EQ(same.status, kExitOk) << check[1] << same.err;
    EXPECT_EQ(same.err, "");
  }

  // The bottom edge goes from 29 to 30, which adds one row of 10 pixels at y 30. It is stored
  // under another name because the first script is run again at the end of this test.
  const std::string moved = Script(
      "OpenGraphics out 4 out\nSetClipWindow 0 0 719 399\nSetColor 4\nFillRect 10 20 19 30\n", "moved.calls");
  const Outcome o = Gm720({"run", moved, "--expect", dir / "ref.png", "--diff-png", dir / "diff.png", "-q"});
  EXPECT_EQ(o.status, kExitPictureDiffers);
  // Told on standard error even with -q, which silences the summary but not a failed check.
  EXPECT_EQ(o.err, "gm720: the screen differs from " + (dir / "ref.png") +
                       " in 10 pixels, in x 10 to 19, y 30 to 30 (10 x 1)\n");
  const Rgb diff = ReadPng(dir / "diff.png");
  EXPECT_EQ(diff.At(15, 30), 0xFF00FFu);  // drawn where the reference has nothing
  // The red 0xAA is 170 and a third of it, rounded down, is 56 or 0x38. Dimmed this way, what both
  // pictures share stays recognizable without competing with the marks.
  EXPECT_EQ(diff.At(15, 25), 0x380000u);  // the reference, dimmed
  EXPECT_EQ(diff.At(15, 27), 0xFFFF00u);  // the frame, 3 rows above the difference
  // A palette of its own must be named for its colours to be read back.
  ASSERT_EQ(Gm720({"run", script, "--png", dir / "gray.png", "--palette", "gray", "-q"}).status, kExitOk);
  EXPECT_EQ(Gm720({"run", script, "--expect", dir / "gray.png", "--palette", "gray", "-q"}).status, kExitOk);
  // Under the default palette the gray levels stand for no pixel value, so the reference cannot be
  // read back. That counts as a usage error, not as a differing picture.
  EXPECT_EQ(Gm720({"run", script, "--expect", dir / "gray.png", "-q"}).status, kExitUsage);
}

TEST_F(CommandTest, ViolationsComeBeforeADifferingPicture) {
  HostedBackend backend(&TestDriver);
  // One script with both faults: a call that causes a violation, and a screen that is not blank at
  // the end.
  const std::string script = Script("OpenGraphics out 4 out\nNullEntry 3 0x10 1\nNullEntry 0 0 0xC0\n");
  // A blank reference built by hand: the 13-byte header, then 288000 zero bytes. The
  // count-and-character constructor is needed because a literal of zero bytes would end at the
  // first.
  WriteText(dir / "blank.pgm", "P5\n720 400\n3\n" + std::string(720 * 400, '\0'));
  const Outcome o = Gm720({"run", script, "--expect", dir / "blank.pgm", "-q"}, &backend);
  // The command has a single exit status to give, and a violation outranks a picture that differs.
  EXPECT_EQ(o.status, kExitViolations);
  EXPECT_NE(o.err.find("violation in NullEntry"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("differs from"), std::string::npos) << o.err;  // both are told
}

// diff takes two files of any of the kinds that run writes and compares the screens they show. No
// script is run, and the verdict goes to standard output, where run --expect uses standard error.
TEST_F(CommandTest, DiffComparesPicturesAndVideoMemory) {
  const std::string a =
      Script("OpenGraphics out 4 out\nSetClipWindow 0 0 719 399\nSetColor 4\nFillRect 10 20 19 29\n");
  const std::string b = Script(
      "OpenGraphics out 4 out\nSetClipWindow 0 0 719 399\nSetColor 1\nFillRect 10 20 19 29\n", "b.calls");
  ASSERT_EQ(Gm720({"run", a, "--png", dir / "a.png", "--vram", dir / "a.vram", "-q"}).status, kExitOk);
  ASSERT_EQ(Gm720({"run", b, "--pgm", dir / "b.pgm", "--vram", dir / "b.vram", "-q"}).status, kExitOk);

  // A picture and a memory dump of the same run must count as equal, though the files have nothing
  // in common byte for byte.
  Outcome o = Gm720({"diff", dir / "a.png", dir / "a.vram"});
  EXPECT_EQ(o.status, kExitOk) << o.err;
  EXPECT_EQ(o.out, dir / "a.png" + " and " + dir / "a.vram" + " show the same screen\n");
  // The same rectangle in two colours: every one of its 100 pixels differs, though both scripts
  // drew there.
  o = Gm720({"diff", dir / "a.png", dir / "b.pgm", "--diff-png", dir / "d.png"});
  EXPECT_EQ(o.status, kExitPictureDiffers);
  EXPECT_EQ(o.out, dir / "a.png" + " and " + dir / "b.pgm" +
                       " differ in 100 pixels, in x 10 to 19, y 20 to 29 (10 x 10)\n");
  EXPECT_EQ(ReadPng(dir / "d.png").At(12, 22), 0xFFFFFFu);  // both drew, in other colours

  // Dumps can also differ where nothing is shown.
  std::vector<uint8_t> hidden = ReadBytes(dir / "a.vram");
  // 0x4650 is 18000, exactly 100 rows of 180 bytes, so this byte lies just past them and no pixel
  // shows it. The two dumps still count as different.
  hidden[0x4650] = 0xFF;
  WriteText(dir / "hidden.vram", std::string(hidden.begin(), hidden.end()));
  o = Gm720({"diff", dir / "a.vram", dir / "hidden.vram"});
  EXPECT_EQ(o.status, kExitPictureDiffers);
  EXPECT_NE(o.out.find("differ in no pixels, and in 1 bytes of video memory outside the displayed rows"),
            std::string::npos)
      << o.out;
}

// Help goes to standard output with a good status, and asking for it lifts the demand for a SCRIPT
// that a bare run would fail on.
TEST_F(CommandTest, HelpOnEveryCommand) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"run", "--help"}, {"entries", "--help"}, {"demo", "--help"}}) {
    const Outcome o = Gm720(args);
    EXPECT_EQ(o.status, kExitOk) << args[0];
    EXPECT_NE(o.out.find("Usage"), std::string::npos) << o.out;
  }
  EXPECT_NE(Gm720({"run", "--help"}).out.find("--report"), std::string::npos);
}

// Reads the listing against the entry table itself, one line a slot in slot order, so a new entry
// is covered without a change here.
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
    // The name is looked for with a blank on both sides, so a longer name that contains it does
    // not match.
    EXPECT_NE(line.find(std::string(" ") + e.name + " "), std::string::npos) << line;
    for (int i = 0; i < e.argCount; ++i)
      EXPECT_NE(line.find(std::string(e.args[i].name) + ": "), std::string::npos) << line;
    EXPECT_NE(line.find(" " + std::to_string(e.argBytes) + "  "), std::string::npos) << line;
    ++slot;
  }
  // The loop ends with the output; this catches a listing that stops early.
  EXPECT_EQ(slot, kEntryCount);
}

TEST_F(CommandTest, DemoRendersItsBuiltInScript) {
  const Outcome o = Gm720({"demo", "-o", dir / "demo.png"});
  ASSERT_EQ(o.status, kExitOk) << o.err;
  const Rgb png = ReadPng(dir / "demo.png");
  EXPECT_EQ(png.width, 720);
  EXPECT_EQ(png.height, 400);
  // The script built into the command and the one under examples/ must stay the same to the byte,
  // so a change to either has to reach both.
  EXPECT_EQ(std::string(DemoScript()), ReadText(std::string(GM720_SOURCE_DIR) + "/examples/demo.calls"));

  // Without -o, demo.png in the current directory.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::create_directories(dir / "cwd");
  std::filesystem::current_path(dir / "cwd");
  const Outcome plain = Gm720({"demo"});
  std::filesystem::current_path(before);
  EXPECT_EQ(plain.status, kExitOk) << plain.err;
  // Two runs must give the same bytes, so nothing that varies from run to run may enter the PNG.
  EXPECT_EQ(ReadBytes(dir / "cwd/demo.png"), ReadBytes(dir / "demo.png"));
}

// Parses the demo without running it and marks the slot of each call; directives are passed over.
// An entry added to the table fails here until the demo calls it.
TEST(Examples, TheDemoReachesEveryEntry) {
  const Script demo = ParseScript(DemoScript(), "demo.calls");
  std::vector<bool> called(kEntryCount, false);
  for (const Statement& s : demo.statements)
    if (s.kind == StatementKind::Call) called[s.slot] = true;
  for (int slot = 0; slot < kEntryCount; ++slot) EXPECT_TRUE(called[slot]) << EntryTable[slot].name;
}

// Every example runs cleanly and draws exactly the picture docs/pictures shows of it. After
// a change that alters a picture on purpose, render it again:
//   gm720 run examples/NAME.calls --png docs/pictures/NAME.png
TEST(Examples, EveryScriptDrawsThePictureTheDocsShow) {
  int scripts = 0;
  for (const auto& file : std::filesystem::directory_iterator(std::string(GM720_SOURCE_DIR) + "/examples")) {
    if (file.path().extension() != ".calls") continue;
    ++scripts;
    ScratchDir dir;
    const std::string picture =
        std::string(GM720_SOURCE_DIR) + "/docs/pictures/" + file.path().stem().string() + ".png";
    const Outcome o =
        Gm720({"run", file.path().string(), "--report", dir / "r.json", "--expect", picture, "-q"});
    // One status covers it all: a script error, a violation and a differing picture each have a
    // status of their own, and each would show here.
    EXPECT_EQ(o.status, kExitOk) << file.path() << "\n" << o.err;
  }
  // Without this the test would pass on a directory with no scripts in it.
  EXPECT_GT(scripts, 0);
}

// The manual's pictures of what a host should know (docs/pictures/NAME.calls, drawn into
// NAME.png beside it) are drawn exactly so too. After a change that alters one on purpose:
//   gm720 run docs/pictures/NAME.calls --png docs/pictures/NAME.png
TEST(ManualPictures, EveryScriptDrawsThePictureTheManualShows) {
  int scripts = 0;
  for (const auto& file :
       std::filesystem::directory_iterator(std::string(GM720_SOURCE_DIR) + "/docs/pictures")) {
    if (file.path().extension() != ".calls") continue;
    ++scripts;
    ScratchDir dir;
    // A copy, since replace_extension changes the path in place.
    std::filesystem::path picture = file.path();
    picture.replace_extension(".png");
    const Outcome o =
        Gm720({"run", file.path().string(), "--report", dir / "r.json", "--expect", picture.string(), "-q"});
    EXPECT_EQ(o.status, kExitOk) << file.path() << "\n" << o.err;
  }
  // An exact count, so a script added to or lost from the manual's pictures has to be matched by a
  // change here.
  EXPECT_EQ(scripts, 4);
}

}  // namespace
}  // namespace gm720::host::testing
