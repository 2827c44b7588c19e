/*
 * Turns Gerber text into flashes, draws and regions on a layer, measured in inches. SplitCommands
 * first cuts the text into commands, which the reader then runs in order, since they work on state
 * left by earlier ones: format, unit, current point, aperture, interpolation and polarity.
 * Extended commands mostly change that state, while data blocks move the current point and add
 * objects through Operate. An object goes both into the list for its kind and into the drawing
 * order, which step and repeat later walks to make copies. A Fail thrown on the way ends in
 * ReadGerber, which empties the layer.
 */
#include "board/gerber_reader.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numbers>

#include "board/board_geometry.h"
#include "board/fixed_digits.h"
#include "board/macro_expression.h"

namespace gm720::board {

namespace {

// A block of the file: the text up to its '*', without white space, and the line it began on.
struct Block {
  std::string text;
  int line = 0;
};

// An extended command (between '%' signs) is its blocks; a data block stands alone.
struct Command {
  bool extended = false;
  std::vector<Block> blocks;
};

struct Fail {
  int line;
  std::string message;
};

// Walks the text once. Line ends are counted but not stored, so a block may run over several lines
// and keeps the number of the line it began on: 'G01 X5*' gives the block 'G01X5'. Throws when a
// block lacks its '*' or an extended command its closing '%'.
std::vector<Command> SplitCommands(std::string_view text) {
  std::vector<Command> commands;
  Command current;
  Block block;
  int line = 1;
  bool extended = false;
  bool comment = false;  // inside G04 or a macro comment: spaces kept, nothing else matters
  for (char c : text) {
    if (c == '\n') {
      ++line;
      continue;
    }
    if (c == '\r' || (!comment && (c == ' ' || c == '\t'))) continue;
    if (block.text.empty()) block.line = line;
    // The same sign opens and closes an extended command, so this toggles. An empty pair '%%'
    // yields no command, which is why Extended can take the first block without checking.
    if (c == '%') {
      if (!block.text.empty()) throw Fail{line, "expected '*' before '%'"};
      if (extended) {
        if (!current.blocks.empty()) commands.push_back(current);
        current = Command{};
      }
      extended = !extended;
      current.extended = extended;
      comment = false;
      continue;
    }
    if (c == '*') {
      // This matches a block that is M02 or M00 and nothing else; where other words come before
      // it, Data finds it and sets ended_.
      const bool end = !extended && (block.text == "M02" || block.text == "M00");
      if (extended) current.blocks.push_back(block);
      else commands.push_back(Command{false, {block}});
      block = Block{};
      comment = false;
      if (end) break;  // whatever follows the end of the file is no part of it
      continue;
    }
    block.text.push_back(c);
    if (block.text == "G04" || (extended && block.text == "0" && !current.blocks.empty())) comment = true;
  }
  if (extended) throw Fail{line, "expected '%' to close the extended command"};
  if (!block.text.empty()) throw Fail{block.line, "expected '*' to end the block '" + block.text.substr(0, 24) + "'"};
  return commands;
}

// More than a board has; a file asking for more is refused rather than run out of memory.
constexpr size_t kMostObjects = 4000000;

struct MacroTemplate {
  std::vector<Block> blocks;  // after the name
};

// Holds the state that lasts from one command to the next. One reader serves one file, as nothing
// resets that state, and the layer it refers to must outlive it.
class GerberReader {
 public:
  explicit GerberReader(Layer& layer) : layer_(layer) {}

  // A region still open at the end is an error, but an open step and repeat is closed here: its
  // copies are made at closing and would otherwise be missing.
  void Read(std::string_view text) {
    for (const Command& c : SplitCommands(text)) {
      if (ended_) break;
      if (c.extended) Extended(c);
      else Data(c.blocks.front());
    }
    if (inRegion_) throw Fail{lastLine_, "expected G37 to close the region begun at line " + std::to_string(regionLine_)};
    if (repeat_.active) CloseRepeat();
  }

