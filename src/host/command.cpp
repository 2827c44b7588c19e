/*
 * Parses the gm720 command line with CLI11, carries out the command it names and turns the outcome
 * into an exit status. RunCommand wraps err in a PrintableStream and calls Command, where CLI11
 * fills a RunRequest and other locals through references as it parses. Parse errors, leftover
 * arguments and a missing command are settled first; entries and diff then return without a
 * Backend. For run, conflicting options are refused before a Backend is chosen and the script is
 * read. Both run and demo end in RunScriptCommand.
 */
#include "host/command.h"

#include <unistd.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "host/demo_script.h"
#include "host/entry_reference.h"
#include "host/hosted_backend.h"
#include "host/message_text.h"
#include "host/version.h"

namespace gm720::host {

namespace {

// A whole number from `low` to `high`, said as the rest of the command says things (CLI11's
// own check calls "2x" a value out of range).
CLI::Validator WholeNumber(long low, long high) {
  // Built once and captured by value, because CLI11 calls the lambda during the parse, long after
  // this function has returned.
  const std::string range = std::to_string(low) + " to " + std::to_string(high);
  return CLI::Validator(
      [low, high, range](std::string& value) -> std::string {
        // The whole text must be used up: "2x" stops at the x, so `at` is not `end` and it is no
        // number. Twenty nines use up every digit but overflow; n then stays 0, so the error code
        // has to be tested as well as the bounds.
        long n = 0;
        const char* end = value.data() + value.size();
        const auto [at, error] = std::from_chars(value.data(), end, n);
        if (value.empty() || at != end || error == std::errc::invalid_argument)
          return "'" + value + "' is not a number; give a whole number from " + range;
        if (error == std::errc::result_out_of_range || n < low || n > high)
          return value + " is out of range; give a whole number from " + range;
        // To CLI11 an empty string means the value is accepted; other text is the error message.
        return {};
      },
      "N");
}

// Both arguments are bound by reference and written during the parse, so they must outlive
// `command`'s parsing. The palette is only stored as text here; Command turns it into colours with
// ParsePalette once the parse is done.
void AddPictureOptions(CLI::App* command, PictureOptions& pictures, std::string& palette) {
  command
      ->add_option("--scale", pictures.scale, "each screen pixel as N x N PNG pixels (one number, 1 to 16)")
      ->type_name("N")
      ->check(WholeNumber(1, 16));
  command->add_option("--palette", palette,
                      "PNG colours of pixel values 0 to 3: " + PaletteNames() +
                          " (default cga0), or four hex colours such as 000000,00AA00,AA0000,AA5500");
}

// Every name an option of `command` answers to, for suggestions.
std::vector<std::string> OptionNames(const CLI::App* command) {
  // CLI11 keeps names without their dashes; they are put back so that the names compare with what
  // was typed.
  std::vector<std::string> names;
  for (const CLI::Option* o : command->get_options()) {
    for (const std::string& n : o->get_lnames()) names.push_back("--" + n);
    for (const std::string& n : o->get_snames()) names.push_back("-" + n);
  }
  return names;
}

// What CLI11 left over: an option no command has, or an argument too many.
std::string ExtraArgumentError(const CLI::App& app, const CLI::App* command) {
  // Needs allow_extras: CLI11 then collects what it doesn't recognise instead of throwing.
  // `command` is null when no command was named, and the leftovers are then the app's own. Only
  // the first one is reported; an empty result means there were none.
  const std::vector<std::string> extras = command ? command->remaining() : app.remaining();
  if (extras.empty()) return {};
  const std::string& first = extras.front();
  const std::string where = command ? "gm720 " + command->get_name() : "gm720";
  if (first.starts_with("-")) {
    // The name ends at an equals sign, so "--scael=2" is matched as "--scael" and its value
    // doesn't count against the likeness. Without the sign, find gives npos and the whole word is
    // taken.
    const std::string typed = first.substr(0, first.find('='));
    const std::string near = NearestName(typed, OptionNames(command ? command : &app));
    return where + ": unknown option '" + Excerpt(typed) + "'" +
           (near.empty() ? "" : " (did you mean " + near + "?)") + "; see '" + where + " --help'";
  }
  // With no command, a plain word is taken for a mistyped command name.
  if (command == nullptr) {
    std::vector<std::string> names;
    // The empty filter makes CLI11 list the defined subcommands; called without an argument,
    // get_subcommands gives only those that were parsed.
    for (const CLI::App* sub : app.get_subcommands({})) names.push_back(sub->get_name());
    const std::string near = NearestName(first, names);
    return "gm720: unknown command '" + Excerpt(first) + "'" +
           (near.empty() ? "" : " (did you mean " + near + "?)") +
           "; the commands are run, diff, entries and demo";
  }
  return where + ": unexpected argument '" + Excerpt(first) + "'; see '" + where + " --help'";
}

// Quoting is kept short in CLI11's own messages too: each word of them at most a short
// printable excerpt.
std::string ShortMessage(const std::string& message) {
  std::string shortened, word;
  // The added space ends the last word, so that it is flushed inside the loop like the others;
  // pop_back takes it off again below. Spaces and newlines in the message keep their places.
  for (char c : message + " ") {
    if (c == ' ' || c == '\n') {
      shortened += Excerpt(word, 48) + c;
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  shortened.pop_back();
  return shortened;
}

// A parse error CLI11 found, said as the rest of the command says things: named after the
// command, and saying what to do.
std::string ParseErrorText(const CLI::ParseError& e, const CLI::App* command) {
  // `command` may be null, when the error came before any command was reached; the text then
  // speaks for gm720 itself.
  const std::string where = command ? "gm720 " + command->get_name() : "gm720";
  const std::string help = "; see '" + where + " --help'";
  // Only run and diff have required arguments, and for them the message names what to give. Other
  // cases fall through to CLI11's own text.
  if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr) {
    const std::string name = command ? command->get_name() : "";
    if (name == "run") return where + ": a SCRIPT to run is required (- for standard input)" + help;
    if (name == "diff") return where + ": two pictures or dumps to compare are required, A and B" + help;
  }
  std::string text = ShortMessage(e.what());
  // CLI11 names what an option lacks by its type ("1 required FILE missing").
  const std::string_view lacks = ": 1 required ";
  const size_t missing = text.find(lacks);
  if (missing != std::string::npos && text.ends_with(" missing")) {
    // For "--png: 1 required FILE missing", `missing` is 5 and `type` is 5 + 13 = 18. Of the 30
    // characters, 30 - 18 - 8 = 4 are the type, which gives "--png needs a FILE".
    const size_t type = missing + lacks.size();
    return where + ": " + text.substr(0, missing) + " needs a " +
           text.substr(type, text.size() - type - std::string_view(" missing").size()) + help;
  }
  // The checks above already say what to do.
  if (dynamic_cast<const CLI::ValidationError*>(&e) != nullptr) return where + ": " + text;
  return where + ": " + text + help;
}

// Only one output can go to standard output, and a picture only where it is no terminal.
std::string StdoutError(const RunRequest& r, const std::ostream& out) {
  // Holds references to the paths in `r`, so that the table can be scanned without copying them;
  // it lives no longer than this call.
  struct Named {
    const char* option;
    const std::string& path;
    bool binary;
  };
  const Named outputs[] = {{"--png", r.png, true},           {"--pgm", r.pgm, true},
                           {"--vram", r.vram, true},         {"--scratch", r.scratch, true},
                           {"--port-log", r.portLog, false}, {"--report", r.report, false},
                           {"--diff-png", r.diffPng, true}};
  std::vector<const Named*> toStdout;
  for (const Named& n : outputs)
    if (n.path == "-") toStdout.push_back(&n);
  if (toStdout.size() > 1)
    return std::string(toStdout[0]->option) + " and " + toStdout[1]->option +
           " both ask for standard output; only one output can go there";
  // The terminal test says something about `out` only if `out` really is std::cout; a caller's own
  // stream is let through. The port log and the report are text, so they may go to a terminal.
  if (toStdout.size() == 1 && toStdout[0]->binary && &out == &std::cout && isatty(STDOUT_FILENO))
    return std::string(toStdout[0]->option) +
           " -: standard output is a terminal; send it to a file or a pipe";
  return {};
}

// Sets `text` only on success; on failure it has already written the message to `err`, and the
// caller just returns its status.
bool ReadScript(const std::string& path, std::istream& in, std::string& text, std::ostream& err) {
  if (path == "-") {
    std::stringstream s;
    // Empty input sets the fail bit on `s`, not on `in`. `s` isn't tested, so an empty script is
    // read as empty text rather than reported as an error.
    s << in.rdbuf();
    if (in.bad()) {
      err << "gm720: cannot read standard input\n";
      return false;
    }
    text = s.str();
    return true;
  }
  // A directory opens as a stream that reads nothing; it must not pass for an empty script.
  std::error_code isDirectory;
  // The overload with an error code doesn't throw. For a path that doesn't exist it returns false,
  // and the failed open below reports the problem.
  if (std::filesystem::is_directory(path, isDirectory)) {
    err << "gm720: cannot read " << path << ": " << std::strerror(EISDIR) << "\n";
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  std::stringstream s;
  if (file.is_open()) s << file.rdbuf();
  if (!file.is_open() || file.bad()) {
    err << "gm720: cannot read " << path << ": " << std::strerror(errno) << "\n";
    return false;
  }
  text = s.str();
  return true;
}

int Command(int argc, const char* const* argv, std::ostream& out, std::ostream& err, Backend* backend,
            ImageBackendLoader loadImage, std::istream& in) {
  CLI::App app{"Runs call scripts against the gm720 display driver in a simulated PC."};
  app.name("gm720");
  app.set_version_flag("--version", std::string(Version()), "print the version and exit");
  // Must come before the add_subcommand calls, since a subcommand takes over this setting when it
  // is created. Without it CLI11 would throw on leftovers itself, and ExtraArgumentError could
  // make no suggestions.
  app.allow_extras();
  app.footer(
      "A FILE of - is standard output (standard input for SCRIPT).\n"
      "gm720 board GERBER [--drill FILE]... -o FILE converts a circuit board's Gerber and drill files into a\n"
      "call script (see 'gm720 board --help').\n"
      "Exit status: 0 success, 1 script error, 2 usage error or an output not written, 3 the run recorded\n"
      "violations, 4 the screen differs from --expect (or gm720 diff found a difference).");

  // The options below are bound to these variables by reference, so they are declared before the
  // options and must live until the parse is over. An option that isn't given leaves its
  // variable's default.
  RunRequest r;
  std::string palette, imagePath, expectPgm;
  bool quiet = false, verbose = false;
  CLI::App* run =
      app.add_subcommand("run", "Run a call script and write the screen, video memory and a report");
  run->add_option("SCRIPT", r.script, "the call script: one entry call a line (- for standard input)")
      ->required();
  // Every output takes - for standard output; one output at most can go there.
  run->add_option("--png", r.png, "write the screen as a PNG")->type_name("FILE");
  run->add_option("--pgm", r.pgm, "write the screen as a binary PGM of pixel values 0 to 3")
      ->type_name("FILE");
  run->add_option("--vram", r.vram, "write the 131072 bytes of video memory, bank 0x00 then bank 0x40")
      ->type_name("FILE");
  run->add_option("--scratch", r.scratch, "write the 16384 bytes of the ScratchBuffer")->type_name("FILE");
  run->add_option("--port-log", r.portLog, "write the driver's port writes, one a line (the last 1,048,576)")
      ->type_name("FILE");
  run->add_flag("--port-log-calls", r.portLogCalls, "name the line and entry of each write in the port log");
  run->add_option("--report", r.report, "write the JSON report")->type_name("FILE");
  run->add_option("--frames", r.frames.dir,
                  "write a PNG of the screen after each call into DIR, named by line")
      ->type_name("DIR");
  run->add_option("--frames-every", r.frames.every, "a frame after every N calls (and after the last)")
      ->type_name("N")
      ->check(WholeNumber(1, 1000000));
  run->add_option(
         "--expect", r.expect,
         "the screen must match FILE (a 720 x 400 PNG, a PGM or a --vram dump); exit 4 if it does not")
      ->type_name("FILE");
  // Kept apart from r.expect so that giving both options can be noticed, and so that the file can
  // be checked for being a PGM before it takes r.expect's place.
  run->add_option("--expect-pgm", expectPgm, "the same check against a PGM of pixel values")
      ->type_name("FILE");
  run->add_option("--diff-png", r.diffPng, "with --expect: write a picture of where the screen differs")
      ->type_name("FILE");
  run->add_flag("-q,--quiet", quiet, "print only errors and violations");
  run->add_flag("-v,--verbose", verbose, "also print each call's pixels changed and bank writes");
  run->add_option("--image", imagePath,
                  "run the real-mode DOS image FILE (GM720.DRV) in the emulated PC instead of the hosted "
                  "driver; the report adds each call's instructions")
      ->type_name("FILE");
  run->add_flag("--aspect", r.pictures.aspect,
                "stretch the PNG's rows to the monitor's 4:3 (smoothly: one-pixel lines keep one weight)");
  AddPictureOptions(run, r.pictures, palette);

  std::string diffA, diffB, diffPng;
  CLI::App* diff =
      app.add_subcommand("diff", "Compare two pictures or dumps of video memory; exit 4 if they differ");
  diff->add_option("A", diffA, "a 720 x 400 PNG, a PGM of pixel values or a --vram dump")->required();
  diff->add_option("B", diffB, "the same")->required();
  diff->add_option("--diff-png", diffPng, "write a picture of where they differ")->type_name("FILE");
  // Shares r.pictures and `palette` with run, so one palette check after the parse serves both
  // commands.
  AddPictureOptions(diff, r.pictures, palette);

  std::string entryName;
  bool entriesJson = false;
  CLI::App* entries = app.add_subcommand("entries", "List the 52 entries, or print one entry's page");
  entries->add_option("NAME", entryName,
                      "the entry whose page to print: what it does, its arguments and result");
  entries->add_flag("--json", entriesJson, "print the entry table (or NAME's entry) as JSON");

  std::string demoPath = "demo.png";
  CLI::App* demo = app.add_subcommand("demo", "Render the built-in demo call script to a PNG");
  // capture_default_str reads demoPath now, for the help text, so the default has to be set
  // beforehand.
  demo->add_option("-o,--output", demoPath, "the PNG to write")->type_name("FILE")->capture_default_str();

  CLI::App* command = nullptr;
  try {
    app.parse(argc, argv);
    for (CLI::App* sub : {run, diff, entries, demo})
      if (sub->parsed()) command = sub;
    // Looked at before the test for a missing command, so that "gm720 rnu" is told of an unknown
    // command rather than that a command is required.
    if (const std::string extra = ExtraArgumentError(app, command); !extra.empty()) {
      err << extra << "\n";
      return kExitUsage;
    }
    if (command == nullptr) {
      err << "gm720: a command is required: run, diff, entries or demo; see 'gm720 --help'\n";
      return kExitUsage;
    }
    // Thrown rather than printed, so that the handler below words it like CLI11's own validation
    // errors, with the command's name in front. ParsePalette fills in the colours when the text is
    // valid.
    if (!palette.empty() && !ParsePalette(palette, r.pictures.palette))
      throw CLI::ValidationError("--palette", "'" + palette + "' is no palette; give one of " + PaletteNames() +
                                                  " or four hex colours such as 000000,00AA00,AA0000,AA5500");
  } catch (const CLI::ParseError& e) {
    // CLI11 also reports --help and --version by throwing, with exit code 0; app.exit prints their
    // text to `out`.
    if (e.get_exit_code() == 0) return app.exit(e, out, err);
    // If parse itself threw, the loop after it never ran, so the command is looked up here for the
    // message to name it.
    if (command == nullptr)
      for (CLI::App* sub : {run, diff, entries, demo})
        if (sub->parsed()) command = sub;
    err << ParseErrorText(e, command) << "\n";
    return kExitUsage;
  }

  if (command == entries) {
    // A slot of -1 past the check below means that no name was given, and the whole table is
    // printed.
    const int slot = entryName.empty() ? -1 : FindEntry(entryName.c_str());
    if (!entryName.empty() && slot < 0) {
      std::vector<std::string> names;
      for (const EntryDescription& e : EntryTable) names.emplace_back(e.name);
      const std::string near = NearestName(entryName, names);
      // The lengths are compared first because std::equal reads as many characters of entryName as
      // `near` has. With "drawbitmap" typed and DrawBitmap the nearest name, the reader is told
      // that case matters instead of being asked about a spelling.
      const bool onlyCase = near.size() == entryName.size() &&
                            std::equal(near.begin(), near.end(), entryName.begin(),
                                       [](char x, char y) { return std::tolower(x) == std::tolower(y); });
      err << "gm720: entries: unknown entry '" << Excerpt(entryName) << "'"
          << (near.empty() ? ""
              : onlyCase   ? " (names are case-sensitive: " + near + ")"
                           : " (did you mean " + near + "?)")
          << "; gm720 entries lists them\n";
      return kExitUsage;
    }
    if (entriesJson) out << (slot < 0 ? EntriesJson() : EntryJson(slot)).dump(2) << "\n";
    else out << (slot < 0 ? EntryListText() : EntryPageText(slot));
    return kExitOk;
  }
  if (command == diff) return DiffCommand(diffA, diffB, r.pictures, diffPng, out, err);

  if (!expectPgm.empty()) {
    if (!r.expect.empty()) {
      err << "gm720 run: --expect and --expect-pgm name two pictures; give one\n";
      return kExitUsage;
    }
    std::ifstream pgm(expectPgm, std::ios::binary);
    // Only a file that yields two bytes other than "P5" is refused here, so a text PGM starting
    // "P2" is turned away. One that can't be opened or is shorter passes on as r.expect.
    char magic[2] = {};
    if (pgm.read(magic, 2) && (magic[0] != 'P' || magic[1] != '5')) {
      err << "gm720: --expect-pgm: " << expectPgm << " is not a PGM\n";
      return kExitUsage;
    }
    r.expect = expectPgm;
  }
  if (!r.diffPng.empty() && r.expect.empty()) {
    err << "gm720 run: --diff-png shows the differences from --expect; give it one\n";
    return kExitUsage;
  }
  if (const std::string error = StdoutError(r, out); !error.empty()) {
    err << "gm720 run: " << error << "\n";
    return kExitUsage;
  }
  // --quiet wins when both flags are given.
  r.verbosity = quiet ? 0 : verbose ? 2 : 1;
  // The frames carry their own PictureOptions, copied only now that the scale, aspect and palette
  // are final.
  r.frames.pictures = r.pictures;

  // Owns a backend made here and must outlive the RunScriptCommand calls, which use it through the
  // plain pointer. A backend passed in by the caller stays the caller's and is used even if
  // --image was given.
  std::unique_ptr<Backend> own;
  if (backend == nullptr && !imagePath.empty()) {
    // This text stands when there is no loader; otherwise loadImage is handed the string along
    // with the path.
    std::string error = "--image: this gm720 has no emulated PC to run an image in";
    if (loadImage != nullptr) own = loadImage(imagePath, error);
    if (own == nullptr) {
      err << "gm720: " << error << "\n";
      return kExitUsage;
    }
    backend = own.get();
  }
  if (backend == nullptr) {
    own = std::make_unique<HostedBackend>();
    backend = own.get();
  }

  if (command == demo) {
    // A fresh request, so the demo depends on nothing in `r`. Its verbosity is 0, and the line
    // below reports the file, also when the run recorded violations.
    RunRequest d;
    d.script = "demo.calls";
    d.png = demoPath;
    d.verbosity = 0;
    const int status = RunScriptCommand(d, DemoScript(), *backend, out, err);
    if (status == kExitOk || status == kExitViolations) out << "wrote " << demoPath << "\n";
    return status;
  }
  std::string text;
  if (!ReadScript(r.script, in, text, err)) return kExitUsage;
  // Renamed only after ReadScript, which recognises standard input by the dash.
  if (r.script == "-") r.script = "<stdin>";
  return RunScriptCommand(r, text, *backend, out, err);
}

}  // namespace

// The entry point for callers: a null `backend` lets the command choose one, and a null `in` means
// std::cin. Both Command's messages and the one below go through `shown`.
int RunCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err, Backend* backend,
               ImageBackendLoader loadImage, std::istream* in) {
  PrintableStream shown(err);
  int status = Command(argc, argv, out, shown, backend, loadImage, in ? *in : std::cin);
  // Output that never arrived is a failure, whatever else went well: a closed or full
  // standard output shows only when it is flushed.
  out.flush();
  if (!out) {
    shown << "gm720: cannot write to standard output" << (errno ? std::string(": ") + std::strerror(errno) : "")
        << "\n";
    // Only a success is turned into a failure; a status that already says something, such as the
    // one for violations, is kept.
    if (status == kExitOk) status = kExitUsage;
  }
  return status;
}

}  // namespace gm720::host
