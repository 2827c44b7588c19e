#pragma once
// Reads an Excellon drill file's holes into a Layer: inch and metric units, leading or
// trailing zeros, the tool table in the header or beside a tool's selection. A file that
// does not read gives a ReadError and adds no holes.
#include <string>
#include <string_view>

#include "board/board_objects.h"

namespace gm720::board {

bool ReadExcellon(std::string_view text, const std::string& file, Layer& layer, ReadError& error);

}  // namespace gm720::board