 private:
  Layer& layer_;
  // The format: digits before and after the point, and which zeros are left out.
  int integerDigits_ = 2, decimalDigits_ = 4;
  bool formatSeen_ = false, trailingOmitted_ = false, incremental_ = false;
  double unit_ = 1.0;  // inches per file unit: 1 or 1 / 25.4
  Point at_;
  // The D number selected, which is an index into the layer's apertures; -1 until the first
  // selection.
  int aperture_ = -1;
  enum Interpolation { Linear, Clockwise, Anticlockwise } interpolation_ = Linear;
  bool multiQuadrant_ = false;
  // The last D01, D02 or D03, kept for blocks that give coordinates alone. It starts as a move, so
  // coordinates before the first D code draw nothing.
  int operation_ = 2;
  bool dark_ = true;
  bool inRegion_ = false;
  int regionLine_ = 0;
  std::vector<Outline> regionOutlines_;
  bool ended_ = false;
  int lastLine_ = 0;
  std::map<std::string, MacroTemplate> macros_;
  // An open step and repeat: x by y copies, counting the original, at steps of i and j in inches.
  // The objects from firstItem onward in the layer's order belong to it.
  struct Repeat {
    bool active = false;
    int x = 1, y = 1;
    double i = 0, j = 0;
    size_t firstItem = 0;
  } repeat_;

  // ---- extended commands ----
  void Extended(const Command& c) {
    const Block& first = c.blocks.front();
    lastLine_ = first.line;
    if (first.text.size() < 2) throw Fail{first.line, "expected a two-letter parameter after '%'"};
    const std::string code = first.text.substr(0, 2);
    const std::string rest = first.text.substr(2);
    if (code == "FS") return Format(first);
    if (code == "MO") {
      if (rest == "IN") unit_ = 1.0;
      else if (rest == "MM") unit_ = 1.0 / 25.4;
      else throw Fail{first.line, "expected %MOIN or %MOMM"};
      return;
    }
    if (code == "AD") return DefineAperture(first);
    if (code == "AM") return DefineMacro(c);
    if (code == "LP") {
      if (rest == "D") dark_ = true;
      else if (rest == "C") dark_ = false;
      else throw Fail{first.line, "expected %LPD or %LPC"};
      return;
    }
    if (code == "SR") return StepAndRepeat(first);
    if (code == "IP") {
      if (rest == "POS") return;
      if (rest == "NEG") throw Fail{first.line, "a negative image (%IPNEG) is not drawn: only %IPPOS"};
      throw Fail{first.line, "expected %IPPOS"};
    }
    if (code == "OF" || code == "SF" || code == "MI" || code == "AS" || code == "IR") {
      // Accepted where they leave the image as it is; anything else would be drawn wrong.
      static const char* const kNeutral[] = {"A0B0", "A0.0B0.0", "A0.0000B0.0000", "A1B1", "A1.0B1.0",
                                            "A1.000B1.000", "A1.0000B1.0000", "AXBY", "0", "A0"};
      for (const char* n : kNeutral)
        if (rest == n || (code == "OF" && rest.empty())) return;
      throw Fail{first.line, "expected %" + code + " to leave the image as it is (an offset of 0, a scale of 1, "
                             "no mirror or rotation): '" + first.text + "' is not drawn"};
    }
    // Names, attributes and image information change nothing that is drawn.
    if (code == "LN" || code == "IN" || code == "IC" || code == "TF" || code == "TA" || code == "TO" ||
        code == "TD" || code == "IJ" || code == "IO" || code == "PF" || code == "KO")
      return;
    throw Fail{first.line, "expected a known parameter, not %" + code};
  }

  // After the optional codes exactly six characters must be left: 'FSLAX24Y24' leaves 'X24Y24',
  // for 2 integer and 4 decimal digits. One format is kept for both axes, so they must agree. At
  // most 7 and 7 digits keeps a full number within the 15 that ReadFixedDigits takes.
  void Format(const Block& b) {
    // %FS (L|T) (A|I) [Nn] [Gn] [Dn] [Mn] Xab Yab
    const std::string& t = b.text;
    size_t i = 2;
    // Leading zeros are left out where the file does not say (older files often do not).
    if (i < t.size() && (t[i] == 'L' || t[i] == 'T' || t[i] == 'D')) trailingOmitted_ = t[i++] == 'T';
    if (i < t.size() && (t[i] == 'A' || t[i] == 'I')) incremental_ = t[i++] == 'I';
    else throw Fail{b.line, "expected A or I in %FS"};
    while (i < t.size() && (t[i] == 'N' || t[i] == 'G' || t[i] == 'D' || t[i] == 'M') && i + 1 < t.size() &&
           std::isdigit(static_cast<unsigned char>(t[i + 1])))
      i += 2;
    int x[2], y[2];
    if (i + 6 != t.size() || t[i] != 'X' || t[i + 3] != 'Y') throw Fail{b.line, "expected Xnn Ynn in %FS"};
    for (int k = 0; k < 2; ++k) {
      const char cx = t[i + 1 + k], cy = t[i + 4 + k];
      if (!std::isdigit(static_cast<unsigned char>(cx)) || !std::isdigit(static_cast<unsigned char>(cy)))
        throw Fail{b.line, "expected digits after X and Y in %FS"};
      x[k] = cx - '0';
      y[k] = cy - '0';
    }
    if (x[0] != y[0] || x[1] != y[1]) throw Fail{b.line, "expected the same format for X and Y in %FS"};
    if (x[1] < 1 || x[1] > 7 || x[0] > 7) throw Fail{b.line, "expected 1 to 7 decimals in %FS"};
    integerDigits_ = x[0];
    decimalDigits_ = x[1];
    formatSeen_ = true;
  }

