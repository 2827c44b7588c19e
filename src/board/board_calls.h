#pragma once
// Turns a board layer into a call script, each object drawn as a host draws it: round pads
// as filled circles, oblong pads as filled oblongs, rectangles with FillRect, round-aperture
// draws as tracks with round ends, arcs as arc bands, and what the driver has no entry for
// (regions, polygons, rotated macro parts, anything clear, holes) as scan lines of
// FillRect or EraseRect worked out here.
#include <optional>
#include <string>
#include <vector>

#include "board/board_objects.h"

namespace gm720::board {

// How the board lies on the screen: `dpi` pixels per inch at zoom 1 and `origin` the board
// point at the screen's lower-left corner, as gerbv's options of the same names mean them;
// at zoom Z the world has Z units to a pixel and the picture stays the same.
struct Mapping {
  double dpi = 100;
  Point origin;
  int zoom = 1;
};

struct MappingRequest {
  std::optional<double> dpi;
  std::optional<Point> origin;
  int zoom = 1;
};

// Without a dpi, the largest whole dpi at which the board fits the screen with a margin;
// without an origin, the board centred.
Mapping ChooseMapping(const Layer& layer, const MappingRequest& request);

// What went into a script, by kind, for its header and the command's summary.
struct ConversionCounts {
  int roundFlashes = 0, oblongFlashes = 0, rectangleFlashes = 0, macroFlashes = 0, polygonFlashes = 0;
  int tracks = 0, arcs = 0, arcBands = 0, arcsAsTracks = 0, sweptDraws = 0;
  int regions = 0, clearObjects = 0, holes = 0, scanObjects = 0, offScreen = 0, zeroSize = 0;
  int calls = 0;
};

struct Conversion {
  std::string script;
  Mapping mapping;
  ConversionCounts counts;
};

// The kinds of object, for converting one kind alone (holes then drawn filled, so that they
// show): how each kind compares with another renderer.
enum class ObjectKind { All, Pads, Tracks, Arcs, Regions, Holes };
// The kind named "pads", "tracks", "arcs", "regions" or "holes"; false for another name.
bool ParseObjectKind(const std::string& name, ObjectKind& kind);

// `names` are the files the layer was read from, for the header.
Conversion ConvertBoard(const Layer& layer, const Mapping& mapping, const std::vector<std::string>& names,
                        ObjectKind only = ObjectKind::All);

}  // namespace gm720::board
