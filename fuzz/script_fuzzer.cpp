// The script fuzzer: call-script text and the command line of `gm720`.
//
// An input's first line is a command line (words split on blanks; empty: `run SCRIPT`), the
// rest a call script. The script is parsed first: it parses, or it fails with one
// "fuzz.calls:LINE: message" naming a line of the text. Then the command runs as a user
// would run it, with SCRIPT standing for the script's file and every file it writes placed
// in a scratch directory: it returns one of its exit statuses, prints nothing on standard
// error that is not a line of text, and a script error or a finding comes with a line that
// says where ("FILE:LINE: message", or "gm720: ..." for the command's own). Anything else,
// an exception escaping or a crash included, is a finding.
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

#include "emulated/emulated_backend.h"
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

std::vector<std::string> CommandLine(const std::string& line, const std::string& script, const std::string& junk) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
  if (words.empty()) words = {"run", "SCRIPT"};
  // Files the command writes go to the scratch directory, however the option is spelt
  // ("--png F", "--png=F", "-oF"); those it reads are a junk file (the input's script text)
  // or, for --image, the real image; so are diff's two pictures.
  int output = 0;
  const auto file = [&output] { return (scratch / ("out" + std::to_string(output++))).string(); };
  const auto takes = [&](const std::string& option) {
    for (const char* o : {"--png", "--pgm", "--vram", "--scratch", "--port-log", "--report", "--diff-png", "--frames",
                          "--output", "-o"})
      if (option == o) return file();
    for (const char* o : {"--expect", "--expect-pgm"})
      if (option == o) return junk;
    if (option == "--image") return std::string(GM720_IMAGE_FILE);
    return std::string();
  };
  bool diff = false, value = false;
  for (size_t i = 0; i < words.size(); ++i) {
    std::string& w = words[i];
    if (w == "SCRIPT") w = script;
    const size_t equals = w.find('=');
    if (w.rfind("-o", 0) == 0 && w.size() > 2 && w[2] != '-' && equals == std::string::npos) {
      w = "-o" + file();
    } else if (equals != std::string::npos && !takes(w.substr(0, equals)).empty()) {
      if (w.substr(equals + 1) != "-") w = w.substr(0, equals + 1) + takes(w.substr(0, equals));
    } else if (!takes(w).empty()) {
      if (i + 1 < words.size() && words[i + 1] != "-") words[i + 1] = takes(w);
      value = true;
      continue;
    } else if (diff && !value && !w.empty() && w[0] != '-') {
      w = junk;
    }
    diff |= w == "diff";
    value = w == "--scale" || w == "--palette";
  }
  // The demo's picture too (a second -o wins over the first).
  if (std::find(words.begin(), words.end(), "demo") != words.end()) {
    words.push_back("-o");
    words.push_back(file());
  }
  return words;
}

bool HasControlCharacters(const std::string& line) {
  for (const char c : line)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) return true;
  return false;
}

// "NAME:LINE: message", whatever the name ("-" for standard input).
bool HasLineMessage(const std::string& line) {
  const size_t colon = line.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  size_t i = colon + 1;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
  return i > colon + 1 && line.compare(i, 2, ": ") == 0 && line.size() > i + 2;
}

void CheckCommand(const std::string& line, const std::string& text, const std::string& input) {
  const fs::path script = scratch / "s.calls", junk = scratch / "junk";
  std::ofstream(script, std::ios::binary) << text;
  std::ofstream(junk, std::ios::binary) << text;
  std::vector<std::string> words = CommandLine(line, script.string(), junk.string());
  words.insert(words.begin(), "gm720");
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  std::ostringstream out, err;
  std::istringstream in(text);  // `run -` reads the script here
  int status = 0;
  try {
    status = gm720::host::RunCommand(static_cast<int>(argv.size()), argv.data(), out, err, nullptr,
                                     &gm720::host::LoadEmulatedBackend, &in);
  } catch (const std::exception& e) {
    Finding(std::string("the command threw ") + e.what(), input);
  }
  if (status < 0 || status > 4) Finding("exit status " + std::to_string(status), input);
  // Errors and findings are one line each, and say where.
  bool said = false;
  std::istringstream lines(err.str());
  for (std::string l; std::getline(lines, l);) {
    if (HasControlCharacters(l)) Finding("standard error: " + l, input);
    said |= HasLineMessage(l) || l.rfind("gm720: ", 0) == 0 || l.rfind("gm720 run: ", 0) == 0;
  }
  if ((status == 1 || status == 3) && !said) Finding("status " + std::to_string(status) + " without a message: " + err.str(), input);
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
