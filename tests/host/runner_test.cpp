// Running scripts as a host would: loading, the handshake, placing data, directives, the
// report's fields, run-time errors and the findings of the simulated PC.
#include "host/runner.h"

#include <algorithm>

#include "frame/image_layout.h"
#include "host/harness_support.h"
#include "host/host_memory.h"

namespace gm720::host::testing {
namespace {

// Stands in for the whole driver: records each call's words and the first bytes at each
// far pointer it is given, and answers DX:AX = 5678:1234.
struct SeenCall {
  int slot;
  std::vector<uint16_t> words;
  std::vector<FarPtr> pointers;
  std::vector<std::vector<uint8_t>> pointed;
};
std::vector<SeenCall> seen;

DispatchResult Recorder(int slot, const uint16_t* pushed, int count) {
  SeenCall c{slot, std::vector<uint16_t>(pushed, pushed + count), {}, {}};
  const EntryDescription& e = EntryTable[slot];
  int w = 0;
  for (int i = 0; i < e.argCount; ++i) {
    if (!IsFarPointer(e.args[i].kind)) {
      ++w;
      continue;
    }
    const FarPtr p{pushed[w + 1], pushed[w]};  // the segment is pushed first
    std::vector<uint8_t> bytes;
    for (int k = 0; k < 24; ++k)
      bytes.push_back(sim::theMachine.Peek(sim::Machine::Linear(p.segment, p.offset) + k));
    c.pointers.push_back(p);
    c.pointed.push_back(bytes);
    w += 2;
  }
  seen.push_back(c);
  return DispatchResult{DispatchStatus::Ok, 0x1234, 0x5678};
}

std::vector<uint8_t> Prefix(const std::vector<uint8_t>& v, size_t n) { return {v.begin(), v.begin() + n}; }

// A segment as the report writes it, "SSSS:0000".
uint16_t Segment(const Json& far) {
  const std::string text = far.get<std::string>();
  EXPECT_EQ(text.substr(4), ":0000") << text;
  return static_cast<uint16_t>(std::stoul(text.substr(0, 4), nullptr, 16));
}

uint16_t BlockOf(const Json& report, const std::string& owner, int nth = 0) {
  for (const Json& b : report["dos"]["blocks"])
    if (b["owner"] == owner && nth-- == 0) return Segment(b["segment"]);
  return 0;
}

TEST(ScriptRun, ImplicitQuietInitComesFirstAsLineZero) {
  const Ran r = RunText("GetColor\n");
  const Json& init = r.report["calls"][0];
  EXPECT_EQ(init["line"], 0);
  EXPECT_EQ(init["entry"], "DriverInit");
  EXPECT_TRUE(init["slot"].is_null());
  EXPECT_EQ(init["ax"], 0x4D0);
  const uint16_t image = BlockOf(r.report, "image");
  char table[16];
  std::snprintf(table, sizeof table, "%04X:0073", image);
  EXPECT_EQ(init["loadRecord"],
            Json({{"interfaceCode", 13}, {"entryTable", table}, {"hostSignature", 0xA55A}, {"offset8", 4}}));
  EXPECT_EQ(r.report["calls"][1]["entry"], "GetColor");
  EXPECT_EQ(r.report["calls"][1]["slot"], 7);
  EXPECT_EQ(r.report["calls"][1]["ax"], 0x0F);
  EXPECT_EQ(r.report["dos"]["stdout"], "");

  // The host's block lies below the image's, and the image block keeps its 0x600 paragraphs.
  const Json& blocks = r.report["dos"]["blocks"];
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_EQ(blocks[1]["owner"], "host");
  EXPECT_EQ(blocks[2]["owner"], "image");
  EXPECT_EQ(blocks[2]["paragraphs"], 0x600);
  EXPECT_EQ(blocks[3]["owner"], "free");
  EXPECT_EQ(r.report["dos"]["largestFree"], blocks[3]["paragraphs"]);
}

TEST(ScriptRun, ExplicitInitTakesItsSignatureAndOffset8) {
  const Ran r = RunText("# loud host without colorCount\nDriverInit 0x1234 0x5555\nDriverInit 0xA55B\n");
  ASSERT_EQ(r.report["calls"].size(), 2u);  // no implicit call
  EXPECT_EQ(r.report["calls"][0]["line"], 2);
  EXPECT_EQ(r.report["calls"][0]["loadRecord"]["hostSignature"], 0x1234);
  EXPECT_EQ(r.report["calls"][0]["loadRecord"]["offset8"], 0x5555);  // not written
  EXPECT_EQ(r.report["calls"][1]["loadRecord"]["offset8"], 4);       // preset 0xCCCC, then written
  EXPECT_EQ(r.report["dos"]["stdout"], std::string(SignOnNotice, 79) + std::string(SignOnNotice, 79));
  EXPECT_EQ(r.report["dos"]["blocks"][2]["paragraphs"], 0x4D0);
  EXPECT_EQ(r.report["dos"]["blocks"].size(), 4u);  // what the shrink freed merged with the rest
}

TEST(ScriptRun, DataIsPlacedInTheHostBlockAlignedAndPushedAsAHostWould) {
  seen.clear();
  const Ran r = RunText(
      "DrawText \"ab\" 7 -8\n"
      "DrawZText 5 \"ab\" 3 4\n"
      "DrawBitmap words:1,-2 2 3 4 5 6 7 1\n"
      "GetScreenExtent out out\n"
      "ReadScreenRows 1 2 ptr:B800:0010\n",
      &Recorder);
  ASSERT_EQ(seen.size(), 5u);
  const uint16_t host = BlockOf(r.report, "host");

  EXPECT_EQ(seen[0].words, (std::vector<uint16_t>{host, kCallDataOffset, 7, 0xFFF8}));
  EXPECT_EQ(Prefix(seen[0].pointed[0], 4), (std::vector<uint8_t>{2, 'a', 'b', 0}));
  EXPECT_EQ(Prefix(seen[1].pointed[0], 3), (std::vector<uint8_t>{'a', 'b', 0}));
  EXPECT_EQ(seen[1].words[0], 5);
  EXPECT_EQ(Prefix(seen[2].pointed[0], 4), (std::vector<uint8_t>{1, 0, 0xFE, 0xFF}));
  EXPECT_EQ(seen[2].words.back(), 1);

  // Out cells: their own 16-byte slots, 0xCC before the call; nothing else is touched.
  ASSERT_EQ(seen[3].pointers.size(), 2u);
  EXPECT_EQ(seen[3].pointers[0], (FarPtr{kCallDataOffset, host}));
  EXPECT_EQ(seen[3].pointers[1], (FarPtr{kCallDataOffset + 16, host}));
  EXPECT_EQ(Prefix(seen[3].pointed[0], 3), (std::vector<uint8_t>{0xCC, 0xCC, 0}));
  EXPECT_EQ(seen[4].pointers[0], (FarPtr{0x0010, 0xB800}));

  const Json& call = r.report["calls"][4];
  EXPECT_EQ(call["ax"], 0x1234);
  EXPECT_EQ(call["dx"], 0x5678);
  EXPECT_EQ(call["out"], Json({{"maxXOut", "unwritten"}, {"maxYOut", "unwritten"}}));  // still all 0xCC
  EXPECT_EQ(r.report["calls"][5]["out"], Json::object());  // a raw pointer is no out cell
}

// Writes a descriptor the way the row capture does, for the report to read back.
DispatchResult DescriptorWriter(int slot, const uint16_t* pushed, int count) {
  if (slot != FindEntry("ReadScreenRows")) return Dispatch(slot, pushed, count);
  const FarPtr desc{pushed[3], pushed[2]};
  platform::FarWrite16(desc, 0x0000);
  platform::FarWrite16(FarAdd(desc, 2), 0x9A94);
  platform::FarWrite16(FarAdd(desc, 4), 90);
  return DispatchResult{DispatchStatus::Ok, 0, 0};
}

TEST(ScriptRun, OutCellsAreReportedByParameterName) {
  const Ran r =
      RunText("OpenGraphics out 4 out\nGetScreenExtent out out\nReadScreenRows 0 1 out\n", &DescriptorWriter);
  const Json& calls = r.report["calls"];
  EXPECT_EQ(calls[1]["out"]["status"], 0);
  EXPECT_EQ(r.report["info"]["scratchBuffer"], calls[1]["out"]["scratchSegOut"]);  // one form for both
  EXPECT_EQ(calls[2]["out"], Json({{"maxXOut", 719}, {"maxYOut", 399}}));
  EXPECT_EQ(calls[3]["out"]["desc"], Json({{"data", "9A94:0000"}, {"rowLength", 90}}));
  EXPECT_TRUE(r.report["violations"].empty());
}

TEST(ScriptRun, ReportCarriesStateInfoAdapterAndBios) {
  const Ran r = RunText(
      "@bios-mode 7 2\n"
      "OpenGraphics out 4 out\n"
      "SetColor 1\nMoveTo -5 300\nSaveState\nMoveRel 10 -400\nSetXorMode\n");
  const Json& s = r.report["state"];
  EXPECT_EQ(s["posX"], 5);
  EXPECT_EQ(s["posY"], -100);  // int16 fields are signed
  EXPECT_EQ(s["savedState"]["posX"], -5);
  EXPECT_EQ(s["savedState"]["color"], 2);
  EXPECT_EQ(s["graphicsOn"], 255);
  EXPECT_EQ(s["savedBiosMode"], 7);
  EXPECT_EQ(s["savedBiosPage"], 2);
  EXPECT_EQ(s["rasterOp"], "xor");
  ASSERT_EQ(s["colorMap"].size(), 16u);
  EXPECT_EQ(s["textBuffer"]["chars"].get<std::string>().size(), 510u);
  for (const char* field :
       {"cursorX", "cursorY", "cursorShown", "cursorStyle", "cursorSize", "currentColor", "zoom", "builtZoom",
        "clipXMin", "clipYMin", "clipXMax", "clipYMax", "originX", "originY", "zoomTableSegment",
        "alternateGlyphPending", "screenRectSaved", "drawPattern", "currentBank"})
    EXPECT_TRUE(s.contains(field)) << field;
  std::vector<uint16_t> driverBlocks{BlockOf(r.report, "driver", 0), BlockOf(r.report, "driver", 1)};
  std::vector<uint16_t> buffers{Segment(s["zoomTableSegment"]),
                                Segment(r.report["calls"][1]["out"]["scratchSegOut"])};
  std::sort(driverBlocks.begin(), driverBlocks.end());
  std::sort(buffers.begin(), buffers.end());
  EXPECT_EQ(driverBlocks, buffers);

  EXPECT_EQ(r.report["info"]["maxX"], 719);
  EXPECT_EQ(r.report["info"]["colorCount"], 4);
  const Json& a = r.report["adapter"];
  EXPECT_EQ(a["crtc"].size(), 13u);
  EXPECT_EQ(a["portWrites"], sim::theMachine.adapter.portLog.size());
  EXPECT_EQ(a["bankRegister"], sim::theMachine.adapter.bankRegister);
  EXPECT_EQ(a["videoWrites"], sim::theMachine.videoWrites);
  EXPECT_EQ(a["videoReads"], sim::theMachine.videoReads);
  EXPECT_EQ(r.report["bios"], Json({{"mode", 7}, {"page", 2}, {"cursorRow", 0}, {"cursorCol", 0}}));
}

// The driver's records as a backend reads them, every field with its own value: int16 fields
// negative, the others with their top bit set, so that a field read from its neighbour or
// with the wrong signedness shows.
class DistinctRecords : public HostedBackend {
 public:
  using HostedBackend::HostedBackend;
  DriverState ReadState() const override {
    DriverState s;
    s.cursorX = -101, s.cursorY = -102, s.cursorShown = 0xF1, s.cursorStyle = 0xF2, s.cursorSize = -103;
    s.currentColor = 0xF3, s.zoom = 0xFF01, s.builtZoom = 0xFF02, s.posX = -104, s.posY = -105;
    s.clipXMin = -106, s.clipYMin = -107, s.clipXMax = -108, s.clipYMax = -109, s.originX = -110,
    s.originY = -111;
    s.savedState = SavedState{0xF4, 0xFF03, -112, -113, -114, -115, -116, -117, -118, -119};
    s.zoomTableSegment = 0xFF04, s.graphicsOn = 0xF5, s.alternateGlyphPending = 0xF6;
    s.savedBiosMode = 0xF7, s.savedBiosPage = 0xF8, s.screenRectSaved = 0xF9, s.drawPattern = 0xFA;
    s.currentBank = 0xFB, s.textBuffer.count = 0xFC, s.textBuffer.chars[254] = 0xAB;
    return s;
  }
  DriverInfo ReadInfo() const override {
    return DriverInfo{-120, -121, 0xFF05, 0xFF06, FarPtr{0x0000, 0xABCD}, FarPtr{0x2000, 0xABCD}};
  }
};

DispatchResult HighRegisters(int, const uint16_t*, int) {
  return DispatchResult{DispatchStatus::Ok, 0x8000, 0xFFFF};
}

TEST(ScriptRun, ReportFieldsKeepTheirNamesAndSignedness) {
  DistinctRecords backend(&HighRegisters);
  const Json r = BuildReport(RunScript(ParseScript("GetScratchBuffer\n", "t.calls"), backend), backend);
  EXPECT_EQ(r["calls"][1]["ax"], 0x8000);  // registers are unsigned
  EXPECT_EQ(r["calls"][1]["dx"], 0xFFFF);
  EXPECT_EQ(r["calls"][1]["result"], "FFFF:8000");  // GetScratchBuffer's DX:AX as a far pointer
  // clang-format off
  const Json expected = {
      {"cursorX", -101}, {"cursorY", -102}, {"cursorShown", 0xF1}, {"cursorStyle", 0xF2}, {"cursorSize", -103},
      {"currentColor", 0xF3}, {"zoom", 0xFF01}, {"builtZoom", 0xFF02}, {"posX", -104}, {"posY", -105},
      {"clipXMin", -106}, {"clipYMin", -107}, {"clipXMax", -108}, {"clipYMax", -109}, {"originX", -110},
      {"originY", -111}, {"zoomTableSegment", "FF04:0000"}, {"graphicsOn", 0xF5}, {"alternateGlyphPending", 0xF6},
      {"savedBiosMode", 0xF7}, {"savedBiosPage", 0xF8}, {"screenRectSaved", 0xF9}, {"drawPattern", 0xFA},
      {"currentBank", 0xFB}};
  // clang-format on
  for (const auto& [name, value] : expected.items()) EXPECT_EQ(r["state"][name], value) << name;
  // clang-format off
  EXPECT_EQ(r["state"]["savedState"],
            Json({{"color", 0xF4}, {"zoom", 0xFF03}, {"posX", -112}, {"posY", -113}, {"clipXMin", -114},
                  {"clipYMin", -115}, {"clipXMax", -116}, {"clipYMax", -117}, {"originX", -118}, {"originY", -119}}));
  // clang-format on
  EXPECT_EQ(r["state"]["textBuffer"]["count"], 0xFC);
  EXPECT_EQ(r["state"]["textBuffer"]["chars"].get<std::string>(), std::string(508, '0') + "AB");
  // clang-format off
  EXPECT_EQ(r["info"], Json({{"maxX", -120}, {"maxY", -121}, {"screenWidth", 0xFF05}, {"colorCount", 0xFF06},
                             {"scratchBuffer", "ABCD:0000"}, {"scratchUpperHalf", "ABCD:2000"}}));
  // clang-format on
}

TEST(ScriptRun, BiosStartsInMode3AndTheDirectiveSetsItWithoutAPort) {
  EXPECT_EQ(RunText("GetColor\n").report["bios"],
            Json({{"mode", 3}, {"page", 0}, {"cursorRow", 0}, {"cursorCol", 0}}));
  const Ran r = RunText("@bios-mode 0x13 1\n@bios-mode 0x40\n@bios-mode 6 5\n");
  EXPECT_EQ(r.report["bios"]["mode"], 6);
  EXPECT_EQ(r.report["bios"]["page"], 5);
  EXPECT_EQ(sim::theMachine.biosModeCalls, (std::vector<uint8_t>{0x13, 0x40, 6}));
  EXPECT_EQ(r.report["adapter"]["portWrites"], 0);
}

TEST(ScriptRun, LargestFreeLeavesExactlyThatMuchAboveAHostFiller) {
  // The shrink frees a small block below the first filler; the second filler must still go
  // into the largest block although DOS places first fit.
  const Ran r = RunText("@largest-free 0x1000\nDriverInit 0xA55B\n@largest-free 0xF00\n");
  EXPECT_EQ(r.report["calls"].size(), 1u);  // a directive before it still leaves DriverInit the first call
  const Json& blocks = r.report["dos"]["blocks"];
  std::vector<std::string> owners;
  for (const Json& b : blocks) owners.push_back(b["owner"]);
  EXPECT_EQ(owners, (std::vector<std::string>{"dos", "host", "image", "free", "host", "host", "free"}));
  EXPECT_EQ(blocks.back()["paragraphs"], 0xF00);
  EXPECT_EQ(r.report["dos"]["largestFree"], 0xF00);
  EXPECT_EQ(blocks[3]["paragraphs"], 0x600 - 0x4D0 - 1);
}

// Planted faults count the driver's own DOS requests only, from their line on.
TEST(ScriptRun, PlantedFaultsReachTheDriversRequests) {
  const Ran r = RunText(
      "@bios-reports 0x13 2\n"
      "@dos-refuse 2\n"
      "@largest-free 0x3000\n"            // the host's own requests are not counted
      "@dos-refuse 5\n"
      "OpenGraphics out 1 out\n"          // the ScratchBuffer's filler refused twice: by the
                                          // allocation, then by the mode set (requests 4 to 6)
      "OpenGraphics out 1 out\n"          // granted now
      "CloseGraphics\n");                 // back to the mode the BIOS reported at the opening
  EXPECT_EQ(r.report["calls"][1]["out"]["status"], 8);
  EXPECT_EQ(r.report["calls"][2]["out"]["status"], 0);
  EXPECT_EQ(r.report["bios"]["mode"], 0x13);
  EXPECT_EQ(r.report["bios"]["page"], 2);
  EXPECT_EQ(r.report["dos"]["largestFree"], 0x3000);
}

TEST(ScriptRun, RunTimeErrorsNameTheLine) {
  struct Case {
    const char* text;
    const char* what;
  };
  for (const Case& c :
       {Case{"GetColor\n@largest-free 0xFFFF\n", "t.calls:2: @largest-free: 65535 is not smaller"},
        Case{"GetColor\nNullEntry 5 0 0\n", "t.calls:2: NullEntry: wrong number of argument words"},
        Case{"@png /nonexistent-dir/x.png\n", "t.calls:1: @png: cannot write /nonexistent-dir/x.png"}}) {
    try {
      RunText(c.text, &TestDriver);
      ADD_FAILURE() << "ran: " << c.text;
    } catch (const ScriptError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.what, 0), 0u) << e.what();
    }
  }
}

