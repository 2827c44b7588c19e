/*
 * Builds shapes as lists of points, with curves replaced by chords whose number follows from the
 * radius and a tolerance. Solid outlines run anticlockwise and the holes in rings clockwise, so
 * that the non-zero winding rule leaves the holes open. The macro shapes are built around the
 * origin, then turned, then moved to their turned centre. ArcSweep gives ArcPoints its angle, and
 * ConvexHull gives ObroundOutline its final shape.
 */
#include "board/board_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gm720::board {

namespace {
constexpr double kPi = std::numbers::pi;
// In inches; used where the caller passes no tolerance of its own.
constexpr double kArcTolerance = 0.00001;

int StepsFor(double radius, double sweep, double tolerance) {
  // A radius this small needs no accuracy, so quarter turns do; this also keeps a zero radius out
  // of the division below.
  if (radius <= tolerance) return std::max(1, static_cast<int>(std::ceil(sweep / (kPi / 2))));
  const double step = 2 * std::acos(std::max(-1.0, 1 - tolerance / radius));
  // At least 1, because callers divide by the count; the upper bound keeps a huge radius from
  // making endless points.
  return std::clamp(static_cast<int>(std::ceil(sweep / step)), 1, 4096);
}
}  // namespace

Point Rotated(Point p, double degrees) {
  if (degrees == 0) return p;
  const double a = degrees * kPi / 180, c = std::cos(a), s = std::sin(a);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}

Outline RotatedOutline(Outline o, double degrees) {
  for (Point& p : o) p = Rotated(p, degrees);
  return o;
}

Outline Moved(Outline o, Point by) {
  for (Point& p : o) p = {p.x + by.x, p.y + by.y};
  return o;
}

Outline RectangleOutline(Point c, double w, double h) {
  return {{c.x - w / 2, c.y - h / 2}, {c.x + w / 2, c.y - h / 2}, {c.x + w / 2, c.y + h / 2}, {c.x - w / 2, c.y + h / 2}};
}

Outline LineOutline(Point s, Point e, double width) {
  const double dx = e.x - s.x, dy = e.y - s.y, length = std::hypot(dx, dy);
  // A line without length has no direction, and the division below would give NaN.
  if (length == 0) return RectangleOutline(s, 0, width);
  // The line's left-hand normal, half the width long. From (0,0) to (1,0) with width 0.2 it is
  // (0,0.1), and the corners run anticlockwise from (0,-0.1).
  const double nx = -dy / length * width / 2, ny = dx / length * width / 2;
  return {{s.x - nx, s.y - ny}, {e.x - nx, e.y - ny}, {e.x + nx, e.y + ny}, {s.x + nx, s.y + ny}};
}

Outline RegularPolygon(Point c, double diameter, int vertices, double degrees) {
  Outline o;
  for (int k = 0; k < vertices; ++k) {
    const double a = (degrees + 360.0 * k / vertices) * kPi / 180;
    o.push_back({c.x + diameter / 2 * std::cos(a), c.y + diameter / 2 * std::sin(a)});
  }
  return o;
}

Outline CircleOutline(Point c, double diameter, double tolerance) {
  const double r = diameter / 2;
  const int n = std::max(8, StepsFor(r, 2 * kPi, tolerance));
  // The points lie a little outside the circle so that the outline's chords cut into it no
  // more than they stand out of it.
  const double out = r / std::cos(kPi / n) * 0.5 + r * 0.5;
  Outline o;
  for (int k = 0; k < n; ++k) {
    const double a = 2 * kPi * k / n;
    o.push_back({c.x + out * std::cos(a), c.y + out * std::sin(a)});
  }
  return o;
}

Outline ObroundOutline(Point c, double w, double h, double tolerance) {
  if (w == h) return CircleOutline(c, w, tolerance);
  const bool wide = w > h;
  // `r` is the radius of the round ends and `s` the distance from the middle to each end's centre:
  // 0.06 by 0.02 gives r 0.01 and s 0.02.
  const double r = (wide ? h : w) / 2, s = ((wide ? w : h) - 2 * r) / 2;
  const Point a = wide ? Point{c.x - s, c.y} : Point{c.x, c.y - s};
  const Point b = wide ? Point{c.x + s, c.y} : Point{c.x, c.y + s};
  Outline circle = CircleOutline({0, 0}, 2 * r, tolerance);
  std::vector<Point> points;
  for (const Point& p : circle) {
    points.push_back({a.x + p.x, a.y + p.y});
    points.push_back({b.x + p.x, b.y + p.y});
  }
  // The hull drops the inner halves of both circles and joins the outer ones with straight sides.
  return ConvexHull(points);
}

