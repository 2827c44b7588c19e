#pragma once
// Coordinates as Gerber and Excellon files write them: a decimal with its point, or a signed
// run of digits whose point the file's format places (so many integer and decimal digits),
// with the leading or the trailing zeros left out.
#include <optional>
#include <string>

namespace gm720::board {

struct DigitFormat {
  int integerDigits = 2;
  int decimalDigits = 4;
  bool trailingOmitted = false;  // the digits read from the left; the missing ones are 0
};

// The value, or nothing with `expected` saying what the text should have been.
std::optional<double> ReadFixedDigits(const std::string& digits, DigitFormat format, std::string& expected);

}  // namespace gm720::board
