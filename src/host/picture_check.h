#pragma once
// Checking a screen against a picture: reading a PNG, a PGM of pixel values or a dump of
// video memory back as the screen's pixel values, counting the pixels two screens differ
// in, and a picture that shows where.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/picture.h"

namespace gm720::host {

struct ScreenFile {
  Screen screen;
  std::vector<uint8_t> video;  // both banks, for a dump of video memory only
};

// The file's kind is told by its content: a PNG (720 x 400, its colours taken back through
// `palette`), a PGM of values 0 to 3 as `gm720 run --pgm` writes it, or 131072 bytes of
// video memory as --vram writes them. Empty, with `error` set, when it is none of these.
std::optional<ScreenFile> ReadScreenFile(const std::string& path, const Palette& palette, std::string& error);

struct ScreenDifference {
  uint32_t pixels = 0;
  int xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // the bounding box, when pixels > 0
};

ScreenDifference CompareScreens(const Screen& expected, const Screen& actual);

// "3 pixels, in x 10 to 12, y 5 to 7 (3 x 3)".
std::string DifferenceText(const ScreenDifference& d);

// `expected` dimmed, and over it the differing pixels: magenta where `actual` drew on an
// empty pixel, cyan where it left empty a pixel `expected` has, white where both drew but
// differ, with a yellow frame around them all so that a single pixel is found at once.
RgbPicture DiffPicture(const Screen& expected, const Screen& actual, const PictureOptions& options);

}  // namespace gm720::host
