#include "host/report.h"

#include <cstdio>

namespace gm720::host {

namespace {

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

Json OutValue(const OutCell& cell) {
  auto word = [&](size_t at) { return static_cast<unsigned>(cell.bytes[at] | cell.bytes[at + 1] << 8); };
  switch (cell.kind) {
    case ArgKind::ByteOut: return cell.bytes[0];
    case ArgKind::WordOut: return word(0);
    case ArgKind::DescriptorOut: {
      Json d;
      d["data"] = FarText(FarPtr{static_cast<uint16_t>(word(0)), static_cast<uint16_t>(word(2))});
      d["rowLength"] = word(4);
      return d;
    }
    default: return nullptr;
  }
}

Json Calls(const RunResult& run) {
  Json calls = Json::array();
  for (const CallRecord& c : run.calls) {
    Json j;
    j["line"] = c.line;
    j["entry"] = c.entry;
    j["slot"] = c.slot < 0 ? Json(nullptr) : Json(c.slot);
    j["ax"] = c.ax;
    j["dx"] = c.dx;
    if (c.instructions) j["instructions"] = *c.instructions;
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
  j["zoomTableSegment"] = s.zoomTableSegment;
  j["graphicsOn"] = s.graphicsOn;
  j["alternateGlyphPending"] = s.alternateGlyphPending;
  j["savedBiosMode"] = s.savedBiosMode;
  j["savedBiosPage"] = s.savedBiosPage;
  j["screenRectSaved"] = s.screenRectSaved;
  j["drawPattern"] = s.drawPattern;
  j["currentBank"] = s.currentBank;
  j["rasterOp"] = s.rasterOp == RasterOp::Xor ? "xor" : "or";
  j["colorMap"] = Json(std::vector<unsigned>(std::begin(s.colorMap.index), std::end(s.colorMap.index)));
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

Json Adapter(const AdapterSnapshot& a) {
  return Json{
      {"modeControl", a.modeControl},   {"colorSelect", a.colorSelect},
      {"bankRegister", a.bankRegister}, {"crtc", std::vector<unsigned>(a.crtc.begin(), a.crtc.begin() + 13)},
      {"portWrites", a.portWrites},     {"bankRegisterWrites", a.bankRegisterWrites},
      {"videoReads", a.videoReads},     {"videoWrites", a.videoWrites}};
}

Json Dos(const Backend& be) {
  Json blocks = Json::array();
  unsigned largest = 0;
  for (const sim::BlockInfo& b : MergedBlocks(be.DosBlocks())) {
    blocks.push_back({{"segment", b.segment}, {"paragraphs", b.paragraphs}, {"owner", OwnerName(b.owner)}});
    if (b.owner == sim::kOwnerFree && b.paragraphs > largest) largest = b.paragraphs;
  }
  return Json{{"stdout", be.DosStdout()}, {"blocks", blocks}, {"largestFree", largest}};
}

}  // namespace

std::string ViolationText(const Violation& v) {
  return "line " + std::to_string(v.line) + ", " + v.entry + ": " + v.text;
}

Json BuildReport(const RunResult& run, const Backend& backend) {
  Json report;
  report["calls"] = Calls(run);
  report["state"] = StateJson(backend.ReadState());
  report["info"] = InfoJson(backend.ReadInfo());
  report["adapter"] = Adapter(backend.Adapter());
  const BiosSnapshot bios = backend.Bios();
  report["bios"] = {
      {"mode", bios.mode}, {"page", bios.page}, {"cursorRow", bios.cursorRow}, {"cursorCol", bios.cursorCol}};
  report["dos"] = Dos(backend);
  Json violations = Json::array();
  for (const Violation& v : run.violations) violations.push_back(ViolationText(v));
  report["violations"] = violations;
  return report;
}

}  // namespace gm720::host