  // Numbers separated by X after the aperture's shape letter, in file units.
  std::vector<double> Modifiers(const std::string& text, int line) {
    std::vector<double> values;
    size_t start = 0;
    while (start <= text.size() && !text.empty()) {
      size_t end = text.find('X', start);
      if (end == std::string::npos) end = text.size();
      const std::string part = text.substr(start, end - start);
      // Some writers end the list with an X and nothing after it, and some leave an X out
      // between two numbers with points: 0.03260.326 is 0.0326 and 0.326.
      if (part.empty() && end == text.size() && !values.empty()) break;
      // Without a point in the part, the inner find gives npos, adding 1 wraps it to 0, and the
      // outer find fails too. With two points the cut falls one digit before the second: in
      // 0.03260.326 that point is at index 7, so the cut is at 6.
      const size_t second = part.find('.', part.find('.') + 1);
      if (part.find('.') != std::string::npos && second != std::string::npos && second > 0 &&
          std::isdigit(static_cast<unsigned char>(part[second - 1]))) {
        const size_t split = second - 1;
        for (const std::string& piece : {part.substr(0, split), part.substr(split)}) {
          char* stop = nullptr;
          const double v = std::strtod(piece.c_str(), &stop);
          if (stop != piece.c_str() + piece.size() || !std::isfinite(v))
            throw Fail{line, "expected a number in the aperture's modifiers, not '" + part + "'"};
          values.push_back(v);
        }
        start = end + 1;
        if (end == text.size()) break;
        continue;
      }
      char* stop = nullptr;
      const double v = std::strtod(part.c_str(), &stop);
      if (part.empty() || stop != part.c_str() + part.size() || !std::isfinite(v))
        throw Fail{line, "expected a number in the aperture's modifiers, not '" + part + "'"};
      values.push_back(v);
      start = end + 1;
      if (end == text.size()) break;
    }
    return values;
  }

