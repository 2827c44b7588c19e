#pragma once
// The project's version, as `gm720 --version` prints it.
#include <string_view>

namespace gm720::host {

std::string_view Version();

}  // namespace gm720::host
