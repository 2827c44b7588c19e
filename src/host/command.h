#pragma once
// The `gm720` command: `run SCRIPT [options]`, `diff A B`, `entries`, `demo [-o FILE]`.
// Exit status: 0 success, 1 script error, 2 usage error (or an output that could not be
// written), 3 the run recorded violations, 4 the screen differs from the expected picture.
#include <iosfwd>
#include <memory>
#include <string>

#include "host/backend.h"
#include "host/run_command.h"

namespace gm720::host {

// Makes the PC that `run --image FILE` runs the image in, or says why it cannot.
using ImageBackendLoader = std::unique_ptr<Backend> (*)(const std::string& path, std::string& error);

// `backend` is the PC scripts run on; when null, the hosted driver on the simulated PC, or
// with --image the PC `loadImage` makes (a command without a loader refuses --image).
// `in` is where `gm720 run -` reads the script; when null, standard input.
int RunCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
               Backend* backend = nullptr, ImageBackendLoader loadImage = nullptr,
               std::istream* in = nullptr);

}  // namespace gm720::host
