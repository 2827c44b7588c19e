#pragma once
// The arithmetic of aperture macros: numbers, the macro's variables $1, $2 ..., unary
// minus, + - x / and parentheses, x and / binding tighter. A variable never set reads 0.
#include <map>
#include <string>
#include <string_view>

namespace gm720::board {

using MacroVariables = std::map<int, double>;

// False with `error` saying what was expected where the text is no expression.
bool EvaluateMacroExpression(std::string_view text, const MacroVariables& variables, double& value,
                             std::string& error);

}  // namespace gm720::board
