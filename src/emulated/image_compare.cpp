// Runs call scripts or seeded random sequences on the hosted build and on the image in the
// emulated PC, call for call, and reports the image's instructions per call; and folds the
// hosted build's seeded sequences into the checksum the tests keep.
//
//   gm720-image-compare [--image FILE] SCRIPT...            per-call instructions, and agreement
//   gm720-image-compare [--image FILE] --sequences N [--seed S] [--beyond] [--calls K]
//   gm720-image-compare --checksum --sequences N [--seed S] [--beyond] [--calls K]
//   gm720-image-compare --trace --seed S [--beyond] [--calls K]
//   gm720-image-compare [--image FILE] --costs [--update]   the image's cost table
//   --lenient: an emulated PC without the 386's refusals, timer interrupts or hostile
//   services, to measure what they cost
#include <CLI/CLI.hpp>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>

#include "emulated/cost_table.h"
#include "emulated/emulated_backend.h"
#include "emulated/twin.h"
#include "host/hosted_backend.h"
#include "host/message_text.h"
#include "host/report.h"
#include "host/runner.h"
#include "host/sequence_checksum.h"
#include "host/version.h"

namespace {

using namespace gm720;
using namespace gm720::host;

// Exactly what `gm720 run` runs, on both builds: a difference stops the run at its call, and
// findings of either PC are printed and fail it too.
int CompareScript(TwinBackend& twin, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "cannot read " << path << "\n";
    return 2;
  }
  std::stringstream text;
  text << in.rdbuf();
  Script script;
  try {
    script = ParseScript(text.str(), path);
  } catch (const ScriptError& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  const RunResult run = RunScriptUntilError(script, twin);
  std::printf("%s\n%6s  %-20s %12s\n", path.c_str(), "line", "entry", "instructions");
  uint64_t total = 0;
  for (const CallRecord& call : run.calls) {
    std::printf("%6d  %-20s %12llu\n", call.line, call.entry.c_str(),
                static_cast<unsigned long long>(call.instructions.value_or(0)));
    total += call.instructions.value_or(0);
  }
  for (const Violation& v : run.violations) std::printf("finding: %s\n", ViolationText(v).c_str());
  if (run.error) std::printf("%s\n", run.error->what());
  std::printf("%6s  %-20s %12llu\n", "", "total", static_cast<unsigned long long>(total));
  return run.error || !run.violations.empty() ? 1 : 0;
}

// Where the tool's data lie (GM720.DRV, the cost baseline, the examples): share/gm720 under
// its install prefix, GM720_DATA_FROM_BIN from its own folder; in a build tree, the
// share/gm720 beside it that configuring links to the build's image and the sources. Found
// from the running program, so that an installed copy never reads a build tree, and a
// missing one is named where it should be.
std::filesystem::path DataDir() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path bin = error ? std::filesystem::path(".") : self.parent_path();
  const std::filesystem::path installed = (bin / GM720_DATA_FROM_BIN).lexically_normal();
  const std::filesystem::path built = bin / "share" / "gm720";
  if (!std::filesystem::is_directory(installed, error) && std::filesystem::is_directory(built, error))
    return built;
  return installed;
}

// "1 min 05 s", "12 s".
std::string Duration(double seconds) {
  const long s = std::lround(seconds);
  char text[32];
  if (s >= 60) std::snprintf(text, sizeof text, "%ld min %02ld s", s / 60, s % 60);
  else std::snprintf(text, sizeof text, "%ld s", s);
  return text;
}

// How deep the image went into its private stack over all calls so far, an interrupt's
// frame at the deepest point included.
void PrintStackUse(EmulatedBackend& image) {
  const emulated::EmulatedPc& pc = image.Pc();
  std::printf("private stack: deepest use %u of %u bytes (a timer interrupt's %u included), %llu timer interrupts\n",
              pc.DeepestStackUse(), pc.StackReserve(), emulated::Strictness{}.timerFrameBytes,
              static_cast<unsigned long long>(pc.TimerInterrupts()));
}

