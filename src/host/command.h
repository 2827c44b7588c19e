#pragma once
// The `gm720` command: `run SCRIPT [options]`, `entries`, `demo [-o FILE]`.
// Exit status: 0 success, 1 script error, 2 usage error, 3 the run recorded violations.
#include <iosfwd>
#include <memory>
#include <string>

#include "host/backend.h"

namespace gm720::host {

enum ExitStatus : int { kExitOk = 0, kExitScript = 1, kExitUsage = 2, kExitViolations = 3 };

// Makes the PC that `run --image FILE` runs the image in, or says why it cannot.
using ImageBackendLoader = std::unique_ptr<Backend> (*)(const std::string& path, std::string& error);

// `backend` is the PC scripts run on; when null, the hosted driver on the simulated PC, or
// with --image the PC `loadImage` makes (a command without a loader refuses --image).
int RunCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
               Backend* backend = nullptr, ImageBackendLoader loadImage = nullptr);

}  // namespace gm720::host
