/*
 * Checks the options, reads the Gerber file and then the drill files into one layer, converts that
 * layer to a call script, and writes the script, a picture of the screen it leaves, or both. The
 * drill files add to the layer the Gerber file began, so their holes come later in its order than
 * the board's own objects. The first step that fails prints its message and returns its exit
 * status, and no later step runs. Messages and the closing summary go to the error stream, since
 * the script or the picture may take standard output.
 */
#include "board/board_command.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "board/board_calls.h"
#include "board/excellon_reader.h"
#include "board/gerber_reader.h"
#include "host/hosted_backend.h"
#include "host/message_text.h"
#include "host/picture.h"
#include "host/report.h"
#include "host/run_command.h"
#include "host/runner.h"
#include "host/script.h"

namespace gm720::board {

namespace {

// An empty file is read as empty text and is no failure: only the file's own state is tested, not
// the string stream's. `text` changes only on success. Binary mode hands line endings to the
// readers as they are.
bool ReadFile(const std::string& path, std::string& text, std::ostream& err) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream s;
  if (file.is_open()) s << file.rdbuf();
  if (!file.is_open() || file.bad()) {
    err << "gm720 board: cannot read " << path << ": " << std::strerror(errno) << "\n";
    return false;
  }
  text = s.str();
  return true;
}

// Splits at the first comma and wants each half used up by its number, so 1,2,3 is refused: the
// second half, 2,3, stops at its comma. `origin` may be partly written when this returns false.
bool ParseOrigin(const std::string& text, Point& origin) {
  const size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  const std::string x = text.substr(0, comma), y = text.substr(comma + 1);
  char* end = nullptr;
  origin.x = std::strtod(x.c_str(), &end);
  // strtod also reads words such as inf and nan, hence the test for a finite value.
  if (x.empty() || end != x.c_str() + x.size() || !std::isfinite(origin.x)) return false;
  origin.y = std::strtod(y.c_str(), &end);
  return !y.empty() && end == y.c_str() + y.size() && std::isfinite(origin.y) && std::fabs(origin.x) < 1e6 &&
         std::fabs(origin.y) < 1e6;
}

}  // namespace

