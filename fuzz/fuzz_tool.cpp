// gm720-fuzz: what goes with the fuzzers.
//
//   gm720-fuzz decode INPUT...          the call script each fuzz input stands for
//   gm720-fuzz encode -o DIR [--sequences N] SCRIPT...
//                                       seed inputs: each call script as fuzz input bytes
//   gm720-fuzz check SCRIPT...          run with the fuzzer's rules; each call's cost with --costs
//   gm720-fuzz shrink SCRIPT [-o FILE] [--twin [--image FILE]]
//                                       the smallest script that still shows the same finding
//                                       (of the image against the hosted build with --twin)
//   gm720-fuzz twin [--seconds S] INPUT_OR_DIR...
//                                       replay inputs on the image and the hosted build at once
//
// Exit status: 0 nothing found, 1 a finding, 2 a usage error.
#include <CLI/CLI.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "entries/entry_table.h"
#include "fuzz/call_decoding.h"
#include "fuzz/checked_run.h"
#include "fuzz/fuzz_stats.h"
#include "emulated/emulated_backend.h"
#include "host/call_sequences.h"
#include "emulated/twin.h"
#include "host/hosted_backend.h"
#include "host/report.h"

namespace {

using namespace gm720;
using namespace gm720::fuzz;
namespace fs = std::filesystem;

// Binary mode keeps the bytes of a fuzz input unchanged. A file that cannot be opened reads as
// empty.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

host::Script DecodeFile(const fs::path& path) {
  const std::string bytes = ReadFile(path);
  host::Script s = DecodeCalls(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  // The name is what FindingText puts in front of the line number.
  s.name = path.filename().string();
  return s;
}

// The files named, and those in the directories named (with `extension`, at any depth).
std::vector<fs::path> Files(const std::vector<std::string>& paths, const std::string& extension = "") {
  std::vector<fs::path> files;
  for (const std::string& p : paths) {
    // The extension filters only what is found inside directories; a path named outright is taken
    // whatever it is called.
    if (!fs::is_directory(p)) {
      files.emplace_back(p);
      continue;
    }
    for (const auto& f : fs::recursive_directory_iterator(p))
      if (f.is_regular_file() && (extension.empty() || f.path().extension() == extension)) files.push_back(f.path());
  }
  // Directory order is unspecified, so sorting makes runs repeatable. A file named twice stays in
  // the list twice.
  std::sort(files.begin(), files.end());
  return files;
}

int Decode(const std::vector<std::string>& inputs) {
  for (const fs::path& f : Files(inputs)) {
    // The limit lies far above any line number, so the whole script is printed.
    std::printf("# %s\n%s", f.string().c_str(), ScriptText(DecodeFile(f), 1 << 30).c_str());
  }
  return 0;
}

// The statements the fuzz input bytes can hold, as script lines.
std::string Encodable(const host::Script& script) {
  std::string text;
  size_t n = 0;
  // The count rises only for statements that are not @png or @pgm, because the tests before it
  // stop the evaluation. With 3 @png among 1003 statements, the other 1000 all fit.
  for (const host::Statement& s : script.statements)
    if (s.kind != host::StatementKind::Png && s.kind != host::StatementKind::Pgm && n++ < kMaxStatements)
      text += host::StatementText(s) + "\n";
  return text;
}

// Each input is decoded again and must give back its script.
bool WriteInput(const host::Script& script, const fs::path& path) {
  const std::vector<uint8_t> bytes = EncodeCalls(script);
  const host::Script back = DecodeCalls(bytes.data(), bytes.size());
  // The scripts are compared as text, so line numbers, which the bytes do not carry, make no
  // difference. Nothing is written when they differ.
  if (Encodable(back) != Encodable(script)) {
    std::cerr << script.name << ": the input does not decode to the script:\n" << Encodable(back);
    return false;
  }
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return true;
}

// The script in file f; false, with the parser's message, when it is no script.
bool ParseFile(const fs::path& f, host::Script& script) {
  try {
    script = host::ParseScript(ReadFile(f), f.string());
    return true;
  } catch (const host::ScriptError& e) {
    // Only the parser's own error is turned into false; anything else passes through to the
    // caller.
    std::cerr << e.what() << "\n";
    return false;
  }
}

// The call scripts, and `sequences` seeded random sequences of each kind (call_sequences.h).
int Encode(const std::vector<std::string>& scripts, const std::string& dir, uint32_t sequences) {
  fs::create_directories(dir);
  for (const fs::path& f : Files(scripts, ".calls")) {
    host::Script script;
    // The first script that fails ends the command, and inputs already written stay. A script that
    // does not parse is a usage error (2); one that does not survive the round trip gives 1.
    if (!ParseFile(f, script)) return 2;
    // The directory's name goes into the file name so that equal names do not overwrite each
    // other: a/line.calls and b/line.calls become a-line.bin and b-line.bin.
    if (!WriteInput(script, fs::path(dir) / (f.parent_path().filename().string() + "-" + f.stem().string() + ".bin")))
      return 1;
  }
  // Each seed gives two files, so 3 sequences write six, within-1.bin to beyond-3.bin.
  for (uint32_t seed = 1; seed <= sequences; ++seed)
    for (const bool beyond : {false, true}) {
      const host::Script script = host::RandomSequence(seed, host::SequenceOptions{beyond, 24});
      if (!WriteInput(script, fs::path(dir) / ((beyond ? "beyond-" : "within-") + std::to_string(seed) + ".bin")))
        return 1;
    }
  return 0;
}

// The entry is empty for errors of the run, and its colon is then left out too.
std::string FindingText(const host::Script& script, const Finding& f) {
  return script.name + ":" + std::to_string(f.line) + ": " + f.entry + (f.entry.empty() ? "" : ": ") + f.what;
}

int Check(const std::vector<std::string>& scripts, bool costs) {
  const CostBound bound = MeasureCostBound();
  std::printf("cost bound: %llu steps, %s\n", static_cast<unsigned long long>(bound.steps),
              BoundBasis(bound.screen, "steps").c_str());
  int status = 0;
  for (const fs::path& f : Files(scripts, ".calls")) {
    host::Script script;
    if (!ParseFile(f, script)) return 2;
    const CheckedRun run = RunChecked(script, bound);
    std::printf("%s: %llu calls, the costliest %llu steps\n", f.string().c_str(),
                static_cast<unsigned long long>(run.calls), static_cast<unsigned long long>(run.costliest));
    if (costs)
      for (const CallCost& c : run.costs) std::printf("%6d  %-20s %12llu\n", c.line, c.entry.c_str(),
                                                     static_cast<unsigned long long>(c.steps));
    if (run.finding) {
      std::printf("finding: %s\n", FindingText(script, *run.finding).c_str());
      // A finding does not stop the loop: the remaining scripts are still run, and the status
      // stays 1.
      status = 1;
    }
  }
  return status;
}

// --- the image against the hosted build ---------------------------------------------------

struct TwinBound {
  // Kept apart from CostBound because the image is measured in instructions and the hosted core in
  // regions entered; the two numbers cannot be compared.
  uint64_t instructions = 0;  // the bound
  uint64_t screen = 0;        // one screen of single pixels
};

// Both builds call for call, with the fuzzer's rules and the image's own cost bound, set from
// the screen as the hosted one is.
class TwinChecker {
 public:
  explicit TwinChecker(emulated::MzFile image) : image_(std::move(image)), twin_(hosted_, image_) {
    bound_ = MeasureCostBound();
    // The same screen of dots as for the hosted bound, run through the twin so that the image's
    // instructions are counted. The grid is the last call, so its count is one screen.
    const host::RunResult run = host::RunScriptUntilError(
        host::ParseScript(std::string(kBoundSetup) + kScreenOfDots + "\n", "bound.calls"), twin_);
    const uint64_t n = run.calls.empty() ? 0 : run.calls.back().instructions.value_or(0);
    imageBound_ = TwinBound{kScreensOfDots * n, n};
  }

  const TwinBound& ImageBound() const { return imageBound_; }

  // Runs as much of the script as the comparison can take: the calls up to twice the
  // bound's steps (what the emulated PC runs in a moment), and none from a call that may
  // read what the builds hold differently. `calls` counts the calls made.
  std::optional<Finding> Check(host::Script script, uint64_t& calls) {
    // A run on the hosted build alone, with no bound, to learn what each call costs before the
    // slower emulated PC is involved. Its own finding is not used.
    const CheckedRun alone = RunChecked(script, CostBound{});
    uint64_t steps = 0;
    int cut = FirstIncomparableLine(script, twin_.ImageBlockParagraphs());
    for (const CallCost& c : alone.costs) {
      steps += c.steps;
      // The sum decides, not the single call. With a bound of 2,000,000 the limit is 4,000,000: of
      // three calls at 1,500,000 each, the third passes it and the script is cut at its line,
      // leaving two.
      if (steps > 2 * bound_.steps) {
        cut = std::min(cut, c.line);
        break;
      }
    }
    // The script is this method's own copy; the caller still has the whole one to print.
    script = Cut(std::move(script), cut);
    std::optional<Finding> finding;
    // Read after the run above, so that its steps are not charged to the first call here.
    uint64_t before = CoreSteps();
    const auto observe = [&](const host::CallRecord& call, const host::Backend&) {
      const uint64_t now = CoreSteps(), cost = now - before;
      before = now;
      // The baseline has already moved on, so the handshake's cost is charged to no call. After a
      // finding, calls are neither checked nor counted.
      if (call.slot < 0 || finding) return;
      ++calls;
      // The image's bound is looked at first, so a call over both bounds is reported for its
      // instructions.
      if (call.instructions.value_or(0) > imageBound_.instructions)
        finding = Finding{call.line, call.entry,
                          "the image ran " + std::to_string(*call.instructions) + " instructions, more than the bound of " +
                              std::to_string(imageBound_.instructions) + " (" +
                              BoundBasis(imageBound_.screen, "instructions") + ")"};
      else if (cost > bound_.steps)
        finding = Finding{call.line, call.entry, "costs " + std::to_string(cost) + " steps, " + BoundText(bound_)};
    };
    const host::RunResult run = host::RunScriptUntilError(script, twin_, {}, observe);
    // A violation or error on an earlier line takes the place of a cost finding; on the same line
    // the cost finding stays.
    if (std::optional<Finding> f = FindingOf(script, run); f && (!finding || f->line < finding->line)) finding = f;
    return finding;
  }

 private:
  // The order of these three matters: twin_ is built from the other two, and members are
  // constructed in the order they are declared.
  FuzzedBackend hosted_;
  host::EmulatedBackend image_;
  host::TwinBackend twin_;
  CostBound bound_;
  TwinBound imageBound_;
};

std::optional<emulated::MzFile> ReadImage(const std::string& path) {
  std::string error;
  std::optional<emulated::MzFile> mz = emulated::ReadMz(path, error);
  if (!mz) std::cerr << error << "\n";
  return mz;
}

int Twin(const std::vector<std::string>& inputs, double seconds, const std::string& imagePath,
         const std::string& findingsDir) {
  std::optional<emulated::MzFile> mz = ReadImage(imagePath);
  if (!mz) return 2;
  TwinChecker checker(std::move(*mz));
  std::printf("image cost bound: %llu instructions, %s\n",
              static_cast<unsigned long long>(checker.ImageBound().instructions),
              BoundBasis(checker.ImageBound().screen, "instructions").c_str());

  const auto start = std::chrono::steady_clock::now();
  const auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  // Inputs are remembered by path, so one rewritten under the same name is not replayed.
  std::set<fs::path> seen;
  FuzzStats stats;
  uint64_t calls = 0, runs = 0, findings = 0;
  // With 0 seconds the body runs once, which gives a single pass over the inputs. Otherwise the
  // directories are listed again each time round, to pick up new files.
  do {
    bool fresh = false;
    for (const fs::path& f : Files(inputs)) {
      // Time is checked only between inputs; one that has started is run to its end.
      if (seconds > 0 && elapsed() >= seconds) break;
      if (!seen.insert(f).second) continue;
      fresh = true;
      const host::Script script = DecodeFile(f);
      const uint64_t callsBefore = calls;
      const std::optional<Finding> finding = checker.Check(script, calls);
      ++runs;
      // Check adds to the running total, so only the growth is passed on.
      stats.Add(calls - callsBefore);
      if (!finding) continue;
      ++findings;
      // The whole script, not the part that was compared: later calls also help set the size of
      // the host block.
      const std::string text = ScriptText(script, INT_MAX);
      std::printf("%s\n%s\n", FindingText(script, *finding).c_str(), text.c_str());
      if (!findingsDir.empty())
        std::ofstream(fs::path(findingsDir) / ("twin-" + f.filename().string() + ".calls"))
            << "# " << FindingText(script, *finding) << "\n" << text;
    }
    // Waits only when a pass brought nothing new, so that an idle directory is not listed without
    // pause.
    if (!fresh && seconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  } while (elapsed() < seconds);
  stats.Write();
  std::printf("replayed %llu inputs on the image, %llu calls in %.0f s, %llu findings\n",
              static_cast<unsigned long long>(runs), static_cast<unsigned long long>(calls), elapsed(),
              static_cast<unsigned long long>(findings));
  return findings == 0 ? 0 : 1;
}

// --- shrinking ----------------------------------------------------------------------------

// What kind of finding a script shows, for the shrinking to keep: "" for none. Each run is
// made in a child process, so that a crash (a sanitizer's report included) shows "crash".
std::string Kind(const host::Script& script, const CostBound& bound, TwinChecker* twin) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "";
  // The child starts from a copy of this process's state, the TwinChecker included, and its
  // changes end with it. Each candidate therefore runs from the same starting point.
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    // Shrinking may crash many children, and their reports would bury the tool's own output.
    if (std::FILE* null = std::freopen("/dev/null", "w", stderr)) (void)null;
    uint64_t calls = 0;
    const std::optional<Finding> f = twin ? twin->Check(script, calls) : RunChecked(script, bound).finding;
    std::string kind;
    // Text is kept only up to the first colon or digit, since addresses and counts change as the
    // script shrinks: "read of 0040:0010" becomes "read of ". A hosted cost finding becomes
    // "cost", while an overrun of the image's bound becomes "the image ran ", so the two are not
    // confused.
    if (f) kind = f->entry + ": " + (f->what.find(" steps, more than") != std::string::npos
                                         ? "cost"
                                         : f->what.substr(0, f->what.find_first_of(":0123456789")));
    if (write(pipeEnds[1], kind.data(), kind.size()) < 0) _exit(3);
    // _exit skips the exit handlers and does not flush output buffers inherited from the parent,
    // which would otherwise be printed twice.
    _exit(0);
  }
  // The parent has to close its copy of the write end, or the loop below would never see the end
  // of the data.
  close(pipeEnds[1]);
  std::string kind;
  char buffer[256];
  // Read to the end before waiting, so that a child cannot block on a full pipe while the parent
  // waits for it.
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) kind.append(buffer, static_cast<size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // Covers death by a signal as well as any exit code other than 0, such as the one a sanitizer
  // ends with.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "crash";
  return kind;
}

// Lines become 1, 2, 3 and so on. Findings are matched to statements by line, and Cut needs lines
// that rise.
void Renumber(host::Script& script) {
  int line = 1;
  for (host::Statement& s : script.statements) s.line = line++;
}

// Numbers toward 0: the values a finding may still show with.
std::vector<uint16_t> SmallerNumbers(uint16_t v) {
  const int16_t x = static_cast<int16_t>(v);
  std::vector<uint16_t> tries;
  if (v != 0) tries.push_back(0);
  // Steps from half the value back towards it, so the smallest candidates come first: 100 gives 0,
  // 50, 75, 88, 94, 97, 99. The value is taken as signed, so 0xFFF8 (-8) gives 0, -4, -6, -7.
  for (int32_t d = x / 2; d != 0 && d != x; d /= 2) tries.push_back(static_cast<uint16_t>(x - d));
  return tries;
}

// Fewer statements first, then numbers toward 0 and data halved, for as long as the kind
// of finding stays.
int Shrink(const std::string& path, const std::string& output, const std::string& imagePath) {
  host::Script script;
  if (!ParseFile(path, script)) return 2;
  std::unique_ptr<TwinChecker> twin;
  if (!imagePath.empty()) {
    std::optional<emulated::MzFile> mz = ReadImage(imagePath);
    if (!mz) return 2;
    twin = std::make_unique<TwinChecker>(std::move(*mz));
  }
  const CostBound bound = MeasureCostBound();
  Renumber(script);
  // The kind to preserve. It is taken after renumbering, so the original is run under the same
  // conditions as the candidates.
  const std::string kind = Kind(script, bound, twin.get());
  if (kind.empty()) {
    std::cerr << path << ": no finding to shrink\n";
    return 2;
  }
  // Replaces `script` only when the candidate shows exactly the same kind, so `script` shows the
  // finding at every moment. A different finding counts as a failure.
  const auto keeps = [&](host::Script candidate) {
    Renumber(candidate);
    if (Kind(candidate, bound, twin.get()) != kind) return false;
    script = std::move(candidate);
    return true;
  };
  // Repeats until a full pass changes nothing, because a smaller number or shorter data can make
  // another statement removable.
  for (bool changed = true; changed;) {
    changed = false;
    // Large pieces first, as each trial is a whole run: 20 statements are tried in pieces of 10,
    // 5, 2 and 1.
    for (size_t chunk = std::max<size_t>(script.statements.size() / 2, 1);; chunk /= 2) {
      // Goes from the end backwards, so that a removal does not shift the positions still to be
      // tried.
      for (size_t at = script.statements.size(); at-- > 0;) {
        // The script may have become shorter since `at` was set, so a piece that would run past
        // its end is skipped.
        if (at + chunk > script.statements.size()) continue;
        host::Script c = script;
        c.statements.erase(c.statements.begin() + static_cast<long>(at),
                           c.statements.begin() + static_cast<long>(at + chunk));
        changed |= keeps(std::move(c));
      }
      // Leaves before the halving would make the piece 0 statements long.
      if (chunk == 1) break;
    }
    for (size_t i = 0; i < script.statements.size(); ++i)
      for (size_t k = 0; k < script.statements[i].args.size(); ++k) {
        // A copy, because keeps() replaces the script and a reference into it would be left
        // dangling.
        const host::Argument a = script.statements[i].args[k];
        if (a.form == host::ArgForm::Number) {
          for (uint16_t v : SmallerNumbers(a.number)) {
            host::Script c = script;
            c.statements[i].args[k].number = v;
            if (keeps(std::move(c))) {
              changed = true;
              // The first candidate that works is the smallest of the list. The next pass starts
              // again from the new value.
              break;
            }
          }
        } else if (a.form == host::ArgForm::Data && a.data.size() > 1) {
          host::Script c = script;
          c.statements[i].args[k].data.resize(a.data.size() / 2);
          changed |= keeps(std::move(c));
        }
      }
  }
  // The header names the shrunk script's finding in full (its kind leaves the numbers out).
  std::string what = kind;
  // This run happens in the tool's own process, so a script that crashes must not be run again
  // here; its header is just "crash".
  if (kind != "crash") {
    uint64_t calls = 0;
    const std::optional<Finding> f = twin ? twin->Check(script, calls) : RunChecked(script, bound).finding;
    if (f) what = f->entry + (f->entry.empty() ? "" : ": ") + f->what;
  }
  const std::string text = "# " + what + "\n" + ScriptText(script, 1 << 30);
  if (output.empty()) std::fputs(text.c_str(), stdout);
  else std::ofstream(output) << text;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Decodes, seeds, checks, shrinks and replays what the gm720 fuzzers work on"};
  // Exactly one subcommand is accepted, which is why several of them can share `paths` and
  // `output`.
  app.require_subcommand(1);
  std::vector<std::string> paths;
  std::string output;
  bool costs = false;

  CLI::App* decode = app.add_subcommand("decode", "Print the call script each fuzz input stands for");
  decode->add_option("INPUT", paths, "fuzz inputs, or directories of them")->required();
  CLI::App* encode = app.add_subcommand("encode", "Write each call script as fuzz input bytes (a seed corpus)");
  encode->add_option("SCRIPT", paths, "call scripts, or directories of them")->required();
  encode->add_option("-o,--output", output, "the directory to write the inputs to")->required();
  uint32_t sequences = 0;
  encode->add_option("--sequences", sequences, "also this many seeded random sequences within and beyond the limits");
  CLI::App* check = app.add_subcommand("check", "Run call scripts with the fuzzer's rules");
  check->add_option("SCRIPT", paths, "call scripts, or directories of them")->required();
  check->add_flag("--costs", costs, "print every call's cost");
  CLI::App* shrink = app.add_subcommand("shrink", "Shrink a call script to the fewest, smallest calls with its finding");
  std::string script;
  shrink->add_option("SCRIPT", script, "a call script with a finding")->required();
  shrink->add_option("-o,--output", output, "where to write the shrunk script (standard output)");
  bool againstImage = false;
  // The default comes from the build. Without --twin the path is not passed on, so --image alone
  // changes nothing.
  std::string shrinkImage = GM720_IMAGE_FILE;
  shrink->add_flag("--twin", againstImage, "keep a finding of the image against the hosted build");
  shrink->add_option("--image", shrinkImage, "the DOS image for --twin")->capture_default_str();
  CLI::App* twin = app.add_subcommand("twin", "Replay fuzz inputs on the image and the hosted build, call for call");
  twin->add_option("INPUT", paths, "fuzz inputs, or directories of them (read again for new ones)")->required();
  double seconds = 0;
  std::string image = GM720_IMAGE_FILE;
  twin->add_option("--seconds", seconds, "keep replaying new inputs for this long");
  twin->add_option("--image", image, "the DOS image")->capture_default_str();
  std::string findings;
  twin->add_option("--findings", findings, "write each finding's script to this directory");
  // Returns from main by itself on a bad command line or a request for help, so what follows sees
  // only complete options.
  CLI11_PARSE(app, argc, argv);

  if (decode->parsed()) return Decode(paths);
  if (encode->parsed()) return Encode(paths, output, sequences);
  if (check->parsed()) return Check(paths, costs);
  if (shrink->parsed()) return Shrink(script, output, againstImage ? shrinkImage : "");
  if (twin->parsed()) return Twin(paths, seconds, image, findings);
  return 2;
}
