#pragma once
// Text for messages about what a user typed: a short, printable excerpt of it, and the
// nearest of the names that were meant.
#include <string>
#include <string_view>
#include <vector>

namespace gm720::host {

// `text` as a message may quote it: bytes outside printable ASCII as \xHH, and anything
// past the first `keep` characters left out ("1234...", 5000000 bytes").
std::string Excerpt(std::string_view text, size_t keep = 32);

// The name in `names` closest to `typed` (letter case aside), or "" when none is close
// enough to be what was meant.
std::string NearestName(std::string_view typed, const std::vector<std::string>& names);

}  // namespace gm720::host
