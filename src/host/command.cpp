#include "host/command.h"

#include <CLI/CLI.hpp>

#include <cerrno>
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
#include "host/report.h"
#include "host/runner.h"
#include "host/version.h"

namespace gm720::host {

namespace {

// What a run writes once it has finished; empty paths are not written.
struct Outputs {
  std::string png, pgm, vram, scratch, portLog, report;
  PictureOptions pictures;
};

std::string WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) return "cannot write " + path + ": " + std::strerror(errno);
  return {};
}

std::string WriteText(const std::string& path, const std::string& text, std::ostream& stdoutStream) {
  if (path == "-") {
    stdoutStream << text;
    return {};
  }
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  if (!out) return "cannot write " + path + ": " + std::strerror(errno);
  return {};
}

std::string PortLogText(const sim::PortLog& log) {
  std::string text;
  char line[24];
  for (const sim::PortWriteRecord& w : log) {
    std::snprintf(line, sizeof line, "0x%03X 0x%02X\n", w.port, w.value);
    text += line;
  }
  return text;
}

// Parses and runs `text`, then writes what `o` asks for.
int Execute(std::string_view text, const std::string& name, const Outputs& o, Backend& be, std::ostream& out,
            std::ostream& err) {
  RunResult run;
  try {
    run = RunScript(ParseScript(text, name), be, o.pictures);
  } catch (const ScriptError& e) {
    err << e.what() << "\n";
    return kExitScript;
  }

  bool writeFailed = false, noScratch = false;
  auto check = [&](const std::string& error) {
    if (error.empty()) return;
    err << "gm720: " << error << "\n";
    writeFailed = true;
  };
  if (!o.png.empty() || !o.pgm.empty()) {
    const Screen screen = DecodeScreen(be.VideoMemory());
    if (!o.png.empty()) check(WritePng(o.png, screen, o.pictures));
    if (!o.pgm.empty()) check(WritePgm(o.pgm, screen));
  }
  if (!o.vram.empty()) check(WriteBytes(o.vram, be.VideoMemory()));
  if (!o.scratch.empty()) {
    const FarPtr scratch = be.ReadInfo().scratchBuffer;
    if (scratch.segment == 0) {
      err << "gm720: --scratch: no ScratchBuffer is allocated at the end of the run\n";
      noScratch = true;
    } else {
      std::vector<uint8_t> bytes(16384);
      const uint32_t base = sim::Machine::Linear(scratch.segment, scratch.offset);
      for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = be.Peek(static_cast<uint32_t>(base + i));
      check(WriteBytes(o.scratch, bytes));
    }
  }
  if (!o.portLog.empty()) check(WriteText(o.portLog, PortLogText(be.PortLog()), out));
  if (!o.report.empty()) {
    // DOS output is whatever bytes the driver printed; stray ones must not stop the report.
    const std::string json = BuildReport(run, be).dump(2, ' ', false, Json::error_handler_t::replace);
    check(WriteText(o.report, json + "\n", out));
  }
  for (const Violation& v : run.violations)
    err << name << ":" << v.line << ": violation in " << v.entry << ": " << v.text << "\n";

  if (writeFailed) return kExitUsage;
  if (noScratch) return kExitScript;
  return run.violations.empty() ? kExitOk : kExitViolations;
}

void AddPictureOptions(CLI::App* command, Outputs& o, std::string& palette) {
  command->add_option("--scale", o.pictures.scale, "PNG pixels per screen pixel, across and down")
      ->check(CLI::Range(1, 16));
  command->add_flag("--aspect", o.pictures.aspect, "stretch the PNG's rows to the 4:3 shape of the monitor");
  command->add_option("--palette", palette,
                      "PNG colours of pixel values 0 to 3: " + PaletteNames() +
                          " (default cga0), or four hex colours such as 000000,00AA00,AA0000,AA5500");
}

}  // namespace

int RunCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err, Backend* backend,
               ImageBackendLoader loadImage) {
  CLI::App app{"Runs call scripts against the gm720 display driver in a simulated PC."};
  app.name("gm720");
  app.set_version_flag("--version", std::string(Version()), "print the version and exit");
  app.require_subcommand(1);

  Outputs o;
  std::string scriptPath, palette, imagePath;
  CLI::App* run =
      app.add_subcommand("run", "Run a call script and write the screen, video memory and a report");
  run->add_option("SCRIPT", scriptPath, "the call script: one entry call a line")->required();
  run->add_option("--png", o.png, "write the screen as a PNG");
  run->add_option("--pgm", o.pgm, "write the screen as a binary PGM of pixel values 0 to 3");
  run->add_option("--vram", o.vram, "write the 131072 bytes of video memory, bank 0x00 then bank 0x40");
  run->add_option("--scratch", o.scratch, "write the 16384 bytes of the ScratchBuffer");
  run->add_option("--port-log", o.portLog, "write the driver's port writes, one a line (the last 1,048,576)");
  run->add_option("--report", o.report, "write the JSON report (- for standard output)");
  run->add_option("--image", imagePath,
                  "run the real-mode DOS image FILE (GM720.DRV) in the emulated PC instead of the hosted "
                  "driver; the report adds each call's instructions");
  AddPictureOptions(run, o, palette);

  std::string entryName;
  bool entriesJson = false;
  CLI::App* entries = app.add_subcommand("entries", "List the 52 entries, or print one entry's page");
  entries->add_option("NAME", entryName,
                      "the entry whose page to print: what it does, its arguments and result");
  entries->add_flag("--json", entriesJson, "print the entry table (or NAME's entry) as JSON");

  std::string demoPath = "demo.png";
  CLI::App* demo = app.add_subcommand("demo", "Render the built-in demo call script to a PNG");
  demo->add_option("-o,--output", demoPath, "the PNG to write")->capture_default_str();

  try {
    app.parse(argc, argv);
    if (!palette.empty() && !ParsePalette(palette, o.pictures.palette))
      throw CLI::ValidationError("--palette", "'" + palette + "' is neither " + PaletteNames() +
                                                  " nor four hex colours separated by commas");
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e, out, err);
    return code == 0 ? kExitOk : kExitUsage;
  }

  std::unique_ptr<Backend> own;
  if (backend == nullptr && !imagePath.empty()) {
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

  if (app.got_subcommand("entries")) {
    const int slot = entryName.empty() ? -1 : FindEntry(entryName.c_str());
    if (!entryName.empty() && slot < 0) {
      err << "gm720: entries: unknown entry '" << entryName << "' (gm720 entries lists them)\n";
      return kExitUsage;
    }
    if (entriesJson) out << (slot < 0 ? EntriesJson() : EntryJson(slot)).dump(2) << "\n";
    else out << (slot < 0 ? EntryListText() : EntryPageText(slot));
    return kExitOk;
  }
  if (app.got_subcommand("demo")) {
    Outputs d;
    d.png = demoPath;
    const int status = Execute(DemoScript(), "demo.calls", d, *backend, out, err);
    if (status == kExitOk || status == kExitViolations) out << "wrote " << demoPath << "\n";
    return status;
  }
  // A directory opens as a stream that reads nothing; it must not pass for an empty script.
  std::error_code isDirectory;
  if (std::filesystem::is_directory(scriptPath, isDirectory)) {
    err << "gm720: cannot read " << scriptPath << ": " << std::strerror(EISDIR) << "\n";
    return kExitUsage;
  }
  std::ifstream in(scriptPath, std::ios::binary);
  std::stringstream text;
  if (in.is_open()) text << in.rdbuf();
  if (!in.is_open() || in.bad()) {
    err << "gm720: cannot read " << scriptPath << ": " << std::strerror(errno) << "\n";
    return kExitUsage;
  }
  return Execute(text.str(), scriptPath, o, *backend, out, err);
}

}  // namespace gm720::host
