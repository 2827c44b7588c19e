#include "board/board_calls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>

#include "board/board_geometry.h"
#include "board/scan_mask.h"

namespace gm720::board {

namespace {

constexpr int kWidth = 720, kHeight = 400;
constexpr double kPi = std::numbers::pi;
// Arguments the driver's shapes take stay well inside 16 bits: tracks want |dx|, |dy| at
// most 21845 and centre plus radius within range. A shape reaching further is scanned here.
constexpr double kSafeLow = -12000, kSafeHigh = 32000, kSafeSize = 20000;

struct Box {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  void Add(Point p, double margin = 0) {
    x0 = std::min(x0, p.x - margin);
    y0 = std::min(y0, p.y - margin);
    x1 = std::max(x1, p.x + margin);
    y1 = std::max(y1, p.y + margin);
  }
  bool Empty() const { return x0 > x1; }
};

double ApertureReach(const Aperture& a) {
  switch (a.shape) {
    case Aperture::Circle:
    case Aperture::Polygon: return a.width / 2;
    case Aperture::Rectangle:
    case Aperture::Obround: return std::hypot(a.width, a.height) / 2;
    case Aperture::Macro: {
      double reach = 0;
      for (const MacroPart& p : a.parts) {
        if (p.kind == MacroPart::Circle) reach = std::max(reach, std::hypot(p.centre.x, p.centre.y) + p.diameter / 2);
        for (const Outline& o : p.outlines)
          for (const Point& q : o) reach = std::max(reach, std::hypot(q.x, q.y));
      }
      return reach;
    }
  }
  return 0;
}

Box BoardBox(const Layer& layer) {
  Box b;
  auto reach = [&](int code) {
    return code >= 0 && static_cast<size_t>(code) < layer.apertures.size() ? ApertureReach(layer.apertures[code]) : 0;
  };
  for (const Flash& f : layer.flashes) b.Add(f.at, reach(f.aperture));
  for (const Draw& d : layer.draws) {
    const double r = reach(d.aperture);
    b.Add(d.from, r);
    b.Add(d.to, r);
    if (d.arc) {
      const double radius = std::hypot(d.from.x - d.centre.x, d.from.y - d.centre.y);
      for (const Point& p : ArcPoints(d.from, d.to, d.centre, d.clockwise, d.fullCircle)) b.Add(p, r);
      (void)radius;
    }
  }
  for (const Region& g : layer.regions)
    for (const Outline& o : g.outlines)
      for (const Point& p : o) b.Add(p);
  for (const Hole& h : layer.holes) b.Add(h.at, h.diameter / 2);
  return b;
}

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

class Converter {
 public:
  Converter(const Layer& layer, const Mapping& m, ObjectKind only) : layer_(layer), m_(m), z_(m.zoom), only_(only) {
    scale_ = m.dpi * z_;
    top_ = m.origin.y + kHeight / m.dpi;
  }

  Conversion Run(const std::vector<std::string>& names) {
    for (const Layer::Item& item : layer_.order) {
      if (!Wanted(item)) continue;
      switch (item.kind) {
        case Layer::FlashKind: FlashObject(layer_.flashes[item.index]); break;
        case Layer::DrawKind: DrawObject(layer_.draws[item.index]); break;
        case Layer::RegionKind: RegionObject(layer_.regions[item.index]); break;
        case Layer::HoleKind: HoleObject(layer_.holes[item.index]); break;
      }
    }
    Conversion c;
    c.mapping = m_;
    c.counts = counts_;
    c.script = Header(names) + Opening() + body_.str() + "# the end of the board\n";
    return c;
  }

 private:
  const Layer& layer_;
  Mapping m_;
  int z_;
  ObjectKind only_;
  double scale_, top_;
  std::ostringstream body_;
  ConversionCounts counts_;