  // Reads the number, the name up to the comma, then the modifiers: 'ADD10C,0.05' makes aperture
  // 10 a circle 0.05 wide. Sizes are scaled by the unit in force at this moment, so the unit has
  // to be set before the definition.
  void DefineAperture(const Block& b) {
    const std::string& t = b.text;
    if (t.size() < 4 || t[2] != 'D' || !std::isdigit(static_cast<unsigned char>(t[3])))
      throw Fail{b.line, "expected %ADD followed by the aperture's number"};
    size_t i = 3;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
    const int code = std::atoi(t.substr(3, std::min<size_t>(i - 3, 7)).c_str());
    if (i - 3 > 6 || code < 10 || code > 99999) throw Fail{b.line, "expected an aperture number from 10 to 99999"};
    const size_t comma = t.find(',', i);
    const std::string name = t.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
    const std::string modifiers = comma == std::string::npos ? "" : t.substr(comma + 1);
    Aperture a;
    a.defined = true;
    auto mods = Modifiers(modifiers, b.line);
    for (double& m : mods) m *= unit_;
    auto need = [&](size_t lo, size_t hi) {
      if (mods.size() < lo || mods.size() > hi)
        throw Fail{b.line, "expected " + std::to_string(lo) + (lo == hi ? "" : " to " + std::to_string(hi)) +
                               " modifiers for aperture " + name};
    };
    if (name == "C") {
      need(1, 3);
      a.shape = Aperture::Circle;
      a.width = mods[0];
      if (mods.size() > 1) a.hole = mods[1];
    } else if (name == "R" || name == "O") {
      need(1, 4);
      if (mods.size() == 1) mods.push_back(mods[0]);  // older writers give a square one size
      a.shape = name == "R" ? Aperture::Rectangle : Aperture::Obround;
      a.width = mods[0];
      a.height = mods[1];
      if (mods.size() > 2) a.hole = mods[2];
    } else if (name == "P") {
      need(2, 4);
      a.shape = Aperture::Polygon;
      a.width = mods[0];
      a.vertices = static_cast<int>(mods[1] / unit_);
      if (a.vertices < 3 || a.vertices > 12) throw Fail{b.line, "expected 3 to 12 vertices for a polygon aperture"};
      if (mods.size() > 2) a.rotation = mods[2] / unit_;
      if (mods.size() > 3) a.hole = mods[3];
    } else {
      const auto found = macros_.find(name);
      if (found == macros_.end()) throw Fail{b.line, "expected C, R, O, P or a macro defined before, not '" + name + "'"};
      a.shape = Aperture::Macro;
      MacroVariables vars;
      // The modifiers are read afresh, in file units, because Primitive scales lengths itself.
      // Passing the scaled list would apply the unit twice and make 1.27 mm 0.002 inches instead
      // of 0.05. They become $1, $2 and so on.
      const auto raw = Modifiers(modifiers, b.line);
      for (size_t k = 0; k < raw.size(); ++k) vars[static_cast<int>(k) + 1] = raw[k];
      a.parts = ExpandMacro(found->second, vars);
    }
    if (a.width < 0 || a.height < 0 || a.hole < 0) throw Fail{b.line, "expected sizes that are not negative"};
    if (static_cast<size_t>(code) >= layer_.apertures.size()) layer_.apertures.resize(code + 1);
    layer_.apertures[code] = a;
  }

  // Keeps the blocks as text, since their values depend on modifiers known only when an aperture
  // uses the macro. An error inside a macro therefore appears at the first aperture built from it,
  // though with the macro's own line.
  void DefineMacro(const Command& c) {
    const Block& first = c.blocks.front();
    const std::string name = first.text.substr(2);
    if (name.empty()) throw Fail{first.line, "expected a name after %AM"};
    MacroTemplate m;
    m.blocks.assign(c.blocks.begin() + 1, c.blocks.end());
    macros_[name] = m;
  }

  // Runs the blocks in order on its own copy of the variables, so a definition holds for later
  // blocks of this expansion and no further. With $1 = 2, '$3=$1x0.75' sets $3 to 1.5, and
  // '1,1,$3,0,0' then gives a circle 1.5 file units across.
  std::vector<MacroPart> ExpandMacro(const MacroTemplate& m, MacroVariables vars) {
    std::vector<MacroPart> parts;
    for (const Block& b : m.blocks) {
      const std::string& t = b.text;
      if (t.empty() || t[0] == '0') continue;  // a comment
      std::string error;
      if (t[0] == '$') {
        const size_t eq = t.find('=');
        if (eq == std::string::npos) throw Fail{b.line, "expected '=' in the macro's variable definition"};
        const int n = std::atoi(t.substr(1, std::min<size_t>(eq - 1, 5)).c_str());
        double v = 0;
        if (n < 1 || !EvaluateMacroExpression(t.substr(eq + 1), vars, v, error))
          throw Fail{b.line, error.empty() ? "expected $n=expression" : error};
        vars[n] = v;
        continue;
      }
      std::vector<double> p;
      size_t start = 0;
      while (true) {
        size_t end = t.find(',', start);
        const std::string part = t.substr(start, end == std::string::npos ? std::string::npos : end - start);
        double v = 0;
        if (!EvaluateMacroExpression(part, vars, v, error)) throw Fail{b.line, "in the macro primitive: " + error};
        p.push_back(v);
        if (end == std::string::npos) break;
        start = end + 1;
        if (p.size() > 10000) throw Fail{b.line, "expected at most 10000 values in a macro primitive"};
      }
      parts.push_back(Primitive(p, b.line));
    }
    return parts;
  }

