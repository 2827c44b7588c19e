#include "host/call_sequences.h"

#include <random>
#include <string_view>

#include "entries/entry_table.h"

namespace gm720::host {

namespace {

class Generator {
 public:
  Generator(uint32_t seed, bool beyond) : rng_(seed), beyond_(beyond) {}

  int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(int percent) { return Between(0, 99) < percent; }

  // Any word, a third of the time one at an edge of the signed or unsigned range.
  uint16_t AnyWord() {
    static constexpr uint16_t kEdges[] = {0, 1, 2, 0xFFFF, 0xFFFE, 0x7FFF, 0x8000, 0x8001, 0x00FF, 0x0100};
    if (Chance(33)) return kEdges[Between(0, sizeof kEdges / sizeof kEdges[0] - 1)];
    return static_cast<uint16_t>(Between(0, 0xFFFF));
  }

  // Within the limits, a tenth of the time one end of the range: the limits themselves
  // (width 0, colour 15, the last orientation) are where a comparison moved by one shows.
  uint16_t Word(int lo, int hi) {
    if (beyond_) return AnyWord();
    if (Chance(10)) return static_cast<uint16_t>(Chance(50) ? lo : hi);
    return static_cast<uint16_t>(Between(lo, hi));
  }

  // A coordinate, a sixth of the time on an edge of the clip window or just beyond it.
  uint16_t Coordinate(int lo, int hi, int16_t windowMin, int16_t windowMax) {
    if (!Chance(16)) return Word(lo, hi);
    const int edge = Chance(50) ? windowMin : windowMax;
    return static_cast<uint16_t>(edge + Between(-1, 1));
  }

  // A number argument by its parameter's name: the ranges a drawing host uses.
  uint16_t Number(std::string_view name) {
    if (name == "x1" || name == "x2" || name == "x" || name == "cx")
      return Coordinate(-150, 870, xMin_, xMax_);
    if (name == "y1" || name == "y2" || name == "y" || name == "cy")
      return Coordinate(-150, 550, yMin_, yMax_);
    if (name == "xmin" || name == "xmax") return Word(-150, 870);
    if (name == "ymin" || name == "ymax") return Word(-150, 550);
    if (name == "dx" || name == "dy") return Word(-300, 300);
    if (name == "xOffset" || name == "yOffset") return Word(-60, 60);
    if (name == "color") return Word(0, 15);
    if (name == "zoom" || name == "maxZoom") return Word(1, 6);
    if (name == "size") return Word(1, 40);
    if (name == "maxLen") return Word(0, 40);
    if (name == "radius" || name == "rx" || name == "ry") return Word(0, 160);
    if (name == "width") return Word(0, 40);
    if (name == "spacing") return Word(6, 120);
    if (name == "visible" || name == "style" || name == "filled") return Word(0, 1);
    if (name == "mode") return Word(0, 3);
    if (name == "orientation") return Word(0, 7);
    if (name == "count") return Word(0, 20);
    if (name == "height") return Word(1, 24);
    if (name == "widthBytes") return Word(1, 4);
    return AnyWord();
  }

  std::vector<uint8_t> Text(bool counted) {
    const int n = beyond_ ? Between(0, Chance(20) ? 255 : 40) : Between(0, 24);
    std::vector<uint8_t> t;
    if (counted) t.push_back(static_cast<uint8_t>(n));
    // Beyond the limits a counted string may hold 0, but a zero-terminated one starts at 1, since
    // a 0 inside would end it early.
    for (int i = 0; i < n; ++i)
      t.push_back(static_cast<uint8_t>(beyond_ ? Between(counted ? 0 : 1, 255) : Between(0x20, 0x7E)));
    if (!counted) t.push_back(0);
    return t;
  }

  std::vector<uint8_t> Bytes(size_t n) {
    std::vector<uint8_t> b(std::max<size_t>(n, 1));
    for (uint8_t& v : b) v = static_cast<uint8_t>(Between(0, 255));
    return b;
  }