  bool Wanted(const Layer::Item& item) const {
    switch (only_) {
      case ObjectKind::All: return true;
      case ObjectKind::Pads: return item.kind == Layer::FlashKind;
      case ObjectKind::Tracks: return item.kind == Layer::DrawKind && !layer_.draws[item.index].arc;
      case ObjectKind::Arcs: return item.kind == Layer::DrawKind && layer_.draws[item.index].arc;
      case ObjectKind::Regions: return item.kind == Layer::RegionKind;
      case ObjectKind::Holes: return item.kind == Layer::HoleKind;
    }
    return true;
  }

  // Board inches to world units, continuous: world unit k covers [k, k + 1).
  Point World(Point p) const { return {(p.x - m_.origin.x) * scale_, (top_ - p.y) * scale_}; }
  double Length(double inches) const { return inches * scale_; }
  Outline WorldOutline(const Outline& o) const {
    Outline w;
    w.reserve(o.size());
    for (const Point& p : o) w.push_back(World(p));
    return w;
  }
  static int Cell(double v) { return static_cast<int>(std::floor(v)); }
  // The driver lights every pixel a world unit of a shape falls in, so an edge is pulled in
  // by half a pixel less half a unit to land where the pixel centres say it should.
  double Shrink() const { return (z_ - 1) / 2.0; }

  bool OnScreen(const Box& b) const { return b.x1 >= 0 && b.y1 >= 0 && b.x0 < kWidth * z_ && b.y0 < kHeight * z_; }
  static bool Safe(const Box& b) {
    return b.x0 > kSafeLow && b.y0 > kSafeLow && b.x1 < kSafeHigh && b.y1 < kSafeHigh && b.x1 - b.x0 < kSafeSize &&
           b.y1 - b.y0 < kSafeSize;
  }
  void Call(const std::string& text) {
    body_ << text << "\n";
    ++counts_.calls;
  }

  // A world span [a, b] (continuous) as the cells whose centres it holds, shrunk for the
  // zoom; at least the one cell under its middle.
  std::pair<int, int> Cells(double a, double b) const {
    int lo = static_cast<int>(std::ceil(a - 0.5 + Shrink())), hi = static_cast<int>(std::floor(b - 0.5 - Shrink()));
    if (lo > hi) lo = hi = Cell((a + b) / 2);
    return {lo, hi};
  }
  static int Clamp(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }
  void Rect(const char* entry, double x0, double y0, double x1, double y1) {
    auto [a, b] = Cells(x0, x1);
    auto [c, d] = Cells(y0, y1);
    const int xm = kWidth * z_, ym = kHeight * z_;
    if (b < 0 || d < 0 || a >= xm || c >= ym) return;
    Call(std::string(entry) + " " + std::to_string(Clamp(a, -1, xm)) + " " + std::to_string(Clamp(c, -1, ym)) + " " +
         std::to_string(Clamp(b, -1, xm)) + " " + std::to_string(Clamp(d, -1, ym)));
  }

  // Scan lines worked out here: the mask's runs, each run of equal rows one rectangle.
  void Scanned(const ScanMask& mask, bool dark) {
    ++counts_.scanObjects;
    for (const MaskRect& r : mask.Rectangles())
      Call(std::string(dark ? "FillRect " : "EraseRect ") + std::to_string(r.x0 * z_) + " " + std::to_string(r.y0 * z_) +
           " " + std::to_string(r.x1 * z_) + " " + std::to_string(r.y1 * z_));
  }
  ScanMask MaskFor(const Box& world) const {
    // Cut to a little more than the screen before the box becomes whole pixels.
    auto pixel = [&](double v, bool up) {
      v = std::clamp(v / z_, -2.0, kWidth + 2.0);
      return static_cast<int>(up ? std::ceil(v) : std::floor(v));
    };
    return ScanMask(pixel(world.x0, false) - 1, pixel(world.y0, false) - 1, pixel(world.x1, true) + 1,
                    pixel(world.y1, true) + 1, kWidth, kHeight, z_);
  }
  Box WorldBox(const std::vector<Outline>& outlines) const {
    Box b;
    for (const Outline& o : outlines)
      for (const Point& p : o) b.Add(p);
    return b;
  }
  void ScanOutlines(const std::vector<Outline>& worldOutlines, bool dark) {
    const Box b = WorldBox(worldOutlines);
    if (b.Empty() || !OnScreen(b)) {
      ++counts_.offScreen;
      return;
    }
    ScanMask mask = MaskFor(b);
    mask.Paint(worldOutlines, true);
    Scanned(mask, dark);
  }