  // p[0] is the primitive's code, so p is never empty here. Lengths and positions go through
  // scaled; angles, counts and the exposure flag are used as they stand.
  MacroPart Primitive(const std::vector<double>& p, int line) {
    // The evaluator limits a value to 1e9 in size, so this fits a 32-bit int, as does the
    // outline's 3 + 2 * (n + 1), which is at most 2000000005.
    const int code = static_cast<int>(p[0]);
    auto need = [&](size_t n, const char* what) {
      if (p.size() < n) throw Fail{line, std::string("expected ") + std::to_string(n - 1) + " values for the " + what};
    };
    auto scaled = [&](size_t k) { return p[k] * unit_; };
    MacroPart part;
    part.exposed = p.size() < 2 || p[1] != 0;
    switch (code) {
      case 1: {
        need(5, "circle primitive");
        part.kind = MacroPart::Circle;
        part.diameter = std::fabs(scaled(2));
        part.centre = Rotated({scaled(3), scaled(4)}, p.size() > 5 ? p[5] : 0);
        return part;
      }
      case 2:
      case 20: {
        need(8, "vector line primitive");
        const Point s{scaled(3), scaled(4)}, e{scaled(5), scaled(6)};
        part.outlines.push_back(RotatedOutline(LineOutline(s, e, std::fabs(scaled(2))), p[7]));
        return part;
      }
      case 21:
      case 22: {
        need(7, "centre line primitive");
        const double w = std::fabs(scaled(2)), h = std::fabs(scaled(3));
        Point c{scaled(4), scaled(5)};
        // Code 22 gives the lower left corner: a corner at (1, 1) with a size of 2 by 4 has its
        // centre at (2, 3).
        if (code == 22) c = {c.x + w / 2, c.y + h / 2};
        part.outlines.push_back(RotatedOutline(RectangleOutline(c, w, h), p[6]));
        return part;
      }
      case 4: {
        need(3, "outline primitive");
        const int n = static_cast<int>(p[2]);
        // An outline of n segments has n + 1 points, after the code, the exposure and n. With n =
        // 4 that takes p[0] to p[12], and p[13], if present, is the rotation.
        if (n < 1 || p.size() < static_cast<size_t>(3 + 2 * (n + 1)))
          throw Fail{line, "expected the outline primitive's " + std::to_string(n + 1) + " points"};
        Outline o;
        for (int k = 0; k <= n; ++k) o.push_back({scaled(3 + 2 * k), scaled(4 + 2 * k)});
        const double rotation = p.size() > static_cast<size_t>(5 + 2 * n) ? p[5 + 2 * n] : 0;
        part.outlines.push_back(RotatedOutline(o, rotation));
        return part;
      }
      case 5: {
        need(6, "polygon primitive");
        const int n = static_cast<int>(p[2]);
        if (n < 3 || n > 12) throw Fail{line, "expected 3 to 12 vertices for the polygon primitive"};
        part.outlines.push_back(RotatedOutline(
            RegularPolygon({scaled(3), scaled(4)}, std::fabs(scaled(5)), n, 0), p.size() > 6 ? p[6] : 0));
        return part;
      }
      case 6: {
        need(10, "moire primitive");
        // A moire has no exposure value: p[1] is its centre's x, so the test above would have
        // marked one centred at x = 0 as not exposed. The thermal below is the same.
        part.exposed = true;
        part.outlines = MoireOutlines({scaled(1), scaled(2)}, scaled(3), scaled(4), scaled(5),
                                      static_cast<int>(p[6]), scaled(7), scaled(8), p[9]);
        return part;
      }
      case 7: {
        need(7, "thermal primitive");
        part.exposed = true;
        part.outlines = ThermalOutlines({scaled(1), scaled(2)}, scaled(3), scaled(4), scaled(5),
                                        p.size() > 6 ? p[6] : 0);
        return part;
      }
      default:
        throw Fail{line, "expected a macro primitive 1, 2, 4, 5, 6, 7, 20, 21 or 22, not " + std::to_string(code)};
    }
  }

