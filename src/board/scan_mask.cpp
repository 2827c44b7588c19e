/*
 * Fills outlines into a mask of one byte a pixel and turns the mask back into rectangles. The
 * constructor fixes the box; each Paint then overwrites the pixels it covers with its own on or
 * off, so a hole is cut by clearing after setting and the order of calls matters. Rectangles only
 * reads. An empty bits_ stands for a box with nothing on the screen, and both methods return at
 * once on it.
 */
#include "board/scan_mask.h"

#include <algorithm>
#include <cmath>

namespace gm720::board {

ScanMask::ScanMask(int x0, int y0, int x1, int y1, int width, int height, int zoom)
    : x0_(std::max(x0, 0)), y0_(std::max(y0, 0)), x1_(std::min(x1, width - 1)), y1_(std::min(y1, height - 1)),
      zoom_(zoom) {
  // With x1_ one below x0_, Width() is 0; bits_ stays empty.
  if (x0_ > x1_ || y0_ > y1_) x1_ = x0_ - 1, y1_ = y0_ - 1;
  else bits_.assign(static_cast<size_t>(Width()) * (y1_ - y0_ + 1), 0);
}

void ScanMask::Paint(const std::vector<Outline>& outlines, bool on) {
  if (bits_.empty()) return;
  struct Edge {
    Point a, b;  // a the lower end (smaller y)
    int winding;
  };
  std::vector<Edge> edges;
  const double top = (y0_ + 0.5) * zoom_, bottom = (y1_ + 0.5) * zoom_;
  for (const Outline& o : outlines)
    for (size_t k = 0; k < o.size(); ++k) {
      Point a = o[k], b = o[(k + 1) % o.size()];
      // A level edge crosses no row centre and would divide by zero in the interpolation below.
      if (a.y == b.y) continue;
      // Taken before the swap, which loses the direction the outline ran in.
      const int winding = b.y > a.y ? 1 : -1;
      if (a.y > b.y) std::swap(a, b);
      if (b.y < top || a.y > bottom) continue;  // no row centre of the mask between its ends
      edges.push_back({a, b, winding});
    }
  // A sweep down the rows: the edges a row crosses are those begun above it and not yet ended.
  std::sort(edges.begin(), edges.end(), [](const Edge& p, const Edge& q) { return p.a.y < q.a.y; });
  struct Crossing {
    double x;
    int winding;
  };
  std::vector<const Edge*> active;
  std::vector<Crossing> crossings;
  size_t next = 0;
  for (int row = y0_; row <= y1_; ++row) {
    const double y = (row + 0.5) * zoom_;
    while (next < edges.size() && edges[next].a.y <= y) active.push_back(&edges[next++]);
    // Half-open in y, so that a vertex on the row counts once.
    std::erase_if(active, [&](const Edge* e) { return e->b.y <= y; });
    crossings.clear();
    for (const Edge* e : active)
      crossings.push_back({e->a.x + (y - e->a.y) * (e->b.x - e->a.x) / (e->b.y - e->a.y), e->winding});
    std::sort(crossings.begin(), crossings.end(), [](const Crossing& p, const Crossing& q) { return p.x < q.x; });
    int winding = 0;
    // The running sum holds for the span up to the next crossing. An outer shape with a hole wound
    // the other way gives 1, 0, 1, 0, so the hole stays unpainted.
    for (size_t k = 0; k + 1 < crossings.size(); ++k) {
      winding += crossings[k].winding;
      if (winding == 0) continue;
      // Pixels whose centres lie in [left, right].
      const double left = crossings[k].x / zoom_ - 0.5, right = crossings[k + 1].x / zoom_ - 0.5;
      // At zoom 4, crossings at 10 and 22 give 2 and 5: pixels 2 to 5, with centres 10, 14, 18 and
      // 22. The limits keep far ends within int before the cast.
      const int from = std::max(x0_, static_cast<int>(std::ceil(std::max(left, -1.0e6))));
      const int to = std::min(x1_, static_cast<int>(std::floor(std::min(right, 1.0e6))));
      unsigned char* line = &bits_[static_cast<size_t>(row - y0_) * Width()];
      for (int x = from; x <= to; ++x) line[x - x0_] = on;
    }
  }
}

std::vector<MaskRect> ScanMask::Rectangles() const {
  std::vector<MaskRect> done, open;
  auto runsOf = [&](int row) {
    std::vector<MaskRect> runs;
    if (row > y1_) return runs;
    const unsigned char* line = &bits_[static_cast<size_t>(row - y0_) * Width()];
    for (int x = 0; x < Width();) {
      if (!line[x]) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < Width() && line[x]) ++x;
      runs.push_back({x0_ + start, row, x0_ + x - 1, row});
    }
    return runs;
  };
  if (bits_.empty()) return done;
  // The extra pass after y1_ finds no runs, so it moves whatever is still open to done.
  for (int row = y0_; row <= y1_ + 1; ++row) {
    std::vector<MaskRect> runs = runsOf(row), next;
    for (MaskRect& r : runs) {
      auto same = std::find_if(open.begin(), open.end(), [&](const MaskRect& o) { return o.x0 == r.x0 && o.x1 == r.x1; });
      if (same != open.end()) {
        same->y1 = row;
        next.push_back(*same);
        open.erase(same);
      } else {
        next.push_back(r);
      }
    }
    // Matched rectangles have left open, so those remaining ended on the row above.
    done.insert(done.end(), open.begin(), open.end());
    open = std::move(next);
  }
  return done;
}

}  // namespace gm720::board