  // An aperture's own outlines at a point, with every part in order (exposure off clears),
  // in world units.
  void PaintAperture(ScanMask& mask, const Aperture& a, Point at) const {
    const double tolerance = 0.25 / m_.dpi;
    auto paint = [&](const Outline& o, bool on) { mask.Paint({WorldOutline(Moved(o, at))}, on); };
    switch (a.shape) {
      case Aperture::Circle: paint(CircleOutline({0, 0}, a.width, tolerance), true); break;
      case Aperture::Rectangle: paint(RectangleOutline({0, 0}, a.width, a.height), true); break;
      case Aperture::Obround: paint(ObroundOutline({0, 0}, a.width, a.height, tolerance), true); break;
      case Aperture::Polygon: paint(RegularPolygon({0, 0}, a.width, a.vertices, a.rotation), true); break;
      case Aperture::Macro:
        for (const MacroPart& p : a.parts) {
          if (p.kind == MacroPart::Circle) {
            paint(CircleOutline(p.centre, p.diameter, tolerance), p.exposed);
          } else {
            std::vector<Outline> w;
            for (const Outline& o : p.outlines) w.push_back(WorldOutline(Moved(o, at)));
            mask.Paint(w, p.exposed);
          }
        }
        break;
    }
    if (a.hole > 0) paint(CircleOutline({0, 0}, a.hole, tolerance), false);
  }

  void ScanFlash(const Aperture& a, Point at, bool dark) {
    const double reach = Length(ApertureReach(a));
    const Point c = World(at);
    Box b;
    b.Add(c, reach + 1);
    if (!OnScreen(b)) {
      ++counts_.offScreen;
      return;
    }
    ScanMask mask = MaskFor(b);
    PaintAperture(mask, a, at);
    Scanned(mask, dark);
  }

  // A filled disc through DrawOblong: its radius one unit short of the shape's edge for
  // each pixel's half the zoom adds.
  void Disc(Point c, double radius) {
    const int r = static_cast<int>(std::lround(radius - z_ / 2.0));
    if (r < 1) {
      Rect("FillRect", c.x - radius, c.y - radius, c.x + radius, c.y + radius);
      return;
    }
    Call("DrawOblong " + std::to_string(Cell(c.x)) + " " + std::to_string(Cell(c.y)) + " " + std::to_string(r) + " " +
         std::to_string(r) + " 1");
  }

  bool AxisRectangle(const Outline& o, Box& box) const {
    if (o.size() != 4) return false;
    for (size_t k = 0; k < 4; ++k) {
      const Point& p = o[k];
      const Point& q = o[(k + 1) % 4];
      if (std::fabs(p.x - q.x) > 1e-9 && std::fabs(p.y - q.y) > 1e-9) return false;
      box.Add(p);
    }
    return true;
  }

