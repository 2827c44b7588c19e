#pragma once
// The demo call script (examples/demo.calls), built into the program.
#include <string_view>

namespace gm720::host {

std::string_view DemoScript();

}  // namespace gm720::host
