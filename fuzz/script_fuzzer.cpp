// The script fuzzer: call-script text and the command line of `gm720`.
//
// An input's first line is a command line (words split on blanks; empty: `run SCRIPT`), the
// rest a call script. The script is parsed first: it parses, or it fails with one
// "fuzz.calls:LINE: message" naming a line of the text. Then the command runs as a user
// would run it, with SCRIPT standing for the script's file and every output file placed in
// a scratch directory: it returns one of its exit statuses, and what it prints on standard
// error is "FILE:LINE: message" for the script's mistakes and findings and "gm720: ..." for
// the rest. Anything else, an exception escaping or a crash included, is a finding.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/command.h"
#include "host/script.h"

namespace {

namespace fs = std::filesystem;

fs::path scratch;

[[noreturn]] void Finding(const std::string& what, const std::string& input) {
  std::fprintf(stderr, "\ngm720 finding: %s\ninput:\n%s\n", what.c_str(), input.c_str());
  std::abort();
}

int Lines(const std::string& text) {
  int n = 1;
  for (char c : text) n += c == '\n';
  return n;
}

// "NAME:LINE: message" with LINE a line of the text and a message on one line.
bool IsScriptError(const std::string& what, const std::string& name, int lines) {
  if (what.rfind(name + ":", 0) != 0) return false;
  size_t i = name.size() + 1, digits = 0;
  long line = 0;
  while (i < what.size() && what[i] >= '0' && what[i] <= '9' && digits < 9) line = line * 10 + (what[i++] - '0'), ++digits;
  return digits > 0 && line >= 1 && line <= lines && what.compare(i, 2, ": ") == 0 && what.size() > i + 2 &&
         what.find('\n') == std::string::npos;
}

void CheckParse(const std::string& text, const std::string& input) {
  try {
    gm720::host::ParseScript(text, "fuzz.calls");
  } catch (const gm720::host::ScriptError& e) {
    if (!IsScriptError(e.what(), "fuzz.calls", Lines(text))) Finding("a script error not as FILE:LINE: message: " + std::string(e.what()), input);
  } catch (const std::exception& e) {
    Finding(std::string("the parser threw ") + e.what(), input);
  }
}

// Scripts the command may run: short ones (the entry fuzzer runs the long ones) that write
// no pictures of their own.
bool Runnable(const std::string& text) {
  try {
    const gm720::host::Script s = gm720::host::ParseScript(text, "s.calls");
    if (s.statements.size() > 40) return false;
    for (const gm720::host::Statement& st : s.statements)
      if (st.kind == gm720::host::StatementKind::Png || st.kind == gm720::host::StatementKind::Pgm) return false;
  } catch (const gm720::host::ScriptError&) {
  }
  return true;
}

std::vector<std::string> CommandLine(const std::string& line, const std::string& script) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
  if (words.empty()) words = {"run", "SCRIPT"};
  // Output files go to the scratch directory, however the option is spelt ("--png F",
  // "--png=F", "-oF"); the image is always the real one.
  int output = 0;
  const auto file = [&output] { return (scratch / ("out" + std::to_string(output++))).string(); };
  for (size_t i = 0; i < words.size(); ++i) {
    std::string& w = words[i];
    if (w == "SCRIPT") w = script;
    for (const char* option : {"--png", "--pgm", "--vram", "--scratch", "--port-log", "--report", "--output", "-o"}) {
      const std::string o = option;
      if (w == o && i + 1 < words.size() && words[i + 1] != "-") words[i + 1] = file();
      else if (w.rfind(o + "=", 0) == 0 && w != o + "=-") w = o + "=" + file();
      else if (o == "-o" && w.size() > 2 && w.rfind("-o", 0) == 0) w = "-o" + file();
    }
    if (w == "--image" && i + 1 < words.size()) words[i + 1] = GM720_IMAGE_FILE;
    else if (w.rfind("--image=", 0) == 0) w = std::string("--image=") + GM720_IMAGE_FILE;
  }
  // The demo's picture too (a second -o wins over the first).
  if (std::find(words.begin(), words.end(), "demo") != words.end()) {
    words.push_back("-o");
    words.push_back(file());
  }
  return words;
}

void CheckCommand(const std::string& line, const std::string& text, const std::string& input) {
  const fs::path script = scratch / "s.calls";
  std::ofstream(script, std::ios::binary) << text;
  std::vector<std::string> words = CommandLine(line, script.string());
  words.insert(words.begin(), "gm720");
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  std::ostringstream out, err;
  int status = 0;
  try {
    status = gm720::host::RunCommand(static_cast<int>(argv.size()), argv.data(), out, err);
  } catch (const std::exception& e) {
    Finding(std::string("the command threw ") + e.what(), input);
  }
  if (status < 0 || status > 3) Finding("exit status " + std::to_string(status), input);
  if (status != 1 && status != 3) return;  // usage errors are the options library's to word
  std::istringstream lines(err.str());
  for (std::string l; std::getline(lines, l);)
    if (!IsScriptError(l, script.string(), INT_MAX) && !(l.rfind("gm720: ", 0) == 0 && l.size() > 7))
      Finding("standard error: " + l, input);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  scratch = fs::temp_directory_path() / ("gm720-fuzz-scripts-" + std::to_string(getpid()));
  fs::create_directories(scratch);
  std::atexit([] { fs::remove_all(scratch); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  const std::string line = input.substr(0, newline);
  const std::string text = newline == std::string::npos ? "" : input.substr(newline + 1);
  CheckParse(text, input);
  if (Runnable(text)) CheckCommand(line, text, input);
  return 0;
}