  // Closes an open repeat, then starts the next. Closing appends copies, so firstItem must be
  // taken afterwards or they would be repeated again. 'SRX3Y2I0.5J0.4' asks for 6 copies; a bare
  // 'SR' means 1, which leaves no repeat active.
  void StepAndRepeat(const Block& b) {
    if (repeat_.active) CloseRepeat();
    const std::string& t = b.text;
    Repeat r;
    r.firstItem = layer_.order.size();
    // The counts are checked as read, before they become ints: a count past int's range
    // would not convert, and two large ones would overflow their product.
    double copiesX = 1, copiesY = 1;
    for (size_t i = 2; i < t.size();) {
      const char letter = t[i++];
      size_t end = i;
      while (end < t.size() && !std::isalpha(static_cast<unsigned char>(t[end]))) ++end;
      const std::string number = t.substr(i, end - i);
      char* stop = nullptr;
      const double v = std::strtod(number.c_str(), &stop);
      if (number.empty() || stop != number.c_str() + number.size())
        throw Fail{b.line, "expected a number after " + std::string(1, letter) + " in %SR"};
      if (letter == 'X') copiesX = v;
      else if (letter == 'Y') copiesY = v;
      else if (letter == 'I') r.i = v * unit_;
      else if (letter == 'J') r.j = v * unit_;
      else throw Fail{b.line, "expected X, Y, I or J in %SR"};
      i = end;
    }
    if (!(copiesX >= 1 && copiesY >= 1 && copiesX * copiesY <= 10000))
      throw Fail{b.line, "expected 1 to 10000 copies in %SR"};
    r.x = static_cast<int>(copiesX);
    r.y = static_cast<int>(copiesY);
    r.active = r.x * r.y > 1;
    repeat_ = r;
  }

  // Repeats the objects from firstItem to the present end of the order. That end is fixed first
  // because the copies are appended to the same list. The limit is tested before copying starts:
  // 500 objects in 10000 copies would make 5000000 and are refused.
  void CloseRepeat() {
    const size_t end = layer_.order.size();
    if ((end - repeat_.firstItem) * static_cast<size_t>(repeat_.x * repeat_.y) > kMostObjects)
      throw Fail{lastLine_, "expected at most " + std::to_string(kMostObjects) + " objects once stepped and repeated"};
    for (int ky = 0; ky < repeat_.y; ++ky)
      for (int kx = 0; kx < repeat_.x; ++kx) {
        if (kx == 0 && ky == 0) continue;
        const Point d{kx * repeat_.i, ky * repeat_.j};
        for (size_t k = repeat_.firstItem; k < end; ++k) Copy(layer_.order[k], d);
      }
    repeat_ = Repeat{};
  }

  // Takes the item by value, since Add may move the order's storage meanwhile. The object is
  // copied, shifted and added like a new one, keeping its polarity.
  void Copy(Layer::Item item, Point d) {
    auto move = [&](Point p) { return Point{p.x + d.x, p.y + d.y}; };
    switch (item.kind) {
      case Layer::FlashKind: {
        Flash f = layer_.flashes[item.index];
        f.at = move(f.at);
        Add(f);
        break;
      }
      case Layer::DrawKind: {
        Draw w = layer_.draws[item.index];
        w.from = move(w.from);
        w.to = move(w.to);
        w.centre = move(w.centre);
        Add(w);
        break;
      }
      case Layer::RegionKind: {
        Region r = layer_.regions[item.index];
        for (Outline& o : r.outlines)
          for (Point& p : o) p = move(p);
        Add(r);
        break;
      }
      case Layer::HoleKind: break;
    }
  }

  void Count() {
    if (layer_.order.size() >= kMostObjects)
      throw Fail{lastLine_, "expected at most " + std::to_string(kMostObjects) + " objects"};
  }
  // The index is the list's size before the push, which is the place the object is about to take.
  // The two pushes belong together, or the order would no longer match the lists.
  void Add(const Flash& f) {
    Count();
    layer_.order.push_back({Layer::FlashKind, static_cast<int>(layer_.flashes.size())});
    layer_.flashes.push_back(f);
  }
  void Add(const Draw& d) {
    Count();
    layer_.order.push_back({Layer::DrawKind, static_cast<int>(layer_.draws.size())});
    layer_.draws.push_back(d);
  }
  void Add(const Region& r) {
    Count();
    layer_.order.push_back({Layer::RegionKind, static_cast<int>(layer_.regions.size())});
    layer_.regions.push_back(r);
  }

  // ---- data blocks ----
  double Coordinate(const std::string& digits, int line) {
    if (!formatSeen_) throw Fail{line, "expected %FS before the first coordinate"};
    std::string expected;
    const std::optional<double> v =
        ReadFixedDigits(digits, {integerDigits_, decimalDigits_, trailingOmitted_}, expected);
    if (!v) throw Fail{line, "expected " + expected};
    return *v * unit_;
  }