TEST(ScriptRun, FindingsOfAMisbehavingDriverAreAttributedToTheirCall) {
  const Ran r = RunText(
      "OpenGraphics out 4 out\n"
      "NullEntry 0 0 0xFF\n"             // inside the screen: fine
      "NullEntry 3 0x10 1\n"             // into the BIOS data area
      "NullEntry 4 0 1\n"                // below the displayed rows
      "GetScreenExtent ptr:40:0 out\n",  // an out pointer at memory the driver may not write
      &TestDriver);
  const Json& v = r.report["violations"];
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[0],
            Json({{"line", 3},
                  {"entry", "NullEntry"},
                  {"kind", "memory-write"},
                  {"address", "0040:0010"},
                  {"text",
                   "write to 0040:0010, outside the driver's DOS blocks and the host cells of this call"}}));
  EXPECT_EQ(v[1]["kind"], "video-write");
  EXPECT_EQ(v[1]["address"], "A000:4650");
  EXPECT_EQ(v[1]["text"].get<std::string>().rfind("video write at offset 4650 of bank 0x00", 0), 0u) << v[1];
  for (size_t i : {2, 3}) {
    EXPECT_EQ(v[i]["line"], 5);
    EXPECT_EQ(v[i]["entry"], "GetScreenExtent");
    EXPECT_EQ(v[i]["address"], i == 2 ? "0040:0000" : "0040:0001");
  }
  EXPECT_EQ(r.report["calls"][5]["out"]["maxYOut"], 399);  // the proper cell still got its word
}