  Statement Call(int slot) {
    const EntryDescription& spec = EntryTable[slot];
    Statement s;
    s.kind = StatementKind::Call;
    s.slot = slot;
    s.line = 0;
    for (int i = 0; i < spec.argCount; ++i) {
      const ArgDescription& p = spec.args[i];
      Argument a;
      switch (p.kind) {
        case ArgKind::Int16:
        case ArgKind::Uint16:
        case ArgKind::Byte: a.number = Number(p.name); break;
        case ArgKind::CountedString:
          a.form = ArgForm::Data;
          a.data = Text(true);
          break;
        case ArgKind::ZString:
          a.form = ArgForm::Data;
          a.data = Text(false);
          break;
        case ArgKind::PointList: {
          // The count precedes the pointer; within the limits the data holds that many pairs.
          const int count = i > 0 ? static_cast<int16_t>(s.args[i - 1].number) : 0;
          a.form = ArgForm::Data;
          a.data = Points(beyond_ ? Between(0, 24) : std::max(count, 0));
          break;
        }
        case ArgKind::Bitmap: a.form = ArgForm::Data; break;  // sized below, once its counts are known
        case ArgKind::WordOut:
        case ArgKind::ByteOut:
        case ArgKind::DescriptorOut:
          a.form = ArgForm::Out;
          a.outBytes = OutCellBytes(p.kind);
          break;
      }
      s.args.push_back(std::move(a));
    }
    FitBitmap(spec, s);
    FitScreenArguments(spec, s);
    FitShapeToAnEdge(spec, s);
    if (std::string_view(spec.name) == "SetClipWindow") {
      xMin_ = static_cast<int16_t>(s.args[0].number);
      yMin_ = static_cast<int16_t>(s.args[1].number);
      xMax_ = static_cast<int16_t>(s.args[2].number);
      yMax_ = static_cast<int16_t>(s.args[3].number);
    }
    return s;
  }

  // The window the sequence set last (SaveState and RestoreState aside): its edges are the
  // coordinates worth trying. The sequences open with the screen's window.
  void Window(int16_t xmin, int16_t ymin, int16_t xmax, int16_t ymax) {
    xMin_ = xmin;
    yMin_ = ymin;
    xMax_ = xmax;
    yMax_ = ymax;
  }

  // Within the limits, an outline or band now and then placed with its extreme point exactly
  // on one edge of the window, where its rejection test decides between that one point and
  // nothing.
  void FitShapeToAnEdge(const EntryDescription& spec, Statement& s) {
    if (beyond_ || !Chance(15)) return;
    const std::string_view name = spec.name;
    int reachX = 0, reachY = 0;
    if (name == "DrawOblong") {
      reachX = static_cast<int16_t>(s.args[2].number);
      reachY = static_cast<int16_t>(s.args[3].number);
    } else if (name == "FillArcBand") {
      reachX = reachY =
          static_cast<int16_t>(s.args[6].number) + (static_cast<int16_t>(s.args[7].number) | 1) - 1;
    } else {
      return;
    }
    const int cx = static_cast<int16_t>(s.args[0].number), cy = static_cast<int16_t>(s.args[1].number);
    int nx = cx, ny = cy;
    switch (Between(0, 3)) {
      case 0: nx = xMin_ - reachX; break;
      case 1: nx = xMax_ + reachX; break;
      case 2: ny = yMin_ - reachY; break;
      default: ny = yMax_ + reachY; break;
    }
    s.args[0].number = static_cast<uint16_t>(nx);
    s.args[1].number = static_cast<uint16_t>(ny);
    if (name == "FillArcBand") {  // the rays keep their directions from the centre
      for (int k : {2, 4}) {
        s.args[k].number = static_cast<uint16_t>(static_cast<int16_t>(s.args[k].number) - cx + nx);
        s.args[k + 1].number = static_cast<uint16_t>(static_cast<int16_t>(s.args[k + 1].number) - cy + ny);
      }
    }
  }

  std::vector<uint8_t> Points(int pairs) {
    std::vector<uint8_t> d;
    for (int i = 0; i < pairs; ++i)
      for (int k = 0; k < 2; ++k) {
        // Each coordinate is stored low byte first: -40 is 0xFFD8, stored as D8, FF.
        const uint16_t v = beyond_ ? AnyWord() : static_cast<uint16_t>(Between(-40, 720));
        d.push_back(static_cast<uint8_t>(v));
        d.push_back(static_cast<uint8_t>(v >> 8));
      }
    if (d.empty()) d.assign(4, 0);
    return d;
  }