  // Splits the block into letters with numbers. G codes act as they are met, so a change of unit
  // applies to the coordinates after it, while the coordinates and the D code wait for the end of
  // the block. 'G01X100Y200D01' sets straight draws, then draws to that point.
  void Data(const Block& b) {
    const std::string& t = b.text;
    lastLine_ = b.line;
    if (t.empty()) return;
    if (t.starts_with("G04")) return;
    std::optional<double> x, y, i, j;
    std::optional<int> d;
    size_t k = 0;
    while (k < t.size()) {
      const char letter = t[k++];
      size_t end = k;
      while (end < t.size() && (std::isdigit(static_cast<unsigned char>(t[end])) || t[end] == '-' ||
                                t[end] == '+' || t[end] == '.'))
        ++end;
      const std::string number = t.substr(k, end - k);
      k = end;
      if (number.empty()) throw Fail{b.line, "expected a number after '" + std::string(1, letter) + "' in '" + t + "'"};
      switch (letter) {
        case 'G': {
          const int g = std::atoi(number.c_str());
          // Catches comments that do not begin with G04, such as 'N10G04...', before their free
          // text is read as words.
          if (g == 4) return;
          GCode(g, b.line);
          break;
        }
        case 'M': {
          const int m = std::atoi(number.c_str());
          if (m == 2 || m == 0 || m == 1) ended_ = m == 2 || m == 0;
          else throw Fail{b.line, "expected M02 (the end of the file), not M" + number};
          break;
        }
        case 'D': {
          if (number.size() > 6) throw Fail{b.line, "expected an aperture number from 10 to 99999"};
          d = std::atoi(number.c_str());
          break;
        }
        case 'X': x = Coordinate(number, b.line); break;
        case 'Y': y = Coordinate(number, b.line); break;
        case 'I': i = Coordinate(number, b.line); break;
        case 'J': j = Coordinate(number, b.line); break;
        case 'N': break;  // a sequence number
        default: throw Fail{b.line, "expected G, D, M, X, Y, I or J, not '" + std::string(1, letter) + "'"};
      }
    }
    // From 10 up, a D code selects an aperture. Clearing d lets coordinates in the same block use
    // the operation in force, and makes a bare 'D10' stop at the return below.
    if (d && *d >= 10) {
      if (static_cast<size_t>(*d) >= layer_.apertures.size() || !layer_.apertures[*d].defined)
        throw Fail{b.line, "expected an aperture defined with %AD before D" + std::to_string(*d) + " selects it"};
      if (inRegion_) throw Fail{b.line, "expected no aperture change inside a region"};
      aperture_ = *d;
      d.reset();
    }
    // D01 to D03 act even without coordinates, so a lone 'D03' flashes at the current point.
    // Coordinates without a D code repeat the last operation.
    if (d) {
      if (*d < 1 || *d > 3) throw Fail{b.line, "expected D01, D02, D03 or an aperture number, not D0" + std::to_string(*d)};
      operation_ = *d;
    } else if (!x && !y) {
      return;
    }
    Point to = at_;
    if (incremental_) {
      if (x) to.x += *x;
      if (y) to.y += *y;
    } else {
      if (x) to.x = *x;
      if (y) to.y = *y;
    }
    Operate(to, i.value_or(0), j.value_or(0), b.line);
  }

  void GCode(int g, int line) {
    switch (g) {
      case 0:
      case 1: interpolation_ = Linear; break;
      case 2: interpolation_ = Clockwise; break;
      case 3: interpolation_ = Anticlockwise; break;
      case 36:
        if (inRegion_) throw Fail{line, "expected G37 before another G36"};
        inRegion_ = true;
        regionLine_ = line;
        regionOutlines_.clear();
        break;
      // The outlines gathered since G36 become one region, with the polarity in force now, not at
      // G36. Those under 3 points enclose nothing and are dropped, such as the single point left
      // by a D02 that another D02 follows.
      case 37: {
        if (!inRegion_) throw Fail{line, "expected G36 before G37"};
        inRegion_ = false;
        Region r;
        for (Outline& o : regionOutlines_)
          if (o.size() >= 3) r.outlines.push_back(std::move(o));
        regionOutlines_.clear();
        r.dark = dark_;
        if (!r.outlines.empty()) Add(r);
        break;
      }
      case 54:
      case 55: break;  // select or prepare an aperture: the D code that follows does it
      case 70: unit_ = 1.0; break;
      case 71: unit_ = 1.0 / 25.4; break;
      case 74: multiQuadrant_ = false; break;
      case 75: multiQuadrant_ = true; break;
      case 90: incremental_ = false; break;
      case 91: incremental_ = true; break;
      default: throw Fail{line, "expected a known G code, not G" + std::to_string(g)};
    }
  }

