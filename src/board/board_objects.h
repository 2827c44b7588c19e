#pragma once
// A board layer as plain objects, read from Gerber and Excellon files: what was flashed,
// drawn and filled, in inches with y upwards, as the files describe the board. The readers
// build these; the conversion to calls reads them and knows nothing of the file formats.
#include <string>
#include <vector>

namespace gm720::board {

struct Point {
  double x = 0, y = 0;
};

// A closed outline; the last point joins the first. Outlines of one shape fill by the
// non-zero winding rule, so an outline that runs the other way round cuts a hole.
using Outline = std::vector<Point>;

// One part of an aperture macro, its place relative to the flash point.
struct MacroPart {
  enum Kind { Circle, Outlines } kind = Outlines;
  bool exposed = true;           // an exposure-off part clears what the macro's earlier parts made
  Point centre;                  // Circle
  double diameter = 0;           // Circle
  std::vector<Outline> outlines;  // Outlines: a line, an outline, a polygon, a thermal's pieces
};

struct Aperture {
  enum Shape { Circle, Rectangle, Obround, Polygon, Macro } shape = Circle;
  double width = 0;   // Circle and Polygon: the (outer) diameter
  double height = 0;  // Rectangle and Obround
  int vertices = 0;   // Polygon
  double rotation = 0;  // Polygon, degrees anticlockwise
  double hole = 0;      // the diameter of a round hole in the middle, 0 for none
  std::vector<MacroPart> parts;  // Macro
  bool defined = false;
};

struct Flash {
  Point at;
  int aperture = 0;
  bool dark = true;
};

// A straight draw, or an arc from `from` to `to` around `centre`.
struct Draw {
  Point from, to;
  int aperture = 0;
  bool dark = true;
  bool arc = false;
  Point centre;
  bool clockwise = false;  // as seen with y upwards, as the file has it
  bool fullCircle = false;  // an arc that comes back to its start goes round once
};

struct Region {
  std::vector<Outline> outlines;
  bool dark = true;
};

struct Hole {
  Point at;
  double diameter = 0;
};

// The objects in the order the file makes them: a later object covers an earlier one, and
// a clear one takes copper away from what lies beneath it.
struct Layer {
  enum Kind { FlashKind, DrawKind, RegionKind, HoleKind };
  struct Item {
    Kind kind;
    int index;  // into the vector of its kind
  };
  std::vector<Aperture> apertures;  // by D code; undefined codes stay !defined
  std::vector<Flash> flashes;
  std::vector<Draw> draws;
  std::vector<Region> regions;
  std::vector<Hole> holes;
  std::vector<Item> order;
};

// What a reader could not accept: the file, its line and what was expected there.
struct ReadError {
  std::string file;
  int line = 0;
  std::string message;
  std::string Text() const { return file + ":" + std::to_string(line) + ": " + message; }
};

}  // namespace gm720::board