  void FlashObject(const Flash& f) {
    const Aperture& a = layer_.apertures[f.aperture];
    // An aperture of size 0 makes nothing (files use it for outlines meant for the maker).
    if (ApertureReach(a) == 0) {
      ++counts_.zeroSize;
      return;
    }
    const Point c = World(f.at);
    Box b;
    b.Add(c, Length(ApertureReach(a)) + 1);
    if (!OnScreen(b)) {
      ++counts_.offScreen;
      return;
    }
    // What the driver cannot draw alone: a clear flash, a hole in the pad, a macro that
    // clears part of itself, a flash too far out for the driver's arguments.
    bool scan = !f.dark || a.hole > 0 || !Safe(b);
    for (const MacroPart& p : a.parts) scan = scan || !p.exposed;
    if (scan) {
      if (!f.dark) ++counts_.clearObjects;
      ScanFlash(a, f.at, f.dark);
      return;
    }
    switch (a.shape) {
      case Aperture::Circle:
        ++counts_.roundFlashes;
        Disc(c, Length(a.width) / 2);
        return;
      case Aperture::Rectangle: {
        ++counts_.rectangleFlashes;
        const double w = Length(a.width) / 2, h = Length(a.height) / 2;
        Rect("FillRect", c.x - w, c.y - h, c.x + w, c.y + h);
        return;
      }
      case Aperture::Obround: {
        ++counts_.oblongFlashes;
        const double w = Length(a.width), h = Length(a.height);
        const double shorter = std::min(w, h);
        const int r = static_cast<int>(std::lround(shorter / 2 - z_ / 2.0));
        const int s = static_cast<int>(std::lround((std::max(w, h) - shorter) / 2));
        if (r < 1) {
          Rect("FillRect", c.x - w / 2, c.y - h / 2, c.x + w / 2, c.y + h / 2);
          return;
        }
        const int rx = w > h ? r + s : r, ry = w > h ? r : r + s;
        Call("DrawOblong " + std::to_string(Cell(c.x)) + " " + std::to_string(Cell(c.y)) + " " + std::to_string(rx) +
             " " + std::to_string(ry) + " 1");
        return;
      }
      case Aperture::Polygon:
        ++counts_.polygonFlashes;
        ScanFlash(a, f.at, true);
        return;
      case Aperture::Macro:
        ++counts_.macroFlashes;
        for (const MacroPart& p : a.parts) {
          if (p.kind == MacroPart::Circle) {
            Disc(World({f.at.x + p.centre.x, f.at.y + p.centre.y}), Length(p.diameter) / 2);
            continue;
          }
          std::vector<Outline> w;
          for (const Outline& o : p.outlines) w.push_back(WorldOutline(Moved(o, f.at)));
          Box r;
          if (w.size() == 1 && AxisRectangle(w[0], r)) Rect("FillRect", r.x0, r.y0, r.x1, r.y1);
          else ScanOutlines(w, true);
        }
        return;
    }
  }

  // The nearest odd width of at least 1 to a stroke of `w` units, less what the zoom adds.
  int OddWidth(double w) const {
    const double shrunk = w - (z_ - 1);
    int odd = 2 * static_cast<int>(std::lround((shrunk - 1) / 2)) + 1;
    return std::max(1, odd);
  }

  void Track(Point a, Point b, int width) {
    Call("DrawTrack " + std::to_string(Cell(a.x)) + " " + std::to_string(Cell(a.y)) + " " + std::to_string(Cell(b.x)) +
         " " + std::to_string(Cell(b.y)) + " " + std::to_string(width) + " 2");
  }

