// The browser has no files to write: a script's @png is accepted and writes nothing, and the
// page says so at its line and offers the screen at any call as a PNG download instead.
#include "host/picture.h"

namespace gm720::host {

std::string WritePng(const std::string&, const Screen&, const PictureOptions&) { return {}; }

}  // namespace gm720::host
