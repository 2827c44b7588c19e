// Runs call scripts or seeded random sequences on the hosted build and on the image in the
// emulated PC, call for call, and reports the image's instructions per call.
//
//   gm720-image-compare [--image FILE] SCRIPT...            per-call instructions, and agreement
//   gm720-image-compare [--image FILE] --sequences N [--seed S] [--beyond] [--calls K]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "frame/entry_table.h"
#include "host/emulated/call_sequences.h"
#include "host/emulated/emulated_backend.h"
#include "host/emulated/twin.h"
#include "host/hosted_backend.h"

namespace {

using namespace gm720;
using namespace gm720::host;

int Usage() {
  std::cerr << "usage: gm720-image-compare [--image FILE] SCRIPT...\n"
               "       gm720-image-compare [--image FILE] --sequences N [--seed S] [--beyond] [--calls K]\n";
  return 2;
}

// Runs one script on both PCs in step. The result is 2 if the file cannot be read, 1 for a parse
// error, a difference or any finding, and 0 otherwise; main passes on the first nonzero result and
// leaves the remaining scripts unrun.
int RunScript(Twin& twin, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "cannot read " << path << "\n";
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();
  Script script;
  // The whole script is parsed before the twin starts, so a malformed one makes no driver calls at
  // all.
  try {
    script = ParseScript(text.str(), path);
  } catch (const ScriptError& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  // A difference stops the run; findings of either PC are printed and make it fail too.
  size_t findings = 0;
  // Prints one row per step and its findings beneath, and returns only whether the PCs agreed.
  // Findings add to the outer count instead, so a run continues past them and fails at the end.
  const auto report = [&](int line, const char* entry, const TwinStep& step) {
    std::printf("%6d  %-20s %12llu  %s\n", line, entry, static_cast<unsigned long long>(step.instructions),
                step.same ? "" : step.difference.c_str());
    for (const std::string& v : step.violations) std::printf("%6s  finding: %s\n", "", v.c_str());
    findings += step.violations.size();
    return step.same;
  };
  std::printf("%s\n%6s  %-20s %12s  %s\n", path.c_str(), "line", "entry", "instructions", "");
  TwinStep step = twin.Start();
  if (!report(0, "DriverInit", step)) return 1;
  uint64_t total = step.instructions;
  for (const Statement& s : script.statements) {
    // A mode change goes through the twin so that later calls meet it in script order, but it gets
    // no row and adds nothing to the total. Statements that are neither this nor a call are
    // skipped.
    if (s.kind == StatementKind::BiosMode) twin.Step(s);
    if (s.kind != StatementKind::Call) continue;
    step = twin.Step(s);
    total += step.instructions;
    if (!report(s.line, EntryTable[s.slot].name, step)) return 1;
  }
  std::printf("%6s  %-20s %12llu\n", "", "total", static_cast<unsigned long long>(total));
  return findings == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string imagePath = GM720_IMAGE_FILE;
  std::vector<std::string> scripts;
  uint32_t sequences = 0, seed = 1;
  SequenceOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the option's operand and advances i, so the loop does not read the operand again as a
    // script path. At the end of argv it gives null, which leads to the usage text.
    const auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "--image") {
      const char* v = value();
      if (!v) return Usage();
      imagePath = v;
    } else if (a == "--sequences" || a == "--seed" || a == "--calls") {
      const char* v = value();
      if (!v) return Usage();
      // Base 0 accepts decimal, 0x hexadecimal and leading-zero octal: "0x10" gives 16 and "010"
      // gives 8. Text without a number gives 0, which for --sequences is the same as not asking
      // for any.
      const auto n = static_cast<uint32_t>(std::strtoul(v, nullptr, 0));
      if (a == "--sequences") sequences = n;
      else if (a == "--seed") seed = n;
      else options.calls = static_cast<decltype(options.calls)>(n);
    } else if (a == "--beyond") {
      options.beyondLimits = true;
    } else if (a.starts_with("--")) {
      return Usage();
    } else {
      scripts.push_back(a);
    }
  }
  // Exactly one mode must be chosen. With neither, both sides are true; with scripts and a
  // sequence count together, both are false; either way they are equal and the usage is shown.
  if (scripts.empty() == (sequences == 0)) return Usage();

  std::string error;
  std::optional<emulated::MzFile> mz = emulated::ReadMz(imagePath, error);
  if (!mz) {
    std::cerr << error << "\n";
    return 2;
  }
  HostedBackend hosted;
  EmulatedBackend image(std::move(*mz));
  Twin twin(hosted, image);

  if (!scripts.empty()) {
    for (const std::string& path : scripts)
      if (const int status = RunScript(twin, path); status != 0) return status;
    return 0;
  }

  // The clock spans the hosted build's work as well as the image's, so the seconds printed are no
  // measure of the image alone.
  const auto start = std::chrono::steady_clock::now();
  const SequenceRun run = CompareSequences(hosted, image, seed, sequences, options);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%llu sequences, %llu calls, %llu image instructions, %.1f s; %llu findings\n",
              static_cast<unsigned long long>(run.sequences), static_cast<unsigned long long>(run.calls),
              static_cast<unsigned long long>(run.instructions), seconds,
              static_cast<unsigned long long>(run.violations));
  if (!run.firstViolation.empty()) std::printf("first finding: %s\n", run.firstViolation.c_str());
  if (run.same) return 0;
  std::printf("seed %u differs after %zu calls: %s\nthe shortest failing prefix:\n%s", run.seed,
              run.failingPrefix, run.difference.c_str(), run.script.c_str());
  return 1;
}
