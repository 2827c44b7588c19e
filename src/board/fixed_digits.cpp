/*
 * Turns the text of one coordinate into a number, taken as written when it holds a point and
 * otherwise scaled down by the format's count of decimal digits.
 */
#include "board/fixed_digits.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace gm720::board {

std::optional<double> ReadFixedDigits(const std::string& digits, DigitFormat format, std::string& expected) {
  if (digits.find('.') != std::string::npos) {
    char* stop = nullptr;
    const double v = std::strtod(digits.c_str(), &stop);
    if (stop != digits.c_str() + digits.size() || !std::isfinite(v)) {
      expected = "a number, not '" + digits + "'";
      return std::nullopt;
    }
    return v;
  }
  size_t i = 0;
  bool negative = false;
  if (i < digits.size() && (digits[i] == '-' || digits[i] == '+')) negative = digits[i++] == '-';
  std::string d = digits.substr(i);
  if (d.empty() || d.size() > 15) {
    expected = "1 to 15 digits, not '" + digits + "'";
    return std::nullopt;
  }
  for (char c : d)
    if (!std::isdigit(static_cast<unsigned char>(c))) {
      expected = "digits, not '" + digits + "'";
      return std::nullopt;
    }
  // With 2 integer and 4 decimal digits, '015' is padded to '015000' and gives 1.5; unpadded it
  // would give 0.0015. The sign is already off, so it does not count towards the width.
  if (format.trailingOmitted) {
    const size_t width = static_cast<size_t>(format.integerDigits + format.decimalDigits);
    if (d.size() < width) d.append(width - d.size(), '0');
  }
  const double v = std::strtod(d.c_str(), nullptr) / std::pow(10.0, format.decimalDigits);
  return negative ? -v : v;
}

}  // namespace gm720::board
