/*
 * Reads a drill file line by line into a list of holes in inches. Units, number format, selected
 * tool and last position are kept between lines, so what a line means depends on those before it.
 * Line sorts each line to the method that handles it, and Coordinates makes the holes from the
 * state the others left. A line that cannot be accepted throws Fail, which ReadExcellon turns into
 * a ReadError; the layer is touched only after the whole text has been read.
 */
#include "board/excellon_reader.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>

#include "board/fixed_digits.h"

namespace gm720::board {

namespace {

// Knows the line but not the file, whose name ReadExcellon adds.
struct Fail {
  int line;
  std::string message;
};

class ExcellonReader {
 public:
  explicit ExcellonReader(std::vector<Hole>& holes) : holes_(holes) {}

  // Blanks, tabs and carriage returns are removed first, so the tests in Line see none. A last
  // line without a newline is read like the others, and text after M30 or M00 is not looked at.
  void Read(std::string_view text) {
    int line = 0;
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      ++line;
      std::string s;
      for (char c : text.substr(start, end - start))
        if (c != '\r' && c != ' ' && c != '\t') s.push_back(c);
      Line(s, line);
      if (done_ || end == text.size()) break;
      start = end + 1;
    }
  }

 private:
  std::vector<Hole>& holes_;
  // Diameters as the file gives them: a file may name its units (M71, M72) only after the
  // tool table, so a size is read in the units in force when the tool drills.
  std::map<int, double> tools_;
  // -1 until a T line comes and 0 after T0; Coordinates drills with neither.
  int tool_ = -1;
  // `formatGiven_` is set only by a FILE_FORMAT comment.
  bool metric_ = false, leadingKept_ = false, done_ = false, incremental_ = false, formatGiven_ = false;
  int integerDigits_ = 2, decimalDigits_ = 4;
  Point at_;

  void Units(const std::string& s, bool metric) {
    metric_ = metric;
    // Digits named in a FILE_FORMAT comment outlast a later line that gives only the units;
    // otherwise the units bring their usual digits, 3:3 for metric and 2:4 for inches.
    if (!formatGiven_) {
      integerDigits_ = metric ? 3 : 2;
      decimalDigits_ = metric ? 3 : 4;
    }
    if (s.find(",LZ") != std::string::npos) leadingKept_ = true;
    if (s.find(",TZ") != std::string::npos) leadingKept_ = false;
    const size_t zeros = s.find(",0");
    if (zeros != std::string::npos) {
      // METRIC,LZ,000.000: the digits of the format
      const std::string f = s.substr(zeros + 1);
      // The places on either side of the point are counted: METRIC,LZ,000.00 gives 3 whole digits
      // and 6 - 3 - 1 = 2 decimals.
      const size_t point = f.find('.');
      if (point != std::string::npos) {
        integerDigits_ = static_cast<int>(point);
        decimalDigits_ = static_cast<int>(f.size() - point - 1);
      }
    }
  }

  // Leading zeros kept (LZ): the digits are read from the left, the omitted trailing ones 0.
  double Number(const std::string& digits, int line) const {
    std::string expected;
    const std::optional<double> v = ReadFixedDigits(digits, {integerDigits_, decimalDigits_, leadingKept_}, expected);
    if (!v) throw Fail{line, "expected " + expected};
    return *v;
  }

  double Inches(double v) const { return metric_ ? v / 25.4 : v; }

  // T12 or T12C0.8 (with feeds and speeds F.. S.. allowed around it).
  void Tool(const std::string& s, int line) {
    size_t i = 1;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    // `i` is one more than the count of digits, so 1 to 6 digits pass, which keeps atoi within an
    // int.
    if (i == 1 || i > 7) throw Fail{line, "expected a tool number after T"};
    const int number = std::atoi(s.substr(1, i - 1).c_str());
    std::optional<double> diameter;
    // Each letter owns the characters up to the next letter: T12C0.8F200 gives C the value 0.8 and
    // F 200. Only C's value is used.
    while (i < s.size()) {
      const char letter = s[i++];
      size_t end = i;
      while (end < s.size() && !std::isalpha(static_cast<unsigned char>(s[end]))) ++end;
      const std::string value = s.substr(i, end - i);
      i = end;
      if (letter == 'C') {
        char* stop = nullptr;
        const double v = std::strtod(value.c_str(), &stop);
        // Written as !(v >= 0) so that NaN is refused along with negative sizes; a diameter of 0
        // is accepted.
        if (value.empty() || stop != value.c_str() + value.size() || !(v >= 0) || !std::isfinite(v))
          throw Fail{line, "expected a diameter after C, not '" + value + "'"};
        diameter = v;
      } else if (letter != 'F' && letter != 'S' && letter != 'B' && letter != 'H' && letter != 'Z') {
        throw Fail{line, "expected C, F or S after the tool number, not '" + std::string(1, letter) + "'"};
      }
    }
    // A new diameter replaces the tool's earlier one. Without a diameter the tool must already be
    // known, except T0, which may be selected but not drill.
    if (diameter) tools_[number] = *diameter;
    else if (number != 0 && tools_.find(number) == tools_.end())
      throw Fail{line, "expected tool T" + std::to_string(number) + " to have a diameter (TnnCd) before it drills"};
    // A line that defines a tool also selects it, so after a tool table the last tool listed is in
    // force until another T line.
    tool_ = number;
  }