// Sequences are compared a few at a time, so that a long run can say how far it is and
// how long the rest will take, on standard error: a line rewritten in place on a terminal,
// else a line now and then. Short runs say nothing.
int CompareRandom(HostedBackend& hosted, EmulatedBackend& image, uint32_t seed, uint32_t count,
                  const SequenceOptions& options) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const bool terminal = isatty(STDERR_FILENO);
  auto lastShown = start;
  bool shown = false;
  SequenceRun run;
  for (uint32_t done = 0; done < count && run.passed;) {
    const uint32_t chunk = std::min<uint32_t>(count - done, 20);
    const SequenceRun part = CompareSequences(hosted, image, seed + done, chunk, options);
    run.sequences += part.sequences;
    run.calls += part.calls;
    run.instructions += part.instructions;
    if (!part.passed) {
      run.passed = false;
      run.seed = part.seed;
      run.failure = part.failure;
      run.script = part.script;
    }
    done += chunk;
    const auto now = Clock::now();
    const double elapsed = std::chrono::duration<double>(now - start).count();
    if (done < count && elapsed > 3 && now - lastShown > std::chrono::seconds(terminal ? 1 : 15)) {
      std::fprintf(stderr, "%s%u of %u sequences, %s left%s", terminal ? "\r" : "", done, count,
                   Duration(elapsed / done * (count - done)).c_str(), terminal ? "   " : "\n");
      lastShown = now;
      shown = true;
    }
  }
  if (shown && terminal) std::fprintf(stderr, "\n");
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%llu sequences, %llu calls, %llu image instructions, %.1f s\n",
              static_cast<unsigned long long>(run.sequences), static_cast<unsigned long long>(run.calls),
              static_cast<unsigned long long>(run.instructions), seconds);
  PrintStackUse(image);
  if (run.passed) return 0;
  std::printf("seed %u fails: %s\nthe shortest failing prefix:\n%s", run.seed, run.failure.c_str(),
              run.script.c_str());
  return 1;
}

std::string ReadFile(const std::string& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  ok = static_cast<bool>(in);
  return text.str();
}

