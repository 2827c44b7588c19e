// The playground's module: runs the page's call script through the harness on the hosted
// driver, exactly as `gm720 run` does, and hands the page what it shows as one JSON text and
// a few arrays left in the module's memory until the next run.
//
//   gm720_run(text)     -> {"error", "report", "violations", "notes", "runMs", "buffers"}
//   gm720_reference()   -> {"entries", "palettes"}
//
// "buffers" names each array as [address, count, bytes per value]:
//   runs       the pixels each call changed (ScreenHistory), call after call
//   callEnds   per kept call, the end of its runs: fewer than the calls when the history is full
//   screen     the 720 x 400 pixel values the run left, kept or not
//   portLog    every port write as port << 8 | value
//   portEnds   per call, the end of its port writes
#include <emscripten.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/entry_text.h"
#include "host/hosted_backend.h"
#include "host/report.h"
#include "host/runner.h"
#include "screen_history.h"

namespace gm720::web {

namespace {

using host::Json;

struct LastRun {
  std::string json;
  ScreenHistory history;
  host::Screen screen;
  std::vector<uint32_t> portLog;
  std::vector<uint32_t> portEnds;
};

LastRun last;
std::string reference;

template <typename T>
Json Buffer(const std::vector<T>& values) {
  return Json::array({reinterpret_cast<uintptr_t>(values.data()), values.size(), sizeof(T)});
}

Json ErrorJson(const host::ScriptError& e) { return Json{{"line", e.line()}, {"text", e.what()}}; }

// What the script and the driver put into the texts (a quoted word, DOS output) is whatever
// bytes they hold; stray ones must not stop the page.
std::string Dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// In the page @png and @pgm write into the module's memory, where nobody sees them.
Json PictureNotes(const host::Script& script) {
  Json notes = Json::array();
  for (const host::Statement& s : script.statements) {
    if (s.kind != host::StatementKind::Png && s.kind != host::StatementKind::Pgm) continue;
    notes.push_back({{"line", s.line},
                     {"text", "the page writes no " + s.file +
                                  ": step to the call before this line and download the PNG"}});
  }
  return notes;
}

std::string Run(const char* text) {
  const double start = emscripten_get_now();
  Json out;
  // As `gm720 run` does, a mistake on line N still runs lines 1 to N - 1: half a line typed
  // keeps the picture of the lines above it.
  std::optional<host::ScriptError> parseError;
  const host::Script script = host::ParseScriptUntilError(text, "script", parseError);

  host::HostedBackend pc;
  const sim::Machine& machine = sim::theMachine;
  uint64_t videoWrites = 0;
  host::RunResult run =
      host::RunScriptUntilError(script, pc, {}, [&](const host::CallRecord&, const host::Backend&) {
        last.history.Record(machine.adapter.Bank(0), machine.adapter.Bank(1),
                            machine.videoWrites != videoWrites);
        videoWrites = machine.videoWrites;
        last.portEnds.push_back(static_cast<uint32_t>(machine.adapter.portLog.size()));
      });
  last.screen = host::DecodeScreen(pc.VideoMemory());
  for (const sim::PortWriteRecord& w : machine.adapter.portLog)
    last.portLog.push_back(uint32_t{w.port} << 8 | w.value);

  if (parseError && !run.error) run.error = parseError;  // a call before the mistake may stop first
  out["error"] = run.error ? ErrorJson(*run.error) : Json(nullptr);
  out["report"] = host::BuildReport(run, pc);
  Json violations = Json::array();
  for (const host::Violation& v : run.violations)
    violations.push_back({{"line", v.line}, {"entry", v.entry}, {"text", host::ViolationText(v)}});
  out["violations"] = violations;
  out["notes"] = PictureNotes(script);
  out["runMs"] = emscripten_get_now() - start;
  out["buffers"] = {{"runs", Buffer(last.history.Runs())},
                    {"callEnds", Buffer(last.history.CallEnds())},
                    {"screen", Buffer(last.screen)},
                    {"portLog", Buffer(last.portLog)},
                    {"portEnds", Buffer(last.portEnds)}};
  return Dump(out);
}

std::string Reference() {
  Json entries = Json::array();
  for (int slot = 0; slot < kEntryCount; ++slot) {
    const EntryDescription& e = EntryTable[slot];
    Json args = Json::array();
    for (int i = 0; i < e.argCount; ++i)
      args.push_back({{"name", e.args[i].name}, {"kind", host::ArgKindText(e.args[i].kind)}});
    entries.push_back({{"slot", slot},
                       {"name", e.name},
                       {"bytes", e.argBytes},
                       {"result", host::ResultText(e.result)},
                       {"args", args}});
  }
  Json palettes = Json::array();
  const std::string names = host::PaletteNames();
  for (size_t at = 0; at < names.size();) {
    size_t end = names.find(", ", at);
    if (end == std::string::npos) end = names.size();
    const std::string name = names.substr(at, end - at);
    host::Palette p;
    if (host::ParsePalette(name, p)) palettes.push_back({{"name", name}, {"rgb", p.rgb}});
    at = end + 2;
  }
  return Json{{"entries", entries}, {"palettes", palettes}}.dump();
}

}  // namespace

}  // namespace gm720::web

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* gm720_run(const char* text) {
  using gm720::web::last;
  last = {};
  last.json = gm720::web::Run(text);
  return last.json.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* gm720_reference() {
  if (gm720::web::reference.empty()) gm720::web::reference = gm720::web::Reference();
  return gm720::web::reference.c_str();
}
}