std::vector<Outline> MoireOutlines(Point c, double outer, double thickness, double gap, int rings,
                                   double hairThickness, double hairLength, double degrees) {
  std::vector<Outline> outlines;
  double d = outer;
  // The bound on the rings also ends the loop when thickness and gap are both 0 and `d` never
  // shrinks. With outer 1, thickness 0.1 and gap 0.05 the rings start at 1, 0.7, 0.4 and 0.1, the
  // last a full disc because its inner diameter would be negative.
  for (int k = 0; k < std::clamp(rings, 0, 100) && d > 0; ++k) {
    outlines.push_back(CircleOutline({0, 0}, d, kArcTolerance));
    const double inner = d - 2 * thickness;
    if (inner > 0) {
      Outline hole = CircleOutline({0, 0}, inner, kArcTolerance);
      std::reverse(hole.begin(), hole.end());
      outlines.push_back(hole);
    }
    d = inner - 2 * gap;
  }
  outlines.push_back(RectangleOutline({0, 0}, hairLength, hairThickness));
  outlines.push_back(RectangleOutline({0, 0}, hairThickness, hairLength));
  // The centre is turned too, because a macro part rotates about the macro's origin and not about
  // its own middle.
  for (Outline& o : outlines) o = Moved(RotatedOutline(o, degrees), Rotated(c, degrees));
  return outlines;
}

std::vector<Outline> ThermalOutlines(Point c, double outer, double inner, double gap, double degrees) {
  std::vector<Outline> outlines;
  const double ro = outer / 2, ri = inner / 2, h = gap / 2;
  // The gap's corner (h,h) lies on or beyond the outer circle, so no copper is left and the result
  // is empty.
  if (ro <= h * std::numbers::sqrt2) return outlines;
  // The piece in the first quadrant: the outer arc between the gap's edges, then back along
  // the inner arc, or through the gap's corner where the inner circle lies inside it.
  Outline piece;
  // `a0` is where the outer circle meets the gap's edge y = h, `a1` where it meets x = h.
  const double a0 = std::asin(std::min(1.0, h / ro)), a1 = kPi / 2 - a0;
  const int n = StepsFor(ro, a1 - a0, kArcTolerance);
  for (int k = 0; k <= n; ++k) {
    const double a = a0 + (a1 - a0) * k / n;
    piece.push_back({ro * std::cos(a), ro * std::sin(a)});
  }
  if (ri > h * std::numbers::sqrt2) {
    const double b0 = std::asin(h / ri), b1 = kPi / 2 - b0;
    const int m = StepsFor(ri, b1 - b0, kArcTolerance);
    // Walked backwards, so that the piece closes on its first point without crossing itself.
    for (int k = m; k >= 0; --k) {
      const double a = b0 + (b1 - b0) * k / m;
      piece.push_back({ri * std::cos(a), ri * std::sin(a)});
    }
  } else {
    piece.push_back({h, h});
  }
  for (int q = 0; q < 4; ++q)
    outlines.push_back(Moved(RotatedOutline(RotatedOutline(piece, 90.0 * q), degrees), Rotated(c, degrees)));
  return outlines;
}

double ArcSweep(Point from, Point to, Point c, bool clockwise, bool full) {
  const double a = std::atan2(from.y - c.y, from.x - c.x), b = std::atan2(to.y - c.y, to.x - c.x);
  // From (1,0) to (0,1) around the origin the anticlockwise sweep is pi/2; clockwise it starts as
  // -pi/2 and becomes 3 pi/2 below.
  double sweep = clockwise ? a - b : b - a;
  while (sweep < 0) sweep += 2 * kPi;
  while (sweep >= 2 * kPi) sweep -= 2 * kPi;
  // Ends that meet give a sweep of about 0, which alone cannot tell a full turn from no arc;
  // `full` decides.
  if (full && sweep < 1e-9) sweep = 2 * kPi;
  return sweep;
}

std::vector<Point> ArcPoints(Point from, Point to, Point c, bool clockwise, bool full) {
  const double sweep = ArcSweep(from, to, c, clockwise, full);
  const double r = std::hypot(from.x - c.x, from.y - c.y), r2 = std::hypot(to.x - c.x, to.y - c.y);
  const double a = std::atan2(from.y - c.y, from.x - c.x);
  const int n = StepsFor(std::max(r, r2), sweep, kArcTolerance);
  std::vector<Point> points;
  for (int k = 1; k < n; ++k) {
    const double t = static_cast<double>(k) / n;
    // The radius slides from one end's to the other's, so an arc whose ends lie unequally far from
    // the centre still meets both.
    const double angle = a + (clockwise ? -sweep : sweep) * t, radius = r + (r2 - r) * t;
    points.push_back({c.x + radius * std::cos(angle), c.y + radius * std::sin(angle)});
  }
  // The exact end, not a computed one, so that the next segment of an outline joins without a gap.
  points.push_back(to);
  return points;
}

// Sorts the points from left to right, builds the lower chain along them and the upper chain on
// the way back. A point that makes no strict left turn is dropped, so points along a straight side
// do not stay. Fewer than three points come back merely sorted.
Outline ConvexHull(std::vector<Point> points) {
  std::sort(points.begin(), points.end(), [](Point a, Point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  if (points.size() < 3) return points;
  auto cross = [](Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
  Outline hull(2 * points.size());
  size_t k = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  // `t` keeps the upper chain from removing points of the finished lower one.
  for (size_t i = points.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(hull[k - 2], hull[k - 1], points[i - 1]) <= 0) --k;
    hull[k++] = points[i - 1];
  }
  // The last point repeats the first, and an outline closes by itself.
  hull.resize(k - 1);
  return hull;
}

}  // namespace gm720::board
