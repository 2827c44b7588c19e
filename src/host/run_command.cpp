#include "host/run_command.h"

#include <cstdio>
#include <ostream>

#include "host/picture_check.h"
#include "host/report.h"
#include "host/runner.h"

namespace gm720::host {

namespace {

// The writes the log still holds, oldest first; with `activity`, each named after the call
// that made it (the calls' portLogEnd count writes as the log does).
std::string PortLogText(const sim::PortLog& log, const RunResult& run,
                        const std::vector<CallActivity>* activity) {
  std::string text;
  char line[24];
  size_t call = 0;
  for (uint64_t k = log.first(); k < log.size(); ++k) {
    std::snprintf(line, sizeof line, "0x%03X 0x%02X", log[k].port, log[k].value);
    text += line;
    if (activity != nullptr) {
      while (call < activity->size() && (*activity)[call].portLogEnd <= k) ++call;
      if (call < activity->size())
        text += "  line " + std::to_string(run.calls[call].line) + " " + run.calls[call].entry;
    }
    text += '\n';
  }
  return text;
}

// Entries whose purpose is to change the screen: one that changed no pixel drew nothing.
bool Draws(const std::string& entry) {
  for (const char* start : {"Draw", "Fill", "Erase", "Invert", "Show"})
    if (entry.starts_with(start)) return true;
  return false;
}

void PrintCalls(const RunResult& run, const std::vector<CallActivity>& activity, std::ostream& err) {
  for (size_t i = 0; i < run.calls.size() && i < activity.size(); ++i) {
    const CallRecord& c = run.calls[i];
    const CallActivity& a = activity[i];
    char text[128];
    std::snprintf(text, sizeof text, "%6d  %-20s %7u pixels changed, %5llu bank writes%s\n", c.line,
                  c.entry.c_str(), a.pixelsChanged, static_cast<unsigned long long>(a.bankWrites),
                  a.pixelsChanged == 0 && Draws(c.entry) ? ": drew nothing" : "");
    err << text;
  }
}

void PrintSummary(const RunResult& run, const std::vector<CallActivity>& activity, std::ostream& err) {
  size_t calls = 0;
  uint64_t pixels = 0;
  for (size_t i = 0; i < run.calls.size(); ++i) {
    calls += run.calls[i].line > 0;  // not the DriverInit the harness adds
    if (i < activity.size()) pixels += activity[i].pixelsChanged;
  }
  err << run.script << ": " << calls << (calls == 1 ? " call, " : " calls, ") << pixels
      << (pixels == 1 ? " pixel changed, " : " pixels changed, ") << run.violations.size()
      << (run.violations.size() == 1 ? " violation" : " violations");
  if (run.error) err << ", stopped at line " << run.error->line();
  err << "\n";
}

}  // namespace

int RunScriptCommand(const RunRequest& request, std::string_view text, Backend& backend, std::ostream& out,
                     std::ostream& err) {
  const std::string& name = request.script;
  // The expected picture is read first: a check that cannot be made is no run.
  std::optional<ScreenFile> expected;
  if (!request.expect.empty()) {
    std::string error;
    expected = ReadScreenFile(request.expect, request.pictures.palette, error);
    if (!expected) {
      err << "gm720: --expect: " << error << "\n";
      return kExitUsage;
    }
  }

  // A mistake on line N still runs lines 1 to N - 1, so that what they did can be seen.
  std::optional<ScriptError> parseError;
  const Script script = ParseScriptUntilError(text, name, parseError);
  if (request.verbosity > 0)
    for (const std::string& w : script.warnings) err << w << "\n";

  // Each call's activity costs a comparison of the video memory it wrote; it is gathered only
  // for what shows it: the report, the port log's call names, the frames and the summary.
  CallWatch watch(request.frames);
  const bool watched =
      !request.report.empty() || request.portLogCalls || !request.frames.dir.empty() || request.verbosity > 0;
  CallObserver observer;
  if (watched) observer = [&watch](const CallRecord& c, const Backend& b) { watch(c, b); };
  RunResult run = RunScriptUntilError(script, backend, request.pictures, observer);
  if (parseError && !run.error) run.error = parseError;
  if (run.error) err << run.error->what() << "\n";

  bool writeFailed = false, noScratch = false;
  auto check = [&](const std::string& error) {
    if (error.empty()) return;
    err << "gm720: " << error << "\n";
    writeFailed = true;
  };
  check(watch.Finish(backend));
  // The screen as pixel values, for what needs it.
  Screen screen;
  if (!request.png.empty() || !request.pgm.empty() || expected) screen = DecodeScreen(backend.VideoMemory());
  if (!request.png.empty()) {
    const std::vector<uint8_t> png = EncodePng(screen, request.pictures);
    check(png.empty() ? "cannot make the PNG" : WriteFileBytes(request.png, png, &out));
  }
  if (!request.pgm.empty()) check(WriteFileBytes(request.pgm, EncodePgm(screen), &out));
  if (!request.vram.empty()) check(WriteFileBytes(request.vram, backend.VideoMemory(), &out));
  if (!request.scratch.empty()) {
    const FarPtr scratch = backend.ReadInfo().scratchBuffer;
    if (scratch.segment == 0) {
      err << "gm720: --scratch: no ScratchBuffer is allocated at the end of the run\n";
      noScratch = true;
    } else {
      std::vector<uint8_t> bytes(16384);
      const uint32_t base = sim::Machine::Linear(scratch.segment, scratch.offset);
      for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = backend.Peek(static_cast<uint32_t>(base + i));
      check(WriteFileBytes(request.scratch, bytes, &out));
    }
  }
  if (!request.portLog.empty()) {
    const std::string log =
        PortLogText(backend.PortLog(), run, request.portLogCalls ? &watch.activity() : nullptr);
    check(WriteFileBytes(request.portLog, std::vector<uint8_t>(log.begin(), log.end()), &out));
  }
  if (!request.report.empty()) {
    // DOS output is whatever bytes the driver printed; stray ones must not stop the report.
    const std::string json =
        BuildReport(run, backend, watch.activity()).dump(2, ' ', false, Json::error_handler_t::replace) +
        "\n";
    check(WriteFileBytes(request.report, std::vector<uint8_t>(json.begin(), json.end()), &out));
  }
  for (const Violation& v : run.violations)
    err << name << ":" << v.line << ": violation in " << v.entry << ": " << v.text << "\n";

  // The check is of the whole script's screen; a run stopped early has none to check.
  bool differs = false;
  if (expected && !run.error) {
    const ScreenDifference d = CompareScreens(expected->screen, screen);
    if (d.pixels > 0) {
      differs = true;
      err << "gm720: the screen differs from " << request.expect << " in " << DifferenceText(d) << "\n";
    }
    if (!request.diffPng.empty()) {
      const std::vector<uint8_t> png = EncodeRgbPng(DiffPicture(expected->screen, screen, request.pictures));
      check(png.empty() ? "cannot make the PNG" : WriteFileBytes(request.diffPng, png, &out));
    }
  }

  if (request.verbosity > 1) PrintCalls(run, watch.activity(), err);
  if (request.verbosity > 0) PrintSummary(run, watch.activity(), err);

  if (writeFailed) return kExitUsage;
  if (run.error || noScratch) return kExitScript;
  if (!run.violations.empty()) return kExitViolations;
  return differs ? kExitPictureDiffers : kExitOk;
}

int DiffCommand(const std::string& a, const std::string& b, const PictureOptions& pictures,
                const std::string& diffPng, std::ostream& out, std::ostream& err) {
  std::string error;
  const std::optional<ScreenFile> first = ReadScreenFile(a, pictures.palette, error);
  const std::optional<ScreenFile> second = first ? ReadScreenFile(b, pictures.palette, error) : std::nullopt;
  if (!second) {
    err << "gm720 diff: " << error << "\n";
    return kExitUsage;
  }
  const ScreenDifference d = CompareScreens(first->screen, second->screen);
  // Two dumps of video memory can also differ where nothing is shown: past the 100 rows of
  // 180 bytes that each half of a bank displays.
  const bool dumps = !first->video.empty() && !second->video.empty();
  size_t hidden = 0;
  if (dumps)
    for (size_t i = 0; i < first->video.size(); ++i)
      hidden += (i & 0x7FFF) >= 100 * 180 && first->video[i] != second->video[i];
  if (!diffPng.empty()) {
    const std::vector<uint8_t> png = EncodeRgbPng(DiffPicture(first->screen, second->screen, pictures));
    error = png.empty() ? "cannot make the PNG" : WriteFileBytes(diffPng, png, &out);
    if (!error.empty()) {
      err << "gm720 diff: " << error << "\n";
      return kExitUsage;
    }
  }
  std::ostream& report = diffPng == "-" ? err : out;
  if (d.pixels == 0 && hidden == 0) {
    report << a << " and " << b << " show the same screen\n";
    return kExitOk;
  }
  report << a << " and " << b << " differ in " << DifferenceText(d);
  if (dumps) report << ", and in " << hidden << " bytes of video memory outside the displayed rows";
  report << "\n";
  return kExitPictureDiffers;
}

}  // namespace gm720::host
