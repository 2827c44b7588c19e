#pragma once
// What `gm720 run` does once its options are read: run the script, write every output it
// asks for (also after a script error, as the script left things before the failing line),
// check the screen against an expected picture, and say how the run went.
#include <iosfwd>
#include <string>

#include "host/backend.h"
#include "host/call_activity.h"
#include "host/picture.h"

namespace gm720::host {

enum ExitStatus : int {
  kExitOk = 0,
  kExitScript = 1,
  kExitUsage = 2,
  kExitViolations = 3,
  kExitPictureDiffers = 4,
};

// Each path empty for "not written", "-" for standard output (the script: standard input).
struct RunRequest {
  std::string script;
  std::string png, pgm, vram, scratch, portLog, report;
  bool portLogCalls = false;  // name the line and entry of each port write
  PictureOptions pictures;
  FrameOptions frames;
  std::string expect, diffPng;  // a picture, PGM or VRAM dump the final screen must match
  int verbosity = 1;            // 0 errors only, 1 a summary line, 2 and a line per call
};

// `text` is the script as read from `request.script`; `out` is standard output, `err`
// standard error.
int RunScriptCommand(const RunRequest& request, std::string_view text, Backend& backend, std::ostream& out,
                     std::ostream& err);

// `gm720 diff A B`: 0 when the two show the same screen, 4 when they differ.
int DiffCommand(const std::string& a, const std::string& b, const PictureOptions& pictures,
                const std::string& diffPng, std::ostream& out, std::ostream& err);

}  // namespace gm720::host
