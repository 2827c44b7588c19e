/*
 * Turns a finished run into one JSON document, with keys in the order they are assigned because
 * Json is nlohmann's ordered_json. BuildReport takes the calls, findings and any error from the
 * RunResult and asks the backend for everything else, so the backend has to stand as the run left
 * it. The helpers each build one section and hand it back by value, sharing no state. Segments and
 * far pointers go through FarText, with the offset as the first member of FarPtr and the segment
 * as the second. Findings arrive as plain text, and ViolationJson works out their kind and address
 * from the wording.
 */
#include "host/report.h"

#include <algorithm>
#include <cstdio>

#include "host/version.h"

namespace gm720::host {

namespace {

// Owner values outside the five named ones come out as "other", so a block always has a usable
// string. The results are literals, which nobody has to free.
const char* OwnerName(uint16_t owner) {
  switch (owner) {
    case sim::kOwnerDos: return "dos";
    case sim::kOwnerHost: return "host";
    case sim::kOwnerImage: return "image";
    case sim::kOwnerDriver: return "driver";
    case sim::kOwnerFree: return "free";
    default: return "other";
  }
}

// Out cells that hold a segment, written as the far pointer to its first byte.
bool HoldsSegment(const OutCell& cell) { return cell.name == "scratchSegOut"; }

// The form depends on the cell's kind: a number, a far pointer text, an object for a descriptor,
// or null for other kinds. The unwritten test comes first and applies to every kind. It is also
// true of a cell with no bytes, so the indexing below never sees an empty one.
Json OutValue(const OutCell& cell) {
  // The runner fills every out cell with 0xCC before the call; a cell still all 0xCC was
  // never written (no value the driver writes there is 0xCC in every byte).
  if (std::all_of(cell.bytes.begin(), cell.bytes.end(), [](uint8_t b) { return b == 0xCC; }))
    return "unwritten";
  // Words lie low byte first: bytes 34 12 at `at` give 0x1234.
  auto word = [&](size_t at) { return static_cast<uint16_t>(cell.bytes[at] | cell.bytes[at + 1] << 8); };
  switch (cell.kind) {
    case ArgKind::ByteOut: return cell.bytes[0];
    case ArgKind::WordOut:
      if (HoldsSegment(cell)) return FarText(FarPtr{0, word(0)});
      return word(0);
    // A descriptor is three words: the data's offset at byte 0, its segment at byte 2 and the row
    // length at byte 4. The cell must therefore hold at least six bytes.
    case ArgKind::DescriptorOut: {
      Json d;
      d["data"] = FarText(FarPtr{word(0), word(2)});
      d["rowLength"] = word(4);
      return d;
    }
    default: return nullptr;
  }
}

// The entry's result in its own form: AL, AX, or DX:AX as a far pointer.
Json Result(const CallRecord& c) {
  // A negative slot has no row in EntryTable, so it must be caught before the lookup; such a call
  // reports AX as a plain word.
  const ResultKind kind = c.slot < 0 ? ResultKind::Word : EntryTable[c.slot].result;
  switch (kind) {
    case ResultKind::None: return nullptr;
    case ResultKind::Byte: return c.ax & 0xFF;
    case ResultKind::Word: return c.ax;
    case ResultKind::FarPointer: return FarText(FarPtr{c.ax, c.dx});
  }
  return nullptr;
}

// Activity is paired with calls by position. A list shorter than the calls is allowed: the calls
// past its end simply lack the two activity keys.
Json Calls(const RunResult& run, const std::vector<CallActivity>& activity) {
  Json calls = Json::array();
  for (size_t i = 0; i < run.calls.size(); ++i) {
    const CallRecord& c = run.calls[i];
    Json j;
    j["line"] = c.line;
    j["entry"] = c.entry;
    j["slot"] = c.slot < 0 ? Json(nullptr) : Json(c.slot);
    j["ax"] = c.ax;
    j["dx"] = c.dx;
    j["result"] = Result(c);
    // Measurements that were not taken leave their key out altogether, unlike `slot`, which is
    // present as null.
    if (c.instructions) j["instructions"] = *c.instructions;
    if (c.stackUse) j["stackUse"] = *c.stackUse;
    if (i < activity.size()) {
      j["pixelsChanged"] = activity[i].pixelsChanged;
      j["bankWrites"] = activity[i].bankWrites;
    }
    // Starting from an object makes a call without out cells report {} and not null. Cells are
    // keyed by name, so a repeated name would keep only the last value.
    Json out = Json::object();
    for (const OutCell& cell : c.outs) out[cell.name] = OutValue(cell);
    j["out"] = out;
    if (c.loadRecord) {
      const LoadRecordView& r = *c.loadRecord;
      j["loadRecord"] = {{"interfaceCode", r.interfaceCode},
                         {"entryTable", FarText(r.entryTable)},
                         {"hostSignature", r.hostSignature},
                         {"offset8", r.offset8}};
    }
    calls.push_back(std::move(j));
  }
  return calls;
}

// Two upper-case digits a byte with nothing between them: 0x0A, 0xFF gives "0AFF". The buffer of
// three holds the two digits and snprintf's terminator.
std::string HexBytes(const uint8_t* bytes, size_t count) {
  std::string text;
  char two[3];
  for (size_t i = 0; i < count; ++i) {
    std::snprintf(two, sizeof two, "%02X", bytes[i]);
    text += two;
  }
  return text;
}

}  // namespace

Json StateJson(const DriverState& s) {
  Json j;
  j["cursorX"] = s.cursorX;
  j["cursorY"] = s.cursorY;
  j["cursorShown"] = s.cursorShown;
  j["cursorStyle"] = s.cursorStyle;
  j["cursorSize"] = s.cursorSize;
  j["currentColor"] = s.currentColor;
  j["zoom"] = s.zoom;
  j["builtZoom"] = s.builtZoom;
  j["posX"] = s.posX;
  j["posY"] = s.posY;
  j["clipXMin"] = s.clipXMin;
  j["clipYMin"] = s.clipYMin;
  j["clipXMax"] = s.clipXMax;
  j["clipYMax"] = s.clipYMax;
  j["originX"] = s.originX;
  j["originY"] = s.originY;
  const SavedState& v = s.savedState;
  j["savedState"] = {{"color", v.color},       {"zoom", v.zoom},         {"posX", v.posX},
                     {"posY", v.posY},         {"clipXMin", v.clipXMin}, {"clipYMin", v.clipYMin},
                     {"clipXMax", v.clipXMax}, {"clipYMax", v.clipYMax}, {"originX", v.originX},
                     {"originY", v.originY}};
  j["zoomTableSegment"] = FarText(FarPtr{0, s.zoomTableSegment});
  j["graphicsOn"] = s.graphicsOn;
  j["alternateGlyphPending"] = s.alternateGlyphPending;
  j["savedBiosMode"] = s.savedBiosMode;
  j["savedBiosPage"] = s.savedBiosPage;
  j["screenRectSaved"] = s.screenRectSaved;
  j["drawPattern"] = s.drawPattern;
  j["currentBank"] = s.currentBank;
  // Any operation other than Xor is reported as "or".
  j["rasterOp"] = s.rasterOp == RasterOp::Xor ? "xor" : "or";
  j["colorMap"] = Json(std::vector<unsigned>(std::begin(s.colorMap.index), std::end(s.colorMap.index)));
  // All of `chars` is written, whatever `count` says. The sizeof here and for `saved` below gives
  // the full length only while those members are arrays, not pointers.
  j["textBuffer"] = {{"count", s.textBuffer.count},
                     {"chars", HexBytes(s.textBuffer.chars, sizeof s.textBuffer.chars)}};
  j["savedRect"] = {{"position", FarText(s.savedRect.position)},
                    {"bank", s.savedRect.bank},
                    {"bytesPerRow", s.savedRect.bytesPerRow},
                    {"rows", s.savedRect.rows}};
  const SpriteBackground& b = s.spriteBackground;
  j["spriteBackground"] = {{"position", FarText(b.position)},
                           {"bank", b.bank},
                           {"bytesPerRow", b.bytesPerRow},
                           {"rows", b.rows},
                           {"saved", HexBytes(b.saved, sizeof b.saved)}};
  return j;
}

Json InfoJson(const DriverInfo& i) {
  return Json{{"maxX", i.maxX},
              {"maxY", i.maxY},
              {"screenWidth", i.screenWidth},
              {"colorCount", i.colorCount},
              {"scratchBuffer", FarText(i.scratchBuffer)},
              {"scratchUpperHalf", FarText(i.scratchUpperHalf)}};
}

namespace {

// Only the first 13 CRTC values are listed, so `crtc` must hold at least that many.
Json Adapter(const AdapterSnapshot& a) {
  return Json{
      {"modeControl", a.modeControl},   {"colorSelect", a.colorSelect},
      {"bankRegister", a.bankRegister}, {"crtc", std::vector<unsigned>(a.crtc.begin(), a.crtc.begin() + 13)},
      {"portWrites", a.portWrites},     {"bankRegisterWrites", a.bankRegisterWrites},
      {"videoReads", a.videoReads},     {"videoWrites", a.videoWrites}};
}

// `largestFree` is in paragraphs and counts free blocks only: free blocks of 100 and 300 beside an
// owned one of 500 give 300, and no free block gives 0. The driver's output goes in as raw bytes,
// and nlohmann's default dump throws on invalid UTF-8, which is why RunScriptCommand dumps with
// the replace handler.
Json Dos(const Backend& be) {
  Json blocks = Json::array();
  unsigned largest = 0;
  for (const sim::BlockInfo& b : MergedBlocks(be.DosBlocks())) {
    blocks.push_back({{"segment", FarText(FarPtr{0, b.segment})},
                      {"paragraphs", b.paragraphs},
                      {"owner", OwnerName(b.owner)}});
    if (b.owner == sim::kOwnerFree && b.paragraphs > largest) largest = b.paragraphs;
  }
  return Json{{"stdout", be.DosStdout()}, {"blocks", blocks}, {"largestFree", largest}};
}

}  // namespace

std::string ViolationText(const Violation& v) {
  return "line " + std::to_string(v.line) + ", " + v.entry + ": " + v.text;
}

// The kind is found by matching the start of the text against kForms, so rewording a finding where
// it is made means changing the table too.
Json ViolationJson(const Violation& v) {
  // The simulated and the emulated PC word each kind of finding in one way.
  struct Form {
    const char* start;
    const char* kind;
    // Where not 0, this equals the length of `start`, so a text that matched is long enough for
    // the substr calls below not to throw.
    size_t addressAt;  // where "SSSS:OOOO" or the video offset begins, or 0
  };
  // The first match wins, so "write to linear " has to stand before "write to ", which is a prefix
  // of it.
  static constexpr Form kForms[] = {
      {"write to linear ", "high-write", 0},
      {"write to ", "memory-write", 9},
      {"read of ", "freed-read", 8},
      {"video write at offset ", "video-write", 22},
      {"unexpected software interrupt ", "interrupt", 0},
      {"unexpected DOS function ", "dos-function", 0},
      {"unexpected video BIOS function ", "bios-function", 0},
      // The emulated PC's, where a 386 would refuse an instruction (at CS:IP) or an
      // interrupt's frame would pass the private stack (at SS:SP).
      {"segment end passed at ", "segment-end", 22},
      {"address above FFFF at ", "high-address", 22},
      {"not a 386 instruction at ", "not-386", 25},
      {"access below SP at ", "below-sp", 19},
      {"interrupt frame below the private stack at ", "stack-reserve", 43},
  };
  // These values remain when no form matches, together with a null address.
  std::string kind = v.text.ends_with(" more findings, not kept") ? "not-kept" : "other";
  Json address = nullptr;
  for (const Form& f : kForms) {
    if (!v.text.starts_with(f.start)) continue;
    kind = f.kind;
    // A video write names only a four-digit offset, so the segment is added: "video write at
    // offset 1F40" gives "A000:1F40". The other forms with an address already carry all nine
    // characters of "SSSS:OOOO".
    if (kind == "video-write") {
      address = "A000:" + v.text.substr(f.addressAt, 4);
    } else if (f.addressAt != 0) {
      address = v.text.substr(f.addressAt, 9);
    }
    break;
  }
  return Json{{"line", v.line}, {"entry", v.entry}, {"kind", kind}, {"address", address}, {"text", v.text}};
}

Json BuildReport(const RunResult& run, const Backend& backend, const std::vector<CallActivity>& activity) {
  Json report;
  report["schemaVersion"] = kReportSchemaVersion;
  report["tool"] = {{"name", "gm720"}, {"version", Version()}};
  report["script"] = run.script;
  report["calls"] = Calls(run, activity);
  report["state"] = StateJson(backend.ReadState());
  report["info"] = InfoJson(backend.ReadInfo());
  report["adapter"] = Adapter(backend.Adapter());
  const BiosSnapshot bios = backend.Bios();
  report["bios"] = {
      {"mode", bios.mode}, {"page", bios.page}, {"cursorRow", bios.cursorRow}, {"cursorCol", bios.cursorCol}};
  report["dos"] = Dos(backend);
  // Created as an array so that a run without findings reports [] and not null.
  Json violations = Json::array();
  for (const Violation& v : run.violations) violations.push_back(ViolationJson(v));
  report["violations"] = violations;
  // What stopped the run before its end; everything above is as the run left it there.
  report["error"] =
      run.error ? Json{{"line", run.error->line()}, {"message", run.error->message()}} : Json(nullptr);
  return report;
}

}  // namespace gm720::host
