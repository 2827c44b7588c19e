#pragma once
// Reads a Gerber RS-274X file into a Layer: format and units, the apertures (circle,
// rectangle, obround, polygon and aperture macros), straight and circular draws in single
// and multi quadrant mode, regions, polarity and step and repeat. Attributes (%TF, %TA,
// %TO, %TD) are read and ignored. A file that does not read gives a ReadError and no layer.
#include <optional>
#include <string>
#include <string_view>

#include "board/board_objects.h"

namespace gm720::board {

// `file` names the file in errors. On an error, `layer` is left empty.
bool ReadGerber(std::string_view text, const std::string& file, Layer& layer, ReadError& error);

}  // namespace gm720::board
