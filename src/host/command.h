#pragma once
// The `gm720` command: `run SCRIPT [options]`, `entries`, `demo [-o FILE]`.
// Exit status: 0 success, 1 script error, 2 usage error, 3 the run recorded violations.
#include <iosfwd>

#include "host/backend.h"

namespace gm720::host {

enum ExitStatus : int { kExitOk = 0, kExitScript = 1, kExitUsage = 2, kExitViolations = 3 };

// `backend` is the PC scripts run on; when null, the hosted driver on the simulated PC.
int RunCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
               Backend* backend = nullptr);

}  // namespace gm720::host