// `backend` stays the caller's; with null, one is made here, and only when a picture is asked for.
int BoardCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err, host::Backend* backend) {
  CLI::App app{"Converts a board's Gerber file, and its drill files, into a call script, and draws it."};
  app.name("gm720 board");
  std::string gerber, output, png, originText, onlyText;
  std::vector<std::string> drills;
  std::optional<double> dpi;
  int zoom = 1;
  app.add_option("GERBER", gerber, "the board's Gerber RS-274X file (a copper layer, say)")->required();
  app.add_option("--drill", drills, "an Excellon drill file whose holes are drawn as holes (repeatable)")
      ->type_name("FILE");
  app.add_option("--dpi", dpi, "pixels per inch at zoom 1, as gerbv's --dpi (default: the board fitted to the screen)")
      ->type_name("N")
      ->check(CLI::Range(1.0, 100000.0));
  app.add_option("--origin", originText,
                 "the board point (in inches) at the screen's lower-left corner, as gerbv's --origin "
                 "(default: the board centred)")
      ->type_name("X,Y");
  app.add_option("--zoom", zoom, "world units per pixel, 1 to 45: the same picture at Z times the world resolution")
      ->type_name("Z")
      ->check(CLI::Range(1, 45));
  app.add_option("--only", onlyText,
                 "convert one kind of object alone: pads, tracks, arcs, regions or holes (drawn filled)")
      ->type_name("KIND");
  app.add_option("-o,--output", output, "write the call script to FILE (- for standard output)")->type_name("FILE");
  app.add_option("--png", png, "run the script and write the screen as a PNG")->type_name("FILE");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // A request for help also arrives as a ParseError, with exit code 0, and is printed as a
    // normal answer. Real errors get this program's usage status instead of the library's own
    // codes.
    if (e.get_exit_code() == 0) return app.exit(e, out, err);
    err << "gm720 board: " << e.what() << "\n";
    return host::kExitUsage;
  }
  MappingRequest request;
  request.dpi = dpi;
  request.zoom = zoom;
  // An origin not given stays unset in the request, which is what asks ChooseMapping to centre the
  // board; a zero point would mean a place.
  if (!originText.empty()) {
    Point origin;
    if (!ParseOrigin(originText, origin)) {
      err << "gm720 board: --origin: expected two numbers X,Y in inches, not '" << host::Excerpt(originText) << "'\n";
      return host::kExitUsage;
    }
    request.origin = origin;
  }
  ObjectKind only = ObjectKind::All;
  if (!onlyText.empty() && !ParseObjectKind(onlyText, only)) {
    err << "gm720 board: --only: expected pads, tracks, arcs, regions or holes, not '" << host::Excerpt(onlyText)
        << "'\n";
    return host::kExitUsage;
  }
  if (output.empty() && png.empty()) {
    err << "gm720 board: give -o FILE for the call script, --png FILE for the picture, or both\n";
    return host::kExitUsage;
  }
  // Both outputs on one stream would mix script text with PNG bytes.
  if (output == "-" && png == "-") {
    err << "gm720 board: -o and --png both ask for standard output; only one output can go there\n";
    return host::kExitUsage;
  }

  // Every file is read before anything is converted: nothing is drawn from a file that did
  // not read.
  Layer layer;
  ReadError error;
  std::string text;
  // A file that cannot be opened ends with the usage status, one that opens but does not parse
  // with the script status.
  if (!ReadFile(gerber, text, err)) return host::kExitUsage;
  if (!ReadGerber(text, gerber, layer, error)) {
    err << error.Text() << "\n";
    return host::kExitScript;
  }
  std::vector<std::string> names{gerber};
  for (const std::string& drill : drills) {
    if (!ReadFile(drill, text, err)) return host::kExitUsage;
    if (!ReadExcellon(text, drill, layer, error)) {
      err << error.Text() << "\n";
      return host::kExitScript;
    }
    names.push_back(drill);
  }
  const Conversion conversion = ConvertBoard(layer, ChooseMapping(layer, request), names, only);

  // The script is written before it is run, so it is there to look at even when the run below
  // stops with an error.
  if (!output.empty()) {
    const std::string problem =
        host::WriteFileBytes(output, std::vector<uint8_t>(conversion.script.begin(), conversion.script.end()), &out);
    if (!problem.empty()) {
      err << "gm720 board: " << problem << "\n";
      return host::kExitUsage;
    }
  }
  if (png.empty()) return host::kExitOk;
  // Declared outside the branch so that a backend made here lives until its video memory has been
  // read for the picture.
  std::unique_ptr<host::Backend> own;
  if (backend == nullptr) {
    own = std::make_unique<host::HostedBackend>();
    backend = own.get();
  }
  // The run needs only the screen it leaves: none of gm720 run's accounting of each call.
  const std::string name = output.empty() || output == "-" ? gerber + ".calls" : output;
  // The name only labels messages: with --png alone, top.gbr gives top.gbr.calls, though no file
  // of that name is written.
  const host::RunResult run = host::RunScriptUntilError(host::ParseScript(conversion.script, name), *backend);
  if (run.error) {
    err << run.error->what() << "\n";
    return host::kExitScript;
  }
  // Violations do not stop the picture; they are listed here and show again in the exit status.
  for (const host::Violation& v : run.violations) err << name << ":" << v.line << ": " << host::ViolationText(v) << "\n";
  const std::vector<uint8_t> picture = host::EncodePng(host::DecodeScreen(backend->VideoMemory()), {});
  if (const std::string problem = host::WriteFileBytes(png, picture, &out); !problem.empty()) {
    err << "gm720 board: " << problem << "\n";
    return host::kExitUsage;
  }
  err << name << ": " << conversion.counts.calls << " calls, " << run.violations.size() << " violations\n";
  return run.violations.empty() ? host::kExitOk : host::kExitViolations;
}

}  // namespace gm720::board
