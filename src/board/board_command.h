#pragma once
// `gm720 board TOP.gbr [--drill FILE]... [--dpi N] [--origin X,Y] [--zoom Z] -o board.calls
// [--png board.png]`: a board's Gerber file (and its drill files) as a call script, and with
// --png the script run and the screen written. Exit status as gm720 run's: 1 a board file
// that does not read (FILE:LINE: what was expected), 2 a usage error or an output not
// written, 3 the run recorded violations.
#include <iosfwd>
#include <string>

#include "host/backend.h"

namespace gm720::board {

int BoardCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                 host::Backend* backend = nullptr);

}  // namespace gm720::board
