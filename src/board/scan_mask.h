#pragma once
// Shapes the driver has no entry for, filled here: a mask of screen pixels over a shape's
// box, painted from outlines by the non-zero winding rule at each pixel row's centre (a pixel
// is set when its centre lies inside), and read back as rectangles, one for each run of
// rows with the same span.
#include <vector>

#include "board/board_objects.h"

namespace gm720::board {

struct MaskRect {
  int x0, y0, x1, y1;  // screen pixels, inclusive
};

class ScanMask {
 public:
  // The box in screen pixels, cut to the screen of `width` x `height`; outlines come in
  // world units, `zoom` to a pixel.
  ScanMask(int x0, int y0, int x1, int y1, int width, int height, int zoom);

  // Sets (or clears) every pixel whose centre the outlines enclose.
  void Paint(const std::vector<Outline>& worldOutlines, bool on);

  std::vector<MaskRect> Rectangles() const;

 private:
  int x0_, y0_, x1_, y1_, zoom_;
  std::vector<unsigned char> bits_;
  int Width() const { return x1_ - x0_ + 1; }
};

}  // namespace gm720::board
