// gm720-fuzz: what goes with the fuzzers.
//
//   gm720-fuzz decode INPUT...          the call script each fuzz input stands for
//   gm720-fuzz encode -o DIR SCRIPT...  seed inputs: each call script as fuzz input bytes
//   gm720-fuzz check SCRIPT...          run with the fuzzer's rules; each call's cost with --costs
//   gm720-fuzz shrink SCRIPT [-o FILE]  the smallest script that still shows the same finding
//   gm720-fuzz twin [--seconds S] INPUT_OR_DIR...
//                                       replay inputs on the image and the hosted build at once
//
// Exit status: 0 nothing found, 1 a finding, 2 a usage error.
#include <CLI/CLI.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>

#include "frame/entry_table.h"
#include "fuzz/call_decoding.h"
#include "fuzz/checked_run.h"
#include "fuzz/fuzz_stats.h"
#include "host/emulated/emulated_backend.h"
#include "host/emulated/twin.h"
#include "host/hosted_backend.h"
#include "host/report.h"

namespace {

using namespace gm720;
using namespace gm720::fuzz;
namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

host::Script DecodeFile(const fs::path& path) {
  const std::string bytes = ReadFile(path);
  host::Script s = DecodeCalls(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  s.name = path.filename().string();
  return s;
}

// The files named, and those in the directories named (with `extension`, at any depth).
std::vector<fs::path> Files(const std::vector<std::string>& paths, const std::string& extension = "") {
  std::vector<fs::path> files;
  for (const std::string& p : paths) {
    if (!fs::is_directory(p)) {
      files.emplace_back(p);
      continue;
    }
    for (const auto& f : fs::recursive_directory_iterator(p))
      if (f.is_regular_file() && (extension.empty() || f.path().extension() == extension)) files.push_back(f.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

int Decode(const std::vector<std::string>& inputs) {
  for (const fs::path& f : Files(inputs)) {
    std::printf("# %s\n%s", f.string().c_str(), ScriptText(DecodeFile(f), 1 << 30).c_str());
  }
  return 0;
}

// The statements the fuzz input bytes can hold, as script lines.
std::string Encodable(const host::Script& script) {
  std::string text;
  for (const host::Statement& s : script.statements)
    if (s.kind != host::StatementKind::Png && s.kind != host::StatementKind::Pgm) text += host::StatementText(s) + "\n";
  return text;
}

// Each input is decoded again and must give back its script.
int Encode(const std::vector<std::string>& scripts, const std::string& dir) {
  fs::create_directories(dir);
  for (const fs::path& f : Files(scripts, ".calls")) {
    host::Script script;
    try {
      script = host::ParseScript(ReadFile(f), f.string());
    } catch (const host::ScriptError& e) {
      std::cerr << e.what() << "\n";
      return 2;
    }
    const std::vector<uint8_t> bytes = EncodeCalls(script);
    const host::Script back = DecodeCalls(bytes.data(), bytes.size());
    if (Encodable(back) != Encodable(script)) {
      std::cerr << f.string() << ": the input does not decode to the script:\n" << Encodable(back);
      return 1;
    }
    const std::string name = f.parent_path().filename().string() + "-" + f.stem().string() + ".bin";
    std::ofstream(fs::path(dir) / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  return 0;
}

std::string FindingText(const host::Script& script, const Finding& f) {
  return script.name + ":" + std::to_string(f.line) + ": " + f.entry + (f.entry.empty() ? "" : ": ") + f.what;
}

int Check(const std::vector<std::string>& scripts, bool costs) {
  const CostBound bound = MeasureCostBound();
  std::printf("cost bound: %llu steps, set by %s\n", static_cast<unsigned long long>(bound.steps), bound.call.c_str());
  int status = 0;
  for (const fs::path& f : Files(scripts, ".calls")) {
    host::Script script;
    try {
      script = host::ParseScript(ReadFile(f), f.string());
    } catch (const host::ScriptError& e) {
      std::cerr << e.what() << "\n";
      return 2;
    }
    const CheckedRun run = RunChecked(script, bound);
    std::printf("%s: %llu calls, the costliest %llu steps\n", f.string().c_str(),
                static_cast<unsigned long long>(run.calls), static_cast<unsigned long long>(run.costliest));
    if (costs)
      for (const CallCost& c : run.costs) std::printf("%6d  %-20s %12llu\n", c.line, c.entry.c_str(),
                                                     static_cast<unsigned long long>(c.steps));
    if (run.finding) {
      std::printf("finding: %s\n", FindingText(script, *run.finding).c_str());
      status = 1;
    }
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Decodes, seeds, checks, shrinks and replays what the gm720 fuzzers work on"};
  app.require_subcommand(1);
  std::vector<std::string> paths;
  std::string output;
  bool costs = false;

  CLI::App* decode = app.add_subcommand("decode", "Print the call script each fuzz input stands for");
  decode->add_option("INPUT", paths, "fuzz inputs, or directories of them")->required();
  CLI::App* encode = app.add_subcommand("encode", "Write each call script as fuzz input bytes (a seed corpus)");
  encode->add_option("SCRIPT", paths, "call scripts, or directories of them")->required();
  encode->add_option("-o,--output", output, "the directory to write the inputs to")->required();
  CLI::App* check = app.add_subcommand("check", "Run call scripts with the fuzzer's rules");
  check->add_option("SCRIPT", paths, "call scripts")->required();
  check->add_flag("--costs", costs, "print every call's cost");
  CLI11_PARSE(app, argc, argv);

  if (decode->parsed()) return Decode(paths);
  if (encode->parsed()) return Encode(paths, output);
  if (check->parsed()) return Check(paths, costs);
  return 2;
}