  void DrawObject(const Draw& d) {
    const Aperture& a = layer_.apertures[d.aperture];
    if (ApertureReach(a) == 0) {
      ++counts_.zeroSize;
      return;
    }
    const double reach = Length(ApertureReach(a)) + 1;
    Box b;
    b.Add(World(d.from), reach);
    b.Add(World(d.to), reach);
    std::vector<Point> path{d.from};
    if (d.arc)
      for (const Point& p : ArcPoints(d.from, d.to, d.centre, d.clockwise, d.fullCircle)) {
        path.push_back(p);
        b.Add(World(p), reach);
      }
    else
      path.push_back(d.to);
    if (!OnScreen(b)) {
      ++counts_.offScreen;
      return;
    }
    const bool round = a.shape == Aperture::Circle && a.hole == 0;
    if (!d.dark || !round || !Safe(b)) {
      // The sweep of the aperture along each piece of the path, scanned here.
      if (!d.dark) ++counts_.clearObjects;
      else ++counts_.sweptDraws;
      ScanMask mask = MaskFor(b);
      const double tolerance = 0.25 / m_.dpi;
      Outline shape;
      switch (a.shape) {
        case Aperture::Circle: shape = CircleOutline({0, 0}, a.width, tolerance); break;
        case Aperture::Rectangle: shape = RectangleOutline({0, 0}, a.width, a.height); break;
        case Aperture::Obround: shape = ObroundOutline({0, 0}, a.width, a.height, tolerance); break;
        case Aperture::Polygon: shape = RegularPolygon({0, 0}, a.width, a.vertices, a.rotation); break;
        case Aperture::Macro: {
          std::vector<Point> all;
          for (const MacroPart& p : a.parts) {
            if (p.kind == MacroPart::Circle)
              for (const Point& q : CircleOutline(p.centre, p.diameter, tolerance)) all.push_back(q);
            for (const Outline& o : p.outlines) all.insert(all.end(), o.begin(), o.end());
          }
          shape = ConvexHull(all);
          break;
        }
      }
      for (size_t k = 0; k + 1 < path.size(); ++k) {
        std::vector<Point> ends;
        for (const Point& q : shape) {
          ends.push_back({path[k].x + q.x, path[k].y + q.y});
          ends.push_back({path[k + 1].x + q.x, path[k + 1].y + q.y});
        }
        mask.Paint({WorldOutline(ConvexHull(ends))}, true);
      }
      Scanned(mask, d.dark);
      return;
    }
    const double w = Length(a.width);
    const int width = OddWidth(w);
    if (!d.arc) {
      ++counts_.tracks;
      Track(World(d.from), World(d.to), width);
      return;
    }
    ++counts_.arcs;
    Arc(d, width);
  }

  // An arc as arc bands, split where it crosses the vertical through its centre, with round
  // ends; or as short tracks where a band cannot draw it (no room inside it for its hole,
  // the centre too far out for the driver's arguments).
  void Arc(const Draw& d, int width) {
    const Point c = World(d.centre), s = World(d.from), e = World(d.to);
    const double radius = (std::hypot(s.x - c.x, s.y - c.y) + std::hypot(e.x - c.x, e.y - c.y)) / 2;
    Box reach;
    reach.Add(c, radius + width + 1.0);
    const bool safe = Safe(reach);
    const int inner = safe ? static_cast<int>(std::lround(radius - (width - 1) / 2.0)) : 0;
    const int outer = inner + width - 1;
    const int cx = safe ? Cell(c.x) : 0, cy = safe ? Cell(c.y) : 0;
    const double sweep = ArcSweep(d.from, d.to, d.centre, d.clockwise, d.fullCircle);
    const double ray = std::min({16000.0, 32760.0 - std::fabs(cx) - outer, 32760.0 - std::fabs(cy) - outer});
    if (!safe || inner < 1 || ray < 64) {
      ++counts_.arcsAsTracks;
      std::vector<Point> path{d.from};
      for (const Point& p : ArcPoints(d.from, d.to, d.centre, d.clockwise, d.fullCircle)) path.push_back(p);
      // Pieces no longer than a chord that strays a quarter of a unit from the arc.
      std::vector<Point> kept{path.front()};
      const double step = radius > 1 ? 2 * std::sqrt(2 * 0.25 * radius) : 1;
      for (size_t k = 1; k < path.size(); ++k) {
        const Point a = World(kept.back()), b = World(path[k]);
        if (k + 1 == path.size() || std::hypot(b.x - a.x, b.y - a.y) >= step) kept.push_back(path[k]);
      }
      for (size_t k = 0; k + 1 < kept.size(); ++k) Track(World(kept[k]), World(kept[k + 1]), width);
      return;
    }
    ++counts_.arcBands;
    // On the screen (y down) clockwise runs towards larger angles, as the band entry
    // measures it; an anticlockwise arc is the clockwise one from its end to its start.
    const Point first = d.clockwise ? s : e;
    double t0 = std::atan2(first.y - c.y, first.x - c.x);
    const double t1 = t0 + sweep;
    // Cut at the verticals, -pi/2 + k pi.
    while (t0 < t1 - 1e-9) {
      double cut = std::ceil((t0 + kPi / 2) / kPi + 1e-12) * kPi - kPi / 2;
      if (cut <= t0 + 1e-12) cut += kPi;
      const double piece = std::min(cut, t1);
      Band(cx, cy, t0, piece, inner, width, ray);
      // A band's edge on the vertical lies one column off it (the circle's x there is 1,
      // not 0), so where two halves meet their column is filled on its own.
      if (cut < t1 - 1e-9 || (d.fullCircle && cut <= t1 + 1e-9)) {
        const bool top = std::sin(cut) < 0;
        Call("FillRect " + std::to_string(cx) + " " + std::to_string(top ? cy - outer : cy + inner) + " " +
             std::to_string(cx) + " " + std::to_string(top ? cy - inner : cy + outer));
      }
      t0 = piece;
    }
    if (!d.fullCircle && width >= 3) {
      // Discs of the band's own width: radius (width - 1) / 2 once Disc takes the zoom off.
      const double cap = width / 2.0 + z_ / 2.0 - 0.5;
      Disc(s, cap);
      Disc(e, cap);
    }
  }