// GetScreenExtent writes its first word one byte late; NullEntry writes into the cell the
// previous GetScreenExtent was given.
FarPtr lastExtentCell;

DispatchResult SloppyExtent(int slot, const uint16_t* pushed, int count) {
  if (slot == FindEntry("GetScreenExtent")) {
    lastExtentCell = FarPtr{pushed[1], pushed[0]};
    platform::FarWrite16(FarAdd(lastExtentCell, 1), 0x1111);
  } else if (slot == FindEntry("NullEntry")) {
    platform::FarWrite8(lastExtentCell, 0x22);
  } else {
    return Dispatch(slot, pushed, count);
  }
  return DispatchResult{DispatchStatus::Ok, 0, 0};
}

TEST(ScriptRun, AnOutCellIsWritableOnlyForItsSizeAndItsCall) {
  const Ran r = RunText("GetScreenExtent out out\nNullEntry 0 0 0\n", &SloppyExtent);
  const Json& v = r.report["violations"];
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0]["line"], 1);
  EXPECT_EQ(v[0]["address"], FarText(FarAdd(lastExtentCell, 2)));
  EXPECT_EQ(v[1]["line"], 2);
  EXPECT_EQ(v[1]["entry"], "NullEntry");
  EXPECT_EQ(v[1]["address"], FarText(lastExtentCell));
  EXPECT_EQ(r.report["calls"][1]["out"]["maxXOut"], 0x11CC);
}

}  // namespace
}  // namespace gm720::host::testing
