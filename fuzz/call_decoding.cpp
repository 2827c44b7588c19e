#include "fuzz/call_decoding.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "entries/entry_table.h"
#include "state/driver_state.h"
#include "host/host_memory.h"
#include "platform/hosted/machine.h"

namespace gm720::fuzz {

namespace {

using host::ArgForm;
using host::Argument;
using host::Script;
using host::Statement;
using host::StatementKind;

// The words where the driver's arithmetic turns: the screen's edges, the powers of two, the
// 16-bit halves and thirds, and the signed extremes.
constexpr std::array<int32_t, 64> kEdgeWords = {
    0,      1,      2,      3,      4,      5,      6,      7,      8,      9,     10,    11,   12,
    15,     16,     17,     31,     32,     63,     64,     100,    127,    128,   255,   256,  359,
    360,    399,    400,    719,    720,    1000,   1023,   1024,   4095,   4096,  8191,  8192, 16383,
    16384,  21845,  21846,  32766,  32767,  -32768, -32767, -21846, -21845, -16385, -16384, -10000,
    -1024,  -1000,  -720,   -400,   -256,   -100,   -16,    -8,     -4,     -3,     -2,    -1};

constexpr std::string_view kCannedTexts[] = {
    "",
    "Hello",
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~",
    "\x01",                            // one character up to a space: an alternate-glyph prefix
    "\x01\x02\x1F\x7F\x80\x81\xFE\xFF",  // control and high bytes
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",  // 255 wide characters
};
constexpr size_t kCannedCount = sizeof kCannedTexts / sizeof kCannedTexts[0];

// Where a hostile host aims a far pointer. The host block is the first free DOS block;
// the image block and the buffers lie where the runner and the driver put them in a
// machine without @largest-free (the ScratchBuffer alone, or below a ZoomTable for zoom 4).
enum SegmentClass : uint8_t {
  kHostBlock, kImageBlock, kScratchAlone, kScratchBelowTable, kZoomTable, kVideoWindow, kTextMemory,
  kVectors, kBiosData, kRom, kTopSegment, kLastParagraph, kInHostBlock, kHostBlockMcb, kLiteralSegment,
  kSegmentClasses = 16,  // the last class is a literal too
};

constexpr uint16_t kHostSegment = sim::Machine::kFirstFreeSegment;
constexpr uint16_t kTop = 0xA000;
constexpr uint16_t kZoom4Table = static_cast<uint16_t>(kTop - 1 - 361);  // 361 paragraphs for zoom 4

uint16_t FixedSegment(uint8_t c) {
  switch (c) {
    case kHostBlock: return kHostSegment;
    case kScratchAlone: return static_cast<uint16_t>(kTop - 1 - kScratchParagraphs);
    case kScratchBelowTable: return static_cast<uint16_t>(kZoom4Table - 2 - kScratchParagraphs);
    case kZoomTable: return kZoom4Table;
    case kVideoWindow: return 0xA000;
    case kTextMemory: return 0xB800;
    case kVectors: return 0x0000;
    case kBiosData: return 0x0040;
    case kRom: return 0xF000;
    case kTopSegment: return 0xFFFF;
    case kLastParagraph: return static_cast<uint16_t>(kTop - 1);
    case kHostBlockMcb: return static_cast<uint16_t>(kHostSegment - 1);
    default: return 0;
  }
}

enum OffsetClass : uint8_t {
  kDataOffset, kZeroOffset, kLastByte, kLastWord, kLastParagraphOffset, kLiteralOffset, kMiddle, kParagraphs,
};

constexpr uint16_t FixedOffset(uint8_t c) {
  switch (c) {
    case kDataOffset: return host::kCallDataOffset;
    case kLastByte: return 0xFFFF;
    case kLastWord: return 0xFFFE;
    case kLastParagraphOffset: return 0xFFF0;
    case kMiddle: return 0x8000;
    default: return 0;
  }
}

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  bool ok() const { return ok_; }
  bool AtEnd() const { return p_ >= end_; }