  void Coordinates(const std::string& s, int line) {
    if (tool_ <= 0) throw Fail{line, "expected a tool selected (Tnn) before the first hole"};
    // An axis left out keeps its last value in absolute mode and adds nothing in incremental mode.
    // From (1,2), an X of 3 alone leads to (3,2) or, incrementally, to (4,2).
    Point p = incremental_ ? Point{} : at_;
    bool any = false;
    size_t i = 0;
    while (i < s.size()) {
      const char letter = s[i++];
      size_t end = i;
      while (end < s.size() && !std::isalpha(static_cast<unsigned char>(s[end]))) ++end;
      const std::string value = s.substr(i, end - i);
      i = end;
      if (letter == 'X') p.x = Inches(Number(value, line)), any = true;
      else if (letter == 'Y') p.y = Inches(Number(value, line)), any = true;
      else throw Fail{line, "expected X and Y coordinates, not '" + std::string(1, letter) + "'"};
    }
    if (!any) throw Fail{line, "expected X or Y"};
    if (incremental_) p = {at_.x + p.x, at_.y + p.y};
    at_ = p;
    if (holes_.size() > 10000000) throw Fail{line, "expected at most 10000000 holes"};
    // The lookup finds an entry, because Tool sets a positive `tool_` only once that tool has a
    // diameter. The size is converted here, by the units now in force.
    holes_.push_back({p, Inches(tools_[tool_])});
  }

  // The order of the tests matters: special cases come before the wider prefixes that would
  // swallow them. The FILE_FORMAT comment is looked for before other comments are skipped, and
  // METRIC, M71, M72, M30 and M00 before all remaining M lines are ignored.
  void Line(const std::string& s, int line) {
    // Some writers give the digits of their numbers only in a comment: ;FILE_FORMAT=2:3
    if (s.starts_with(";FILE_FORMAT=") && s.size() == 16 && std::isdigit(static_cast<unsigned char>(s[13])) &&
        s[14] == ':' && std::isdigit(static_cast<unsigned char>(s[15]))) {
      integerDigits_ = s[13] - '0';
      decimalDigits_ = s[15] - '0';
      formatGiven_ = true;
      return;
    }
    if (s.empty() || s[0] == ';') return;
    if (s.starts_with("INCH")) return Units(s, false);
    if (s.starts_with("METRIC")) return Units(s, true);
    if (s == "M72") return Units("", false);
    if (s == "M71") return Units("", true);
    if (s == "M30" || s == "M00") {
      done_ = true;
      return;
    }
    if (s == "ICI,ON") {
      incremental_ = true;
      return;
    }
    if (s == "ICI,OFF") {
      incremental_ = false;
      return;
    }
    if (s.starts_with("FMAT") || s == "%" || s == "M48" || s == "M95" || s.starts_with("VER") ||
        s.starts_with("DETECT") || s.starts_with("ATC") || s.starts_with("OM") || s.starts_with("R,") ||
        s.starts_with("G9") || s.starts_with("G05") || s.starts_with("G00") || s.starts_with("G01") ||
        s.starts_with("M") || s.starts_with("/") || s.starts_with("#"))
      return;
    if (s[0] == 'T') return Tool(s, line);
    if (s[0] == 'X' || s[0] == 'Y') {
      // A hole followed by a slot (G85) is drawn as its two ends' holes.
      const size_t slot = s.find("G85");
      if (slot == std::string::npos) return Coordinates(s, line);
      // The first end becomes the last position, so the second may leave out an axis it shares:
      // X1Y1G85X2 ends on the same Y. In incremental mode the second end counts from the first.
      Coordinates(s.substr(0, slot), line);
      return Coordinates(s.substr(slot + 3), line);
    }
    throw Fail{line, "expected a tool (Tnn), a hole (XnnYnn) or a header line, not '" + s.substr(0, 24) + "'"};
  }
};

}  // namespace

bool ReadExcellon(std::string_view text, const std::string& file, Layer& layer, ReadError& error) {
  // Holes gather here first, so a file that fails halfway adds none to the layer.
  std::vector<Hole> holes;
  try {
    ExcellonReader reader(holes);
    reader.Read(text);
  } catch (const Fail& f) {
    error = ReadError{file, f.line, f.message};
    return false;
  }
  for (const Hole& h : holes) {
    // The index is taken before the hole is added, so it is the place the hole is about to get.
    layer.order.push_back({Layer::HoleKind, static_cast<int>(layer.holes.size())});
    layer.holes.push_back(h);
  }
  return true;
}

}  // namespace gm720::board
