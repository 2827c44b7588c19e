// The board fuzzer: the Gerber and Excellon readers and the conversion of what they read.
//
// An input's first byte picks the reader (even: Gerber, odd: Excellon; both read the rest)
// and, with the second, the mapping (dpi, zoom 1 to 4, origin). A file either reads, or
// fails with one "fuzz.gbr:LINE: message" naming a line of the text and leaves the layer
// empty. What reads is converted and the script run on the hosted driver: it must parse,
// make every call, and draw with no violation of the simulated PC. Anything else, an
// exception escaping or a crash included, is a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/board_calls.h"
#include "board/excellon_reader.h"
#include "board/gerber_reader.h"
#include "host/hosted_backend.h"
#include "host/runner.h"
#include "host/script.h"

namespace {

[[noreturn]] void Finding(const std::string& what, const std::string& input) {
  std::fprintf(stderr, "\ngm720 board finding: %s\ninput:\n%s\n", what.c_str(), input.c_str());
  std::abort();
}

int Lines(const std::string& text) {
  int n = 1;
  for (char c : text) n += c == '\n';
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  using namespace gm720::board;
  const uint8_t pick = data[0], map = data[1];
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  const bool gerber = (pick & 1) == 0;
  const std::string name = gerber ? "fuzz.gbr" : "fuzz.drl";
  Layer layer;
  ReadError error;
  const bool read = gerber ? ReadGerber(text, name, layer, error) : ReadExcellon(text, name, layer, error);
  if (!read) {
    if (error.file != name || error.line < 1 || error.line > Lines(text) || error.message.empty() ||
        error.message.find('\n') != std::string::npos)
      Finding("an error not as FILE:LINE: message: " + error.Text(), text);
    if (!layer.order.empty() || !layer.flashes.empty() || !layer.draws.empty() || !layer.holes.empty())
      Finding("objects kept from a file that did not read", text);
    return 0;
  }
  MappingRequest request;
  request.zoom = 1 + (map & 3);
  if (map & 4) request.dpi = 1 + (pick >> 1) * 16.0;  // else fitted
  if (map & 8) request.origin = Point{((map >> 4) & 3) - 1.5, ((map >> 6) & 3) - 1.5};
  const Conversion conversion = ConvertBoard(layer, ChooseMapping(layer, request), {name});
  gm720::host::HostedBackend backend;
  try {
    const gm720::host::RunResult run =
        gm720::host::RunScriptUntilError(gm720::host::ParseScript(conversion.script, "board.calls"), backend);
    if (run.error) Finding("the converted script failed: " + std::string(run.error->what()), text);
    if (!run.violations.empty())
      Finding("the converted script made a violation: " + run.violations.front().text + " at line " +
                  std::to_string(run.violations.front().line),
              text);
  } catch (const std::exception& e) {
    Finding(std::string("the converted script threw: ") + e.what(), text);
  }
  return 0;
}