  uint8_t Byte() {
    if (p_ >= end_) {
      ok_ = false;
      return 0;
    }
    return *p_++;
  }
  uint16_t Word() {
    const uint8_t lo = Byte();
    return static_cast<uint16_t>(lo | Byte() << 8);
  }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
  bool ok_ = true;
};

struct Range {
  int lo, hi;
};

// The values a drawing host passes for a parameter, by its name: the ranges the seeded
// sequences draw from within the limits, so that the hostile values meet usual ones.
Range TypicalRange(std::string_view name) {
  const auto is = [name](std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  if (is({"x1", "x2", "x", "cx", "xmin", "xmax"})) return {-150, 870};
  if (is({"y1", "y2", "y", "cy", "ymin", "ymax"})) return {-150, 550};
  if (is({"dx", "dy"})) return {-300, 300};
  if (is({"xOffset", "yOffset"})) return {-60, 60};
  if (is({"color"})) return {0, 15};
  if (is({"zoom", "maxZoom"})) return {0, 8};
  if (is({"size", "maxLen", "width"})) return {0, 40};
  if (is({"radius", "rx", "ry"})) return {0, 160};
  if (is({"spacing"})) return {1, 120};
  if (is({"visible", "style", "filled"})) return {0, 1};
  if (is({"mode"})) return {0, 3};
  if (is({"orientation"})) return {0, 7};
  if (is({"count", "height"})) return {0, 24};
  if (is({"widthBytes"})) return {0, 4};
  if (is({"srcMaxX", "srcMaxY"})) return {0, 40};
  return {0, 255};
}

// The clip window a script set last, the screen's until it sets one: coordinates on its
// edges and just beside them are where the shapes' rejection tests turn.
struct ClipEdges {
  int16_t xMin = 0, yMin = 0, xMax = 719, yMax = 399;
};

void FollowWindow(const Statement& s, ClipEdges& edges) {
  static const int kSetClipWindow = FindEntry("SetClipWindow");
  if (s.kind != StatementKind::Call || s.slot != kSetClipWindow || s.args.size() != 4) return;
  edges = ClipEdges{static_cast<int16_t>(s.args[0].number), static_cast<int16_t>(s.args[1].number),
                    static_cast<int16_t>(s.args[2].number), static_cast<int16_t>(s.args[3].number)};
}

ClipEdges LastWindow(const Script& script) {
  ClipEdges edges;
  for (const Statement& s : script.statements) FollowWindow(s, edges);
  return edges;
}

// A typical value, a quarter of the time at an edge: a coordinate on an edge of the window
// or one unit to either side of it, any other parameter an end of its range.
uint16_t Typical(uint16_t pick, std::string_view parameter, const ClipEdges& edges) {
  const Range r = TypicalRange(parameter);
  const int k = pick >> 2;
  if (pick % 4 != 0) return static_cast<uint16_t>(r.lo + k % (r.hi - r.lo + 1));
  const int beside = k / 2 % 3 - 1;
  if (parameter == "x1" || parameter == "x2" || parameter == "x" || parameter == "cx")
    return static_cast<uint16_t>((k % 2 ? edges.xMax : edges.xMin) + beside);
  if (parameter == "y1" || parameter == "y2" || parameter == "y" || parameter == "cy")
    return static_cast<uint16_t>((k % 2 ? edges.yMax : edges.yMin) + beside);
  return static_cast<uint16_t>(k % 2 ? r.hi : r.lo);
}

uint16_t Number(Reader& in, std::string_view parameter, const ClipEdges& edges) {
  const uint8_t tag = in.Byte();
  if (tag < 0x40) return static_cast<uint16_t>(kEdgeWords[tag]);
  if (tag < 0x60) return in.Byte();
  if (tag < 0x80) return static_cast<uint16_t>(-1 - in.Byte());
  if (tag < 0xC0) return in.Word();
  return Typical(in.Word(), parameter, edges);
}

std::vector<uint8_t> Canned(uint8_t choice, ArgKind kind) {
  const std::string_view text = kCannedTexts[choice % kCannedCount];
  std::vector<uint8_t> bytes;
  if (kind == ArgKind::CountedString) bytes.push_back(static_cast<uint8_t>(text.size()));
  bytes.insert(bytes.end(), text.begin(), text.end());
  if (kind != ArgKind::CountedString) bytes.push_back(0);
  return bytes;
}

// An item's size as the runner will lay it, and no more than one segment holds.
size_t Length(Reader& in) {
  const uint8_t n = in.Byte();
  return n == 0xFF ? std::min<size_t>(in.Word(), host::kMaxCallData) : n;
}

Argument Pointer(Reader& in, ArgKind kind, bool& atImage) {
  Argument a;
  const uint8_t tag = in.Byte();
  const uint8_t c = tag % 8;
  const bool out = host::OutCellBytes(kind) != 0;
  if (c >= 5) {
    a.form = ArgForm::RawPointer;
    const uint8_t s = in.Byte() % kSegmentClasses;
    atImage = s == kImageBlock;  // its segment is known once all the call data is
    a.pointer.segment = s == kInHostBlock ? static_cast<uint16_t>(kHostSegment + in.Byte())
                        : s >= kLiteralSegment ? in.Word()
                                               : FixedSegment(s);
    const uint8_t o = in.Byte() % 8;
    a.pointer.offset = o == kLiteralOffset ? in.Word()
                       : o == kParagraphs   ? static_cast<uint16_t>(in.Byte() << 4)
                                            : FixedOffset(o);
  } else if (out) {
    a.form = ArgForm::Out;
    a.outBytes = host::OutCellBytes(kind);
  } else if (c == 4) {
    a.form = ArgForm::Data;
    a.data = Canned(in.Byte(), kind);
  } else if (c == 3) {
    a.form = ArgForm::Data;
    const size_t n = std::min<size_t>(in.Word(), host::kMaxCallData);
    const size_t k = in.Byte() % 16 + 1;
    std::vector<uint8_t> pattern(k);
    for (uint8_t& b : pattern) b = in.Byte();
    a.data.resize(n);
    for (size_t i = 0; i < n; ++i) a.data[i] = pattern[i % k];
  } else {
    a.form = ArgForm::Data;
    a.data.resize(Length(in));
    for (uint8_t& b : a.data) b = in.Byte();
  }
  // A script holds no empty item (it would share the next item's place): one zero byte.
  if (a.form == ArgForm::Data && a.data.empty()) a.data.push_back(0);
  return a;
}

// Returns false when the input ran out inside the statement. `atImage` gets the indexes of
// the arguments that point into the image block.
bool DecodeStatement(Reader& in, const ClipEdges& edges, Statement& s, std::vector<size_t>& atImage) {
  const uint8_t op = in.Byte();
  if (op >= 0xD0 && op < 0xEC) {
    const int group = (op - 0xD0) / 4, variant = (op - 0xD0) % 4;
    switch (group) {
      case 0:
        s.kind = StatementKind::DriverInit;
        s.a = variant == 0 ? 0xA55A : variant == 1 ? 0xA55B : in.Word();
        s.b = variant == 3 ? in.Word() : 0xCCCC;
        break;
      case 1:
        s.kind = StatementKind::BiosMode;
        s.a = in.Byte();
        s.b = in.Byte() % 8;
        break;
      case 2:
        s.kind = StatementKind::LargestFree;
        s.a = in.Word();
        break;
      case 3:
        s.kind = StatementKind::DosRefuse;
        s.a = static_cast<uint16_t>(in.Byte() + 1);
        break;
      case 4:
        s.kind = StatementKind::DosRefuseSize;
        s.a = in.Word();
        break;
      case 5:
        s.kind = StatementKind::DosGrant;
        s.a = static_cast<uint16_t>(in.Byte() + 1);
        break;
      default:
        s.kind = StatementKind::BiosReports;
        s.a = in.Byte();
        s.b = in.Byte();
        break;
    }
    return in.ok();
  }
  s.kind = StatementKind::Call;
  s.slot = op % kEntryCount;
  const EntryDescription& e = EntryTable[s.slot];
  size_t dataBytes = 0;
  for (int i = 0; i < e.argCount; ++i) {
    Argument a;
    if (IsFarPointer(e.args[i].kind)) {
      bool image = false;
      a = Pointer(in, e.args[i].kind, image);
      if (image) atImage.push_back(static_cast<size_t>(i));
    } else {
      a.number = Number(in, e.args[i].name, edges);
    }
    dataBytes += host::AlignedItemBytes(a.form == ArgForm::Out ? a.outBytes : a.data.size());
    s.args.push_back(std::move(a));
  }
  // As the parser would refuse it: the call's data must fit the host block's one segment.
  return in.ok() && dataBytes <= host::kMaxCallData;
}

// The segment the runner gives the image block: right after the host block, which holds
// the largest call's data.
uint16_t ImageSegment(const Script& script) {
  size_t data = 0;
  for (const Statement& s : script.statements) {
    size_t bytes = 0;
    for (const Argument& a : s.args) bytes += host::AlignedItemBytes(a.form == ArgForm::Out ? a.outBytes : a.data.size());
    data = std::max(data, bytes);
  }
  const size_t paragraphs = std::max<size_t>(host::kHostBlockParagraphs, (host::kCallDataOffset + data + 15) / 16);
  return static_cast<uint16_t>(kHostSegment + paragraphs + 1);
}

// --- encoding ---------------------------------------------------------------------------

void PutWord(std::vector<uint8_t>& out, uint16_t w) {
  out.push_back(static_cast<uint8_t>(w));
  out.push_back(static_cast<uint8_t>(w >> 8));
}

void PutNumber(std::vector<uint8_t>& out, uint16_t v) {
  const auto edge = std::find(kEdgeWords.begin(), kEdgeWords.end(), static_cast<int16_t>(v));
  if (edge != kEdgeWords.end()) {
    out.push_back(static_cast<uint8_t>(edge - kEdgeWords.begin()));
  } else if (v <= 0xFF) {
    out.push_back(0x40);
    out.push_back(static_cast<uint8_t>(v));
  } else if (v >= 0xFF00) {
    out.push_back(0x60);
    out.push_back(static_cast<uint8_t>(0xFFFF - v));
  } else {
    out.push_back(0x80);
    PutWord(out, v);
  }
}

void PutPointer(std::vector<uint8_t>& out, const Argument& a) {
  switch (a.form) {
    case ArgForm::Out: out.push_back(0); break;
    case ArgForm::RawPointer:
      out.push_back(5);
      out.push_back(kLiteralSegment);
      PutWord(out, a.pointer.segment);
      out.push_back(kLiteralOffset);
      PutWord(out, a.pointer.offset);
      break;
    default:
      out.push_back(0);
      if (a.data.size() < 0xFF) {
        out.push_back(static_cast<uint8_t>(a.data.size()));
      } else {
        out.push_back(0xFF);
        PutWord(out, static_cast<uint16_t>(a.data.size()));
      }
      out.insert(out.end(), a.data.begin(), a.data.end());
      break;
  }
}

void Renumber(Script& script) {
  int line = 1;
  for (Statement& s : script.statements) s.line = line++;
}

// A statement made from noise as the decoder makes one from input, or none.
std::optional<Statement> NoiseStatement(const Script& script, std::mt19937& rng, int op) {
  std::vector<uint8_t> noise(96);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(rng());
  if (op >= 0) noise[0] = static_cast<uint8_t>(op);
  Reader in(noise.data(), noise.size());
  Statement s;
  std::vector<size_t> atImage;
  if (!DecodeStatement(in, LastWindow(script), s, atImage)) return std::nullopt;
  for (size_t i : atImage) s.args[i].pointer.segment = ImageSegment(script);
  return s;
}

// One argument of a call, made anew from noise as the decoder would make it.
Argument NoiseArgument(const Script& script, const Statement& call, size_t k, std::mt19937& rng) {
  std::vector<uint8_t> noise(64);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(rng());
  Reader in(noise.data(), noise.size());
  const ArgKind kind = EntryTable[call.slot].args[k].kind;
  if (!IsFarPointer(kind)) {
    Argument a;
    a.number = Number(in, EntryTable[call.slot].args[k].name, LastWindow(script));
    return a;
  }
  bool atImage = false;
  Argument a = Pointer(in, kind, atImage);
  if (atImage) a.pointer.segment = ImageSegment(script);
  return in.ok() ? a : call.args[k];
}

}  // namespace

Script DecodeCalls(const uint8_t* data, size_t size) {
  Script script;
  script.name = "fuzz.calls";
  Reader in(data, size);
  std::vector<std::pair<size_t, size_t>> atImage;  // statement, argument
  ClipEdges edges;
  while (!in.AtEnd() && script.statements.size() < kMaxStatements) {
    Statement s;
    std::vector<size_t> args;
    if (!DecodeStatement(in, edges, s, args)) break;
    FollowWindow(s, edges);
    for (size_t i : args) atImage.emplace_back(script.statements.size(), i);
    s.line = static_cast<int>(script.statements.size()) + 1;
    script.statements.push_back(std::move(s));
  }
  // Raw pointers at the image block, now that the host block's size is known.
  if (!atImage.empty()) {
    const uint16_t image = ImageSegment(script);
    for (const auto& [statement, arg] : atImage) script.statements[statement].args[arg].pointer.segment = image;
  }
  return script;
}

void MutateCalls(Script& script, std::mt19937& rng) {
  std::vector<Statement>& all = script.statements;
  const auto pick = [&rng](size_t n) { return static_cast<size_t>(rng() % n); };
  std::vector<size_t> calls;  // the statements with arguments
  for (size_t i = 0; i < all.size(); ++i)
    if (!all[i].args.empty()) calls.push_back(i);
  const unsigned what = all.empty() ? 0 : rng() % 10;
  if (what <= 1 || (what >= 5 && calls.empty())) {
    // A new statement, a call of any slot nine times in ten.
    const int op = rng() % 10 == 0 ? -1 : static_cast<int>(pick(kEntryCount));
    if (std::optional<Statement> s = NoiseStatement(script, rng, op))
      all.insert(all.begin() + static_cast<long>(pick(all.size() + 1)), std::move(*s));
  } else if (what == 2) {
    all.erase(all.begin() + static_cast<long>(pick(all.size())));
  } else if (what == 3) {
    const size_t i = pick(all.size());
    all.insert(all.begin() + static_cast<long>(i), all[i]);
  } else if (what == 4) {
    if (rng() % 2) {
      std::swap(all[pick(all.size())], all[pick(all.size())]);
    } else {
      // A shorter script around one of its statements, which keeps the changes close.
      const size_t from = pick(all.size()), to = from + 1 + pick(all.size() - from);
      all = std::vector<Statement>(all.begin() + static_cast<long>(from), all.begin() + static_cast<long>(to));
    }
  } else {
    // One argument: a neighbour of its value, a bit of it flipped, another argument's value,
    // or a new one.
    Statement& call = all[calls[pick(calls.size())]];
    const size_t k = pick(call.args.size());
    Argument& a = call.args[k];
    const unsigned how = rng() % 6;
    if (a.form == ArgForm::Number && how < 4) {
      if (how == 0) a.number = static_cast<uint16_t>(a.number + (rng() % 2 ? 1 : -1));
      else if (how == 1) a.number = static_cast<uint16_t>(a.number ^ (1u << pick(16)));
      else if (how == 2) a.number = static_cast<uint16_t>(a.number + static_cast<int>(pick(33)) - 16);
      else {
        const Statement& other = all[calls[pick(calls.size())]];
        const Argument& b = other.args[pick(other.args.size())];
        if (b.form == ArgForm::Number) a.number = b.number;
      }
    } else if (a.form == ArgForm::Data && how < 3 && !a.data.empty()) {
      if (how == 0) a.data[pick(a.data.size())] = static_cast<uint8_t>(rng());
      else if (how == 1 && a.data.size() < host::kMaxCallData) a.data.push_back(static_cast<uint8_t>(rng()));
      else if (a.data.size() > 1) a.data.pop_back();
    } else {
      a = NoiseArgument(script, call, k, rng);
    }
  }
  Renumber(script);
}

std::vector<uint8_t> EncodeCalls(const Script& script) {
  std::vector<uint8_t> out;
  size_t statements = 0;
  for (const Statement& s : script.statements) {
    if (s.kind != StatementKind::Png && s.kind != StatementKind::Pgm && ++statements > kMaxStatements) break;
    switch (s.kind) {
      case StatementKind::Call:
        out.push_back(static_cast<uint8_t>(s.slot));
        for (size_t i = 0; i < s.args.size(); ++i) {
          if (IsFarPointer(EntryTable[s.slot].args[i].kind)) PutPointer(out, s.args[i]);
          else PutNumber(out, s.args[i].number);
        }
        break;
      case StatementKind::DriverInit:
        if (s.b != 0xCCCC) {
          out.push_back(0xD3);
          PutWord(out, s.a);
          PutWord(out, s.b);
        } else if (s.a == 0xA55A || s.a == 0xA55B) {
          out.push_back(s.a == 0xA55A ? 0xD0 : 0xD1);
        } else {
          out.push_back(0xD2);
          PutWord(out, s.a);
        }
        break;
      case StatementKind::BiosMode:
        out.push_back(0xD4);
        out.push_back(static_cast<uint8_t>(s.a));
        out.push_back(static_cast<uint8_t>(s.b));
        break;
      case StatementKind::LargestFree:
        out.push_back(0xD8);
        PutWord(out, s.a);
        break;
      case StatementKind::DosRefuse:
      case StatementKind::DosGrant:
        // Requests further ahead than 256 no input reaches; those stay at 256.
        out.push_back(s.kind == StatementKind::DosRefuse ? 0xDC : 0xE4);
        out.push_back(static_cast<uint8_t>(std::min<int>(s.a, 256) - 1));
        break;
      case StatementKind::DosRefuseSize:
        out.push_back(0xE0);
        PutWord(out, s.a);
        break;
      case StatementKind::BiosReports:
        out.push_back(0xE8);
        out.push_back(static_cast<uint8_t>(s.a));
        out.push_back(static_cast<uint8_t>(s.b));
        break;
      case StatementKind::Png:
      case StatementKind::Pgm: break;
    }
  }
  return out;
}

}  // namespace gm720::fuzz
