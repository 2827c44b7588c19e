#include "host/message_text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace gm720::host {

std::string Excerpt(std::string_view text, size_t keep) {
  std::string shown;
  const size_t n = std::min(text.size(), keep);
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      shown.push_back(static_cast<char>(c));
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      shown += hex;
    }
  }
  if (n < text.size()) shown += "... (" + std::to_string(text.size()) + " bytes)";
  return shown;
}

PrintableStream::Buffer::int_type PrintableStream::Buffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const auto b = static_cast<unsigned char>(traits_type::to_char_type(c));
  if ((b < 0x20 && b != '\n' && b != '\t') || b == 0x7F) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", b);
    to_ << hex;
  } else {
    to_.put(static_cast<char>(b));
  }
  return to_ ? c : traits_type::eof();
}

int PrintableStream::Buffer::sync() { return to_.flush() ? 0 : -1; }

namespace {

// Edits (insert, delete, change, swap of neighbours) from a to b, letter case aside.
size_t Distance(std::string_view a, std::string_view b) {
  const auto low = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t change = low(a[i - 1]) == low(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && low(a[i - 1]) == low(b[j - 2]) && low(a[i - 2]) == low(b[j - 1]))
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

}  // namespace

std::string NearestName(std::string_view typed, const std::vector<std::string>& names) {
  // A long token is no misspelling of a short name; and it would make the table large.
  if (typed.empty() || typed.size() > 64) return {};
  std::string best;
  size_t bestDistance = 0;
  for (const std::string& name : names) {
    const size_t d = Distance(typed, name);
    if (best.empty() || d < bestDistance) {
      best = name;
      bestDistance = d;
    }
  }
  // Up to a third of the name may be wrong, and always at least one letter or a swap.
  const size_t allowed = std::max<size_t>(1, best.size() / 3);
  return !best.empty() && bestDistance <= allowed ? best : std::string();
}

}  // namespace gm720::host
