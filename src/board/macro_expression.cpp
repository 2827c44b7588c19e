/*
 * Evaluates one arithmetic expression of an aperture macro by recursive descent. Sum calls
 * Product, Product calls Primary, and Primary returns to Sum for a parenthesis, so multiplication
 * and division bind tighter than addition. The methods share one position in the text, which moves
 * past what they read, and they return false on text that does not fit, keeping the first error
 * message.
 */
#include "board/macro_expression.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace gm720::board {

namespace {

struct Parser {
  std::string_view text;
  const MacroVariables& variables;
  size_t at = 0;
  std::string error;

  bool Fail(const std::string& what) {
    if (error.empty()) error = "expected " + what + " at '" + std::string(text.substr(at, 12)) + "'";
    return false;
  }
  bool Peek(char c) const { return at < text.size() && text[at] == c; }

  bool Primary(double& v) {
    if (Peek('(')) {
      ++at;
      if (!Sum(v)) return false;
      if (!Peek(')')) return Fail("')'");
      ++at;
      return true;
    }
    // Signs are gathered in a loop, so a long run of them costs one nested call. '--2' flips twice
    // and gives 2.
    if (Peek('-') || Peek('+')) {
      bool negative = false;
      while (Peek('-') || Peek('+')) negative ^= text[at++] == '-';
      if (!Primary(v)) return false;
      if (negative) v = -v;
      return true;
    }
    if (Peek('$')) {
      ++at;
      const size_t start = at;
      while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
      if (at == start || at - start > 4) return Fail("a variable number after '$'");
      const int n = std::atoi(std::string(text.substr(start, at - start)).c_str());
      const auto found = variables.find(n);
      // A variable that was not given counts as 0 and is no error.
      v = found == variables.end() ? 0.0 : found->second;
      return true;
    }
    const size_t start = at;
    while (at < text.size() && (std::isdigit(static_cast<unsigned char>(text[at])) || text[at] == '.')) ++at;
    if (at == start) return Fail("a number, a variable or '('");
    const std::string number(text.substr(start, at - start));
    char* end = nullptr;
    v = std::strtod(number.c_str(), &end);
    if (end != number.c_str() + number.size()) {
      at = start;
      return Fail("a number");
    }
    return true;
  }
  bool Product(double& v) {
    if (!Primary(v)) return false;
    // Works from left to right, so '8/2x4' is 16, not 1.
    while (Peek('x') || Peek('X') || Peek('/')) {
      const char op = text[at++];
      double rhs = 0;
      if (!Primary(rhs)) return false;
      if (op == '/') {
        if (rhs == 0) return Fail("a divisor other than 0");
        v /= rhs;
      } else {
        v *= rhs;
      }
    }
    return true;
  }
  bool Sum(double& v) {
    if (!Product(v)) return false;
    while (Peek('+') || Peek('-')) {
      const char op = text[at++];
      double rhs = 0;
      if (!Product(rhs)) return false;
      v = op == '+' ? v + rhs : v - rhs;
    }
    return true;
  }
};

}  // namespace

bool EvaluateMacroExpression(std::string_view text, const MacroVariables& variables, double& value,
                             std::string& error) {
  // Nesting is bounded so that a hostile file cannot run the reader out of stack.
  int depth = 0;
  for (char c : text) {
    if (c == '(' && ++depth > 64) {
      error = "parentheses nested deeper than 64";
      return false;
    }
    if (c == ')') --depth;
  }
  Parser p{text, variables, 0, {}};
  // Sum stops without an error at a character it cannot use, as at the ')' in '2)', so the
  // position must also have reached the end. That case has no message yet and gets one here.
  if (!p.Sum(value) || p.at != text.size()) {
    if (p.error.empty()) p.Fail("an operator or the end of the expression");
    error = p.error;
    return false;
  }
  if (!std::isfinite(value) || std::fabs(value) > 1e9) {
    error = "expected a value of at most 1e9, not '" + std::string(text.substr(0, 24)) + "'";
    return false;
  }
  return true;
}

}  // namespace gm720::board