  void Band(int cx, int cy, double a, double b, int inner, int width, double ray) {
    if (b - a < 1e-6) return;
    auto ray_point = [&](double t, int& x, int& y) {
      // A ray along a vertical is exactly vertical: the band entry picks its half from it.
      const double k = std::remainder(t - kPi / 2, kPi);
      x = std::fabs(k) < 1e-9 ? 0 : static_cast<int>(std::lround(std::cos(t) * ray));
      y = static_cast<int>(std::lround(std::sin(t) * ray));
    };
    int ax, ay, bx, by;
    ray_point(a, ax, ay);
    ray_point(b, bx, by);
    Call("FillArcBand " + std::to_string(cx) + " " + std::to_string(cy) + " " + std::to_string(cx + ax) + " " +
         std::to_string(cy + ay) + " " + std::to_string(cx + bx) + " " + std::to_string(cy + by) + " " +
         std::to_string(inner) + " " + std::to_string(width));
  }

  void RegionObject(const Region& r) {
    ++counts_.regions;
    if (!r.dark) ++counts_.clearObjects;
    std::vector<Outline> w;
    for (const Outline& o : r.outlines) w.push_back(WorldOutline(o));
    ScanOutlines(w, r.dark);
  }

  void HoleObject(const Hole& h) {
    ++counts_.holes;
    ScanOutlines({WorldOutline(CircleOutline(h.at, h.diameter, 0.25 / m_.dpi))}, only_ == ObjectKind::Holes);
  }

  std::string Opening() const {
    std::string s = "OpenGraphics out " + std::to_string(z_) + " out\n";
    s += "SetClipWindow 0 0 " + std::to_string(kWidth * z_ - 1) + " " + std::to_string(kHeight * z_ - 1) +
         "   # the screen, " + std::to_string(z_) + " world unit" + (z_ == 1 ? "" : "s") + " a pixel\n";
    if (z_ != 1) s += "SetZoom " + std::to_string(z_) + "\n";
    s += "SetColor 4                        # copper\n";
    return s;
  }