  // DrawBitmap: the rows match height and widthBytes, and the source extent fits them.
  void FitBitmap(const EntryDescription& spec, Statement& s) {
    if (std::string_view(spec.name) != "DrawBitmap") return;
    const uint16_t height = s.args[1].number, widthBytes = s.args[2].number;
    if (!beyond_) {
      // With widthBytes 3 and height 10 these draw 0..23 and 0..9, over 30 bytes of data. Both
      // must be at least 1, as the ranges in Number make them, or the upper bound would fall below
      // 0.
      s.args[5].number = static_cast<uint16_t>(Between(0, widthBytes * 8 - 1));
      s.args[6].number = static_cast<uint16_t>(Between(0, height - 1));
      s.args[3].number = static_cast<uint16_t>(Between(-50, 760));
      s.args[4].number = static_cast<uint16_t>(Between(-50, 440));
    }
    s.args[0].data = Bytes(beyond_ ? Between(0, 200) : size_t{height} * widthBytes);
  }

  // The entries in screen coordinates take rectangles and rows on the screen.
  void FitScreenArguments(const EntryDescription& spec, Statement& s) {
    if (beyond_) return;
    const std::string_view name = spec.name;
    if (name == "SaveScreenRect") {
      s.args[0].number = static_cast<uint16_t>(Between(0, 719));
      s.args[1].number = static_cast<uint16_t>(Between(0, 399));
      s.args[2].number =
          static_cast<uint16_t>(Between(s.args[0].number, std::min(719, s.args[0].number + 200)));
      s.args[3].number =
          static_cast<uint16_t>(Between(s.args[1].number, std::min(399, s.args[1].number + 100)));
      if (Chance(10)) {  // the largest area the buffer holds: 91 rows of the screen's width
        s.args[0].number = 0;
        s.args[2].number = 719;
        s.args[1].number = static_cast<uint16_t>(Between(0, 309));
        s.args[3].number = static_cast<uint16_t>(s.args[1].number + 90);
      }
    } else if (name == "ReadScreenRows") {
      s.args[0].number = static_cast<uint16_t>(Between(0, 399));
      s.args[1].number = static_cast<uint16_t>(Between(1, std::min(40, 400 - s.args[0].number)));
      if (Chance(10)) s.args[1].number = 182;  // the most rows, past the screen's bottom too
    } else if (name == "SetViewportOrigin") {
      s.args[0].number = static_cast<uint16_t>(Between(0, 300));
      s.args[1].number = static_cast<uint16_t>(Between(0, 200));
    } else if (name == "SetClipWindow") {
      const int x = Between(-100, 400), y = Between(-100, 250);
      s.args[0].number = static_cast<uint16_t>(x);
      s.args[1].number = static_cast<uint16_t>(y);
      s.args[2].number = static_cast<uint16_t>(x + Between(0, 900));
      s.args[3].number = static_cast<uint16_t>(y + Between(0, 500));
    }
  }

 private:
  std::mt19937 rng_;
  bool beyond_;
  int16_t xMin_ = 0, yMin_ = 0, xMax_ = 0, yMax_ = 0;  // as the driver loads
};

// Builds a call with chosen values: output arguments get a cell of their size, the others take the
// next of numbers. The list must hold one for each argument that is not an output, as nothing
// checks for its end; OpenGraphics takes just maxZoom.
Statement Fixed(int slot, std::initializer_list<uint16_t> numbers) {
  Statement s;
  s.slot = slot;
  const EntryDescription& spec = EntryTable[slot];
  auto n = numbers.begin();
  for (int i = 0; i < spec.argCount; ++i) {
    Argument a;
    if (OutCellBytes(spec.args[i].kind) != 0) {
      a.form = ArgForm::Out;
      a.outBytes = OutCellBytes(spec.args[i].kind);
    } else {
      a.number = *n++;
    }
    s.args.push_back(a);
  }
  return s;
}

}  // namespace

Script RandomSequence(uint32_t seed, const SequenceOptions& options) {
  Generator g(seed, options.beyondLimits);

  Script script;
  script.name = "sequence " + std::to_string(seed);
  if (g.Chance(20)) {  // a host in the monochrome text mode: closing restores it differently
    Statement mode;
    mode.kind = StatementKind::BiosMode;
    mode.a = 7;
    script.statements.push_back(mode);
  }
  const int open = FindEntry("OpenGraphics"), clip = FindEntry("SetClipWindow");
  if (!options.beyondLimits || g.Chance(80)) {
    script.statements.push_back(Fixed(open, {static_cast<uint16_t>(g.Between(1, 6))}));
    script.statements.push_back(Fixed(clip, {0, 0, 719, 399}));
    g.Window(0, 0, 719, 399);
  }
  for (int i = 0; i < options.calls; ++i) script.statements.push_back(g.Call(g.Between(0, kEntryCount - 1)));
  int line = 1;
  for (Statement& s : script.statements) s.line = line++;
  return script;
}

}  // namespace gm720::host
