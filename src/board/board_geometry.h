#pragma once
// Outlines of the shapes boards are made of, in inches: lines, rectangles, polygons, circles,
// arcs, the rings of macro primitives, and the sweep of an aperture along a draw.
#include <vector>

#include "board/board_objects.h"

namespace gm720::board {

// Rotated about the origin by `degrees` anticlockwise.
Point Rotated(Point p, double degrees);
Outline RotatedOutline(Outline o, double degrees);
Outline Moved(Outline o, Point by);

Outline RectangleOutline(Point centre, double width, double height);
// A line of `width` from s to e with square ends that end at s and e.
Outline LineOutline(Point s, Point e, double width);
// `diameter` through the vertices, the first at `degrees`.
Outline RegularPolygon(Point centre, double diameter, int vertices, double degrees);
// Fine enough that no point of the circle lies further than `tolerance` from the outline.
Outline CircleOutline(Point centre, double diameter, double tolerance);
Outline ObroundOutline(Point centre, double width, double height, double tolerance);

// Anticlockwise rings with the hole as a clockwise outline, and the cross hair.
std::vector<Outline> MoireOutlines(Point centre, double outer, double thickness, double gap, int rings,
                                   double hairThickness, double hairLength, double degrees);
// The four pieces of a ring with a cross-shaped gap.
std::vector<Outline> ThermalOutlines(Point centre, double outer, double inner, double gap, double degrees);

// The angle an arc from `from` to `to` around `centre` sweeps, 0 to 2 pi; a full circle
// where `full` and the ends meet.
double ArcSweep(Point from, Point to, Point centre, bool clockwise, bool full);
// The points of the arc after `from`, the last one `to`, no further than a hundred-thousandth
// of an inch from the arc.
std::vector<Point> ArcPoints(Point from, Point to, Point centre, bool clockwise, bool full);

// The smallest convex outline around all the points, anticlockwise.
Outline ConvexHull(std::vector<Point> points);

}  // namespace gm720::board