// The cost table against the kept baseline; --update writes the measured table over it.
int PrintCosts(EmulatedBackend& image, const std::string& boardPath, const std::string& baselinePath,
               bool update) {
  bool ok = false;
  const std::string board = ReadFile(boardPath, ok);
  if (!ok) return std::cerr << "cannot read " << boardPath << "\n", 2;
  std::vector<CostRow> measured;
  try {
    measured = MeasureCosts(image, board);
  } catch (const ScriptError& e) {
    return std::cerr << e.what() << "\n", 1;
  }
  // The baseline must be there to compare with; --update writes it afresh.
  std::string error;
  const std::string baseline = ReadFile(baselinePath, ok);
  if (!ok && !update) return std::cerr << "cannot read " << baselinePath << "\n", 2;
  const std::optional<std::vector<CostRow>> kept = ParseCostTable(baseline, error);
  if (!kept && !update) return std::cerr << baselinePath << ": " << error << "\n", 2;
  std::printf("%-48s %12s %9s %12s %8s\n", "workload", "instructions", "per byte", "baseline", "change");
  for (const CostRow& m : measured) {
    std::printf("%-48s %12llu", m.name.c_str(), static_cast<unsigned long long>(m.instructions));
    if (m.bytes != 0) std::printf(" %9.3f", static_cast<double>(m.instructions) / m.bytes);
    else std::printf(" %9s", "");
    for (const CostRow& k : kept.value_or(std::vector<CostRow>{}))
      if (k.name == m.name)
        std::printf(
            " %12llu %+7.1f%%", static_cast<unsigned long long>(k.instructions),
            100.0 * (static_cast<double>(m.instructions) / static_cast<double>(k.instructions) - 1.0));
    std::printf("\n");
  }
  if (!update) return 0;
  std::ofstream out(baselinePath, std::ios::binary);
  out << CostTableText(measured);
  if (!out) return std::cerr << "cannot write " << baselinePath << "\n", 2;
  std::printf("written to %s\n", baselinePath.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Runs call scripts or seeded call sequences on the hosted build and the image, call for call"};
  app.name("gm720-image-compare");
  app.set_version_flag("--version", "gm720-image-compare " + std::string(Version()));
  const std::filesystem::path data = DataDir();
  std::string imagePath = data / "GM720.DRV";
  std::vector<std::string> scripts;
  uint32_t sequences = 0, seed = 1;
  bool checksum = false, trace = false, costs = false, update = false, lenient = false;
  std::string baselinePath = data / "GM720.costs";
  std::string boardPath = data / "examples" / "board.calls";
  SequenceOptions options;
  app.add_option("scripts", scripts, "call scripts to run on both builds");
  app.add_option("--image", imagePath, "the DOS image to compare")->capture_default_str();
  // Numbers are checked as whole numbers before their range, so that "5x" is called none.
  const CLI::Validator whole(
      [](std::string& text) -> std::string {
        const bool digits =
            !text.empty() && text.size() <= 12 &&
            std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
        return digits ? "" : "'" + Excerpt(text) + "' is not a whole number";
      },
      "");
  app.add_option("--sequences", sequences, "how many seeded sequences, from --seed on")
      ->type_name("N")
      ->check(whole)
      ->check(CLI::Range(1u, 100000000u));
  app.add_option("--seed", seed, "the first seed")->type_name("S")->check(whole)->capture_default_str();
  app.add_flag("--beyond", options.beyondLimits, "arguments beyond the limits a host respects");
  app.add_option("--calls", options.calls, "calls in each sequence")
      ->type_name("K")
      ->capture_default_str()
      ->check(whole)
      ->check(CLI::Range(1, 100000));
  app.add_flag("--checksum", checksum, "print the hosted build's checksum of the sequences instead");
  app.add_flag("--trace", trace, "print one seed's calls with the checksum after each");
  app.add_flag("--costs", costs, "print the image's cost table against the kept baseline");
  app.add_flag("--update", update, "with --costs: write the measured table as the baseline");
  app.add_option("--baseline", baselinePath, "the kept cost table")->capture_default_str();
  app.add_flag("--lenient", lenient,
               "an emulated PC without the 386's refusals, timer interrupts or hostile services");
  app.add_option("--board", boardPath, "the board scene the cost table counts")->capture_default_str();
  try {
    app.parse(argc, argv);
    if (sequences > 0 && seed - 1 > std::numeric_limits<uint32_t>::max() - sequences)
      throw CLI::ValidationError("--sequences",
                                 "seeds from " + std::to_string(seed) + " on run out after " +
                                     std::to_string(std::numeric_limits<uint32_t>::max() - seed + 1));
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }

  HostedBackend hosted;
  if (trace) {
    for (const CallChecksum& call : TraceSequence(hosted, seed, options))
      std::printf("%4d  %08X  %s\n", call.line, call.crc, call.statement.c_str());
    return 0;
  }
  if (checksum) {
    if (sequences == 0) return std::cerr << "--checksum needs --sequences\n", 2;
    std::printf("%s seeds %u to %u: %08X\n", options.beyondLimits ? "beyond" : "within", seed,
                seed + sequences - 1, SequenceChecksum(hosted, seed, sequences, options));
    return 0;
  }
  if (!costs && scripts.empty() == (sequences == 0)) {
    std::cerr << app.help();
    return 2;
  }

  std::string error;
  std::optional<emulated::MzFile> mz = emulated::ReadMz(imagePath, error);
  if (!mz) {
    std::cerr << error << "\n";
    return 2;
  }
  EmulatedBackend image(std::move(*mz), lenient ? emulated::Strictness{false, false, 0} : emulated::Strictness{});
  if (costs) return PrintCosts(image, boardPath, baselinePath, update);
  if (sequences != 0) return CompareRandom(hosted, image, seed, sequences, options);
  TwinBackend twin(hosted, image);
  for (const std::string& path : scripts)
    if (const int status = CompareScript(twin, path); status != 0) return status;
  PrintStackUse(image);
  return 0;
}