  // The centre of an arc from `from` to `to` with offsets (i, j): signed in multi quadrant
  // mode; in single quadrant mode the signs are the ones that give an arc of at most 90
  // degrees in the interpolation's direction whose ends lie closest to one circle.
  Point ArcCentre(Point from, Point to, double i, double j, bool clockwise) const {
    if (multiQuadrant_) return {from.x + i, from.y + j};
    // The offsets as written are the result if every candidate below sweeps too far.
    Point best{from.x + i, from.y + j};
    double bestError = 1e300;
    // For an anticlockwise arc from (1, 0) to (0, 1) with i = 1 and j = 0, the candidates are (0,
    // 0) and (2, 0). About (0, 0) the sweep is 90 degrees and the radii agree, so it wins; about
    // (2, 0) it would be 333 degrees.
    for (int sx = -1; sx <= 1; sx += 2)
      for (int sy = -1; sy <= 1; sy += 2) {
        const Point c{from.x + sx * std::fabs(i), from.y + sy * std::fabs(j)};
        const double sweep = ArcSweep(from, to, c, clockwise, false);
        // The margin keeps a true quarter circle whose sweep rounds to just over 90 degrees.
        if (sweep > std::numbers::pi / 2 + 1e-6) continue;
        const double error = std::fabs(std::hypot(from.x - c.x, from.y - c.y) - std::hypot(to.x - c.x, to.y - c.y));
        if (error < bestError) {
          bestError = error;
          best = c;
        }
      }
    return best;
  }

  // Carries out the operation in force. The current point moves first, whatever the operation, and
  // `from` keeps the old one. Inside a region the path becomes outline points and needs no
  // aperture; outside, D01 adds a draw and D03 a flash.
  void Operate(Point to, double i, double j, int line) {
    const Point from = at_;
    at_ = to;
    if (inRegion_) {
      if (operation_ == 2) {
        regionOutlines_.push_back({to});
        return;
      }
      if (operation_ == 3) throw Fail{line, "expected D01 or D02 inside a region, not D03"};
      // A D01 may come straight after G36; the outline then starts from the current point.
      if (regionOutlines_.empty()) regionOutlines_.push_back({from});
      Outline& o = regionOutlines_.back();
      if (o.size() > 2000000) throw Fail{line, "expected a region of at most 2000000 points"};
      if (interpolation_ == Linear) {
        o.push_back(to);
      } else {
        const bool cw = interpolation_ == Clockwise;
        const Point c = ArcCentre(from, to, i, j, cw);
        for (const Point& p : ArcPoints(from, to, c, cw, multiQuadrant_)) o.push_back(p);
      }
      return;
    }
    if (operation_ == 2) return;
    if (aperture_ < 0) throw Fail{line, "expected an aperture selected (Dnn) before D0" + std::to_string(operation_)};
    if (operation_ == 3) {
      Add(Flash{to, aperture_, dark_});
      return;
    }
    Draw d;
    d.from = from;
    d.to = to;
    d.aperture = aperture_;
    d.dark = dark_;
    if (interpolation_ != Linear) {
      d.arc = true;
      d.clockwise = interpolation_ == Clockwise;
      d.centre = ArcCentre(from, to, i, j, d.clockwise);
      // Equal ends mean a whole turn in multi quadrant mode, but not in single quadrant mode,
      // where an arc covers at most 90 degrees. They are compared within 1e-9 inches because both
      // are results of scaling.
      d.fullCircle = multiQuadrant_ && std::fabs(from.x - to.x) < 1e-9 && std::fabs(from.y - to.y) < 1e-9;
    }
    Add(d);
  }
};

}  // namespace

bool ReadGerber(std::string_view text, const std::string& file, Layer& layer, ReadError& error) {
  // Emptied first so that nothing from an earlier read mixes in, and again on a Fail, when objects
  // may already have been added. Empty text gives true and an empty layer.
  layer = Layer{};
  try {
    GerberReader reader(layer);
    reader.Read(text);
  } catch (const Fail& f) {
    layer = Layer{};
    error = ReadError{file, f.line, f.message};
    return false;
  }
  return true;
}

}  // namespace gm720::board