  std::string Header(const std::vector<std::string>& names) const {
    std::ostringstream h;
    h << "# A board converted by gm720 board from";
    for (const std::string& n : names) h << " " << n;
    char x[32], y[32];
    std::snprintf(x, sizeof x, "%.9g", m_.origin.x);
    std::snprintf(y, sizeof y, "%.9g", m_.origin.y);
    h << "\n# Mapping: " << Number(m_.dpi) << " dpi, the screen's lower-left corner at (" << x << ", " << y
      << ") in, zoom " << z_ << "\n#   (--dpi " << Number(m_.dpi) << " --origin " << x << "," << y << " --zoom " << z_
      << "): one world unit " << Number(1000.0 / (m_.dpi * z_)) << " mil, world y downwards from "
      << Number(top_) << " in.\n";
    const ConversionCounts& k = counts_;
    h << "# Converted:\n"
      << "#   " << k.roundFlashes << " round pads as filled circles (DrawOblong, equal radii)\n"
      << "#   " << k.oblongFlashes << " oblong pads as filled oblongs (DrawOblong)\n"
      << "#   " << k.rectangleFlashes << " rectangular pads (FillRect)\n"
      << "#   " << k.macroFlashes << " macro pads from their parts (circles, FillRect, scan lines)\n"
      << "#   " << k.polygonFlashes << " polygon pads (scan lines)\n"
      << "#   " << k.tracks << " round-aperture draws as tracks with round ends (DrawTrack)\n"
      << "#   " << k.arcs << " arcs: " << k.arcBands << " as arc bands split at the vertical with round ends "
      << "(FillArcBand), " << k.arcsAsTracks << " as short tracks\n"
      << "#   " << k.regions << " regions (scan lines of FillRect)\n"
      << "#   " << k.holes << " holes (scan lines of EraseRect)\n"
      << "#   " << k.clearObjects << " clear objects (scan lines of EraseRect), " << k.sweptDraws
      << " draws with other apertures (scan lines)\n"
      << "#   " << k.offScreen << " objects off the screen and " << k.zeroSize << " of size 0, not drawn\n";
    h << "# Approximated: widths to the nearest odd number of units, centres to whole units; " << k.scanObjects
      << " objects\n#   as scan lines worked out here, a pixel set where its centre lies inside";
    if (z_ > 1) h << ";\n#   shapes shrunk by half a pixel less half a unit, so that the pixels they touch are their own";
    h << ".\n#\n";
    return h.str();
  }
};

}  // namespace

Mapping ChooseMapping(const Layer& layer, const MappingRequest& request) {
  Mapping m;
  m.zoom = request.zoom;
  const Box b = BoardBox(layer);
  const double w = b.Empty() ? 1 : std::max(b.x1 - b.x0, 1e-3), h = b.Empty() ? 1 : std::max(b.y1 - b.y0, 1e-3);
  if (request.dpi) {
    m.dpi = *request.dpi;
  } else {
    // A margin of a twentieth of the screen all round.
    m.dpi = std::max(1.0, std::floor(std::min(kWidth * 0.9 / w, kHeight * 0.9 / h)));
  }
  if (request.origin) {
    m.origin = *request.origin;
  } else {
    const double cx = b.Empty() ? 0 : (b.x0 + b.x1) / 2, cy = b.Empty() ? 0 : (b.y0 + b.y1) / 2;
    // Whole pixels, so that the same origin given back draws the same picture.
    m.origin = {std::round((cx - kWidth / 2.0 / m.dpi) * m.dpi) / m.dpi,
                std::round((cy - kHeight / 2.0 / m.dpi) * m.dpi) / m.dpi};
  }
  return m;
}

bool ParseObjectKind(const std::string& name, ObjectKind& kind) {
  static const std::pair<const char*, ObjectKind> kNames[] = {{"pads", ObjectKind::Pads},
                                                              {"tracks", ObjectKind::Tracks},
                                                              {"arcs", ObjectKind::Arcs},
                                                              {"regions", ObjectKind::Regions},
                                                              {"holes", ObjectKind::Holes}};
  for (const auto& [n, k] : kNames)
    if (name == n) {
      kind = k;
      return true;
    }
  return false;
}

Conversion ConvertBoard(const Layer& layer, const Mapping& mapping, const std::vector<std::string>& names,
                        ObjectKind only) {
  return Converter(layer, mapping, only).Run(names);
}

}  // namespace gm720::board
