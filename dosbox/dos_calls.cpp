// gm720-dos-calls: call scripts for the DOS test host (GMHOST.COM), and the comparison of
// what it saw under DOSBox with what `gm720 run` reports for the same script.
//
//   gm720-dos-calls table SCRIPT -o CALLS.TBL     compile a script into the host's table
//   gm720-dos-calls sequence SEED -o FILE.calls   a seeded random sequence within the limits
//   gm720-dos-calls results REPORT.json RESULTS.TXT
//   gm720-dos-calls window WINDOW.BIN VRAM.BIN (--or | --bank N)
//   gm720-dos-calls pictures A.png B.png
//   gm720-dos-calls expected REPORT.json GM720.DRV STDOUT.expected
//   gm720-dos-calls scratch SCRIPT HOSTED.scratch DOS.scratch
//
// Host addresses differ between DOSBox's DOS and the simulated PC: DOSBox's own programs
// sit below the host, and its memory ends at 9FFF, not A000. Every segment that crosses
// the line between host and driver is therefore described by where it lies, not by its
// number: below the host's block as it is (the BIOS data area, the IVT, ROM); in the host's
// block or the image's as the paragraphs from that block's start; anywhere above the image
// (the driver's ZoomTable and ScratchBuffer, which it places at the top of the largest free
// block) as the paragraphs below the end of DOS memory. The table carries ptr:SSSS:OOOO
// arguments in that form, and `results` compares the segments the driver hands back
// (scratchSegOut, GetScratchBuffer's DX, a row-capture descriptor's data segment, the
// LoadRecord's entryTable) in it. The ScratchBuffer is compared byte for byte but for what
// DOS itself leaves in the memory it hands out: the driver does not clear its buffer, and a
// control block that DOS merged away stays behind as it was last written, which differs
// between DOSes (a real DOS writes the owner's name into it, and merges at other moments
// than the simulated PC's DOS). So the paragraphs that held a control block before or
// after any call of the run are left out. Every other byte is compared as it is.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "entries/entry_table.h"
#include "host/call_sequences.h"
#include "host/host_memory.h"
#include "host/hosted_backend.h"
#include "host/runner.h"
#include "host/script.h"

namespace gm720::host {

namespace {

using Json = nlohmann::json;

// Where a host and its driver keep their blocks on one PC.
struct Layout {
  uint16_t host = 0, image = 0, top = 0, resident = 0;
};

enum SegmentKind : uint8_t { kAsWritten = 0, kInHost = 1, kInImage = 2, kBelowTop = 3 };

struct PlacedSegment {
  SegmentKind kind;
  uint16_t value;
};

PlacedSegment Place(uint16_t segment, const Layout& l) {
  if (segment < l.host || segment >= l.top) return {kAsWritten, segment};
  if (segment < l.image) return {kInHost, static_cast<uint16_t>(segment - l.host)};
  if (segment < l.image + l.resident) return {kInImage, static_cast<uint16_t>(segment - l.image)};
  return {kBelowTop, static_cast<uint16_t>(l.top - segment)};
}

std::string PlacedText(uint16_t segment, const Layout& l) {
  if (segment == 0) return "0";
  const PlacedSegment p = Place(segment, l);
  static const char* const kNames[] = {"", "host+", "image+", "top-"};
  char text[24];
  std::snprintf(text, sizeof text, "%s%04X", kNames[p.kind], p.value);
  return text;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  const std::string s = ReadFile(path);
  return std::vector<uint8_t>(s.begin(), s.end());
}

// ---- the table -------------------------------------------------------------------------

class TableWriter {
 public:
  void Byte(uint8_t v) { bytes.push_back(v); }
  void Word(uint16_t v) {
    Byte(static_cast<uint8_t>(v));
    Byte(static_cast<uint8_t>(v >> 8));
  }
  std::vector<uint8_t> bytes;
};

// The entries after which the window of a PC without the adapter is no longer the OR of
// both banks: they clear bits, or switch to XOR.
bool ClearsBits(int slot) {
  static const std::set<std::string> kNames = {"UpdateCursor", "EraseRect", "InvertRect",
                                               "SetXorHighlightMode", "SetXorMode", "RestoreScreenRect"};
  return kNames.count(EntryTable[slot].name) != 0;
}

// The simulated PC's layout for this script, as the runner makes it.
Layout HostedLayout(uint16_t hostParagraphs) {
  HostedBackend pc;
  pc.PowerOn();
  Layout l;
  l.host = pc.DosAllocate(hostParagraphs, sim::kOwnerHost).ax;
  l.image = pc.DosAllocate(pc.ImageBlockParagraphs(), sim::kOwnerImage).ax;
  const std::vector<sim::BlockInfo> blocks = pc.DosBlocks();
  l.top = static_cast<uint16_t>(blocks.back().segment + blocks.back().paragraphs);
  l.resident = kStandardResidentParagraphs;
  return l;
}

int CompileTable(const std::string& scriptPath, const std::string& output) {
  const Script script = ParseScript(ReadFile(scriptPath), scriptPath);
  size_t data = 0;
  for (const Statement& s : script.statements) {
    size_t bytes = 0;
    for (const Argument& a : s.args) bytes += AlignedItemBytes(a.form == ArgForm::Out ? a.outBytes : a.data.size());
    data = std::max(data, bytes);
  }
  const uint16_t hostParagraphs =
      std::max<uint16_t>(kHostBlockParagraphs, static_cast<uint16_t>((kCallDataOffset + data + 15) / 16));
  const Layout hosted = HostedLayout(hostParagraphs);

  // The data of each call laid out as the harness lays it, on a scratch PC of its own.
  HostedBackend scratch;
  scratch.PowerOn();
  const uint16_t kScratchHost = hosted.host;

  TableWriter t;
  bool orOnly = true;
  uint16_t records = 0;
  uint32_t lastExtent = 0;
  for (const Statement& s : script.statements) {
    switch (s.kind) {
      case StatementKind::Png:
      case StatementKind::Pgm: continue;  // pictures are the runner's business under DOSBox
      case StatementKind::DosRefuse:
      case StatementKind::DosRefuseSize:
      case StatementKind::DosGrant:
      case StatementKind::BiosReports:
        throw ScriptError(scriptPath, s.line, "faults are planted in the simulated PC alone, not in DOSBox's DOS");
      case StatementKind::BiosMode:
        t.Byte(3);
        t.Word(static_cast<uint16_t>(s.line));
        t.Byte(static_cast<uint8_t>(s.a));
        t.Byte(static_cast<uint8_t>(s.b));
        break;
      case StatementKind::LargestFree:
        t.Byte(4);
        t.Word(static_cast<uint16_t>(s.line));
        t.Word(s.a);
        break;
      case StatementKind::DriverInit:
        t.Byte(2);
        t.Word(static_cast<uint16_t>(s.line));
        t.Word(s.a);
        t.Word(s.b);
        break;
      case StatementKind::Call: {
        if (ClearsBits(s.slot)) orOnly = false;
        const PlacedCall placed = PlaceCallData(scratch, kScratchHost, s, lastExtent);
        t.Byte(1);
        t.Word(static_cast<uint16_t>(s.line));
        t.Byte(static_cast<uint8_t>(s.slot));
        t.Word(static_cast<uint16_t>(lastExtent));
        lastExtent = placed.extent;
        uint8_t items = 0;
        for (const Argument& a : s.args) items += a.form == ArgForm::Data || a.form == ArgForm::Out;
        t.Byte(items);
        for (size_t i = 0; i < s.args.size(); ++i) {
          const Argument& a = s.args[i];
          if (a.form != ArgForm::Data && a.form != ArgForm::Out) continue;
          const bool out = a.form == ArgForm::Out;
          t.Word(placed.cells[i].offset);
          t.Word(static_cast<uint16_t>(out ? a.outBytes : a.data.size()));
          t.Byte(out ? 1 : 0);
          if (!out) t.bytes.insert(t.bytes.end(), a.data.begin(), a.data.end());
        }
        // The pushed words, with each segment as the table's word kinds describe it.
        std::vector<std::pair<uint8_t, uint16_t>> words;
        for (const Argument& a : s.args) {
          if (a.form == ArgForm::Number) {
            words.emplace_back(kAsWritten, a.number);
            continue;
          }
          if (a.form == ArgForm::RawPointer) {
            const PlacedSegment p = Place(a.pointer.segment, hosted);
            words.emplace_back(p.kind, p.value);
            words.emplace_back(kAsWritten, a.pointer.offset);
          } else {
            words.emplace_back(kInHost, 0);
            words.emplace_back(kAsWritten, placed.cells[&a - s.args.data()].offset);
          }
        }
        t.Byte(static_cast<uint8_t>(words.size()));
        for (const auto& [kind, value] : words) {
          t.Byte(kind);
          t.Word(value);
        }
        break;
      }
    }
    ++records;
  }
  TableWriter header;
  for (char c : std::string("GMTB")) header.Byte(static_cast<uint8_t>(c));
  header.Word(1);
  header.Word(hostParagraphs);
  header.Word(records);
  header.Word(0);
  header.bytes.insert(header.bytes.end(), t.bytes.begin(), t.bytes.end());
  if (header.bytes.size() > 0xFFF0) throw std::runtime_error(scriptPath + ": the table is larger than one segment");
  std::ofstream out(output, std::ios::binary);
  out.write(reinterpret_cast<const char*>(header.bytes.data()), static_cast<std::streamsize>(header.bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + output);
  std::cout << "or-only " << (orOnly ? "yes" : "no") << "\n";
  return 0;
}

// ---- a random sequence as a script -------------------------------------------------------

int WriteSequence(uint32_t seed, int calls, const std::string& output) {
  SequenceOptions options;
  options.calls = calls;
  const Script script = RandomSequence(seed, options);
  std::ofstream out(output);
  out << "# gm720-dos-calls sequence " << seed << " --calls " << calls << "\n";
  for (const Statement& s : script.statements) out << StatementText(s) << "\n";
  if (!out) throw std::runtime_error("cannot write " + output);
  return 0;
}

// ---- comparisons ---------------------------------------------------------------------------

std::string Hex(unsigned v, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, v);
  return text;
}

// The DOS host's results as lines of words; the layout line apart.
struct DosResults {
  Layout layout;
  std::vector<std::vector<std::string>> records;
};

DosResults ReadDosResults(const std::string& path) {
  DosResults r;
  std::istringstream in(ReadFile(path));
  std::string line;
  bool haveLayout = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (w.empty()) continue;
    if (w[0] == "layout" && w.size() == 5) {
      r.layout.host = static_cast<uint16_t>(std::stoul(w[1], nullptr, 16));
      r.layout.image = static_cast<uint16_t>(std::stoul(w[2], nullptr, 16));
      r.layout.top = static_cast<uint16_t>(std::stoul(w[3], nullptr, 16));
      r.layout.resident = static_cast<uint16_t>(std::stoul(w[4], nullptr, 16));
      haveLayout = true;
    } else {
      r.records.push_back(std::move(w));
    }
  }
  if (!haveLayout) throw std::runtime_error(path + ": no layout line");
  return r;
}

// The report writes a segment as the far pointer to its first byte, "SSSS:0000".
uint16_t SegmentOf(const Json& far) {
  return static_cast<uint16_t>(std::stoul(far.get<std::string>().substr(0, 4), nullptr, 16));
}

// An out cell's value as the number its bytes hold; a cell the driver never wrote still
// holds the 0xCC it was filled with, which the report calls "unwritten".
unsigned OutNumber(const Json& v) { return v.is_string() ? 0xCCCCu : v.get<unsigned>(); }

Layout ReportLayout(const Json& report) {
  Layout l;
  const Json& blocks = report["dos"]["blocks"];
  for (const Json& b : blocks) {
    if (b["owner"] == "host" && l.host == 0) l.host = SegmentOf(b["segment"]);
    if (b["owner"] == "image") l.image = SegmentOf(b["segment"]);
  }
  const Json& last = blocks.back();
  l.top = static_cast<uint16_t>(SegmentOf(last["segment"]) + last["paragraphs"].get<unsigned>());
  l.resident = kStandardResidentParagraphs;
  return l;
}

// A call record in the DOS host's words: "C INDEX SLOT AX DX OUT..." or "I INDEX AX RECORD",
// with segments in their placed form so that the two PCs' records read the same.
std::vector<std::string> HostedWords(const Json& call, const Layout& l) {
  std::vector<std::string> w;
  const auto bytesOf = [](unsigned v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += Hex((v >> (8 * i)) & 0xFF, 2);
    return s;
  };
  if (call["slot"].is_null()) {
    const Json& r = call["loadRecord"];
    const std::string table = r["entryTable"];
    const unsigned segment = std::stoul(table.substr(0, 4), nullptr, 16), offset = std::stoul(table.substr(5), nullptr, 16);
    w = {"I", bytesOf(r["interfaceCode"], 2), bytesOf(offset, 2), PlacedText(static_cast<uint16_t>(segment), l),
         bytesOf(r["hostSignature"], 2), bytesOf(r["offset8"], 2)};
    return w;
  }
  const int slot = call["slot"];
  const auto& spec = EntryTable[slot];
  w = {"C", Hex(static_cast<unsigned>(slot), 2), Hex(call["ax"], 4)};
  w.push_back(std::string(spec.name) == "GetScratchBuffer" ? PlacedText(call["dx"], l) : Hex(call["dx"], 4));
  for (int i = 0; i < spec.argCount; ++i) {
    const auto& a = spec.args[i];
    if (!call["out"].contains(a.name)) continue;
    const Json& v = call["out"][a.name];
    if (a.kind == ArgKind::ByteOut) {
      w.push_back(Hex(OutNumber(v) & 0xFF, 2));
    } else if (a.kind == ArgKind::WordOut) {
      const bool segment = std::string(a.name) == "scratchSegOut" && v != "unwritten";
      w.push_back(segment ? PlacedText(SegmentOf(v), l) : bytesOf(OutNumber(v), 2));
    } else if (v == "unwritten") {
      w.push_back(bytesOf(0xCCCC, 2) + ":" + PlacedText(0xCCCC, l) + ":" + bytesOf(0xCCCC, 2));
    } else {
      const std::string data = v["data"];
      const unsigned segment = std::stoul(data.substr(0, 4), nullptr, 16), offset = std::stoul(data.substr(5), nullptr, 16);
      w.push_back(bytesOf(offset, 2) + ":" + PlacedText(static_cast<uint16_t>(segment), l) + ":" +
                  bytesOf(v["rowLength"], 2));
    }
  }
  return w;
}

// The DOS host's record turned into the same words; `hosted` says which arguments were
// out cells (a ptr: argument has none).
std::vector<std::string> DosWords(const std::vector<std::string>& r, const Layout& l, const Json& hosted) {
  const auto word = [](const std::string& hexBytes, size_t at) {
    return static_cast<uint16_t>(std::stoul(hexBytes.substr(at + 2, 2) + hexBytes.substr(at, 2), nullptr, 16));
  };
  if (r[0] == "I" && r.size() == 4 && r[3].size() == 20) {
    const std::string& rec = r[3];
    return {"I", rec.substr(0, 4), rec.substr(4, 4), PlacedText(word(rec, 8), l), rec.substr(12, 4), rec.substr(16, 4)};
  }
  if (r[0] != "C" || r.size() < 5) throw std::runtime_error("a results line the DOS host does not write");
  const int slot = static_cast<int>(std::stoul(r[2], nullptr, 16));
  const auto& spec = EntryTable[slot];
  std::vector<std::string> w = {"C", r[2], r[3]};
  w.push_back(std::string(spec.name) == "GetScratchBuffer" ? PlacedText(static_cast<uint16_t>(std::stoul(r[4], nullptr, 16)), l)
                                                           : r[4]);
  size_t next = 5;
  for (int i = 0; i < spec.argCount && next < r.size(); ++i) {
    const auto& a = spec.args[i];
    if (OutCellBytes(a.kind) == 0 || !hosted["out"].contains(a.name)) continue;
    const std::string& cell = r[next++];
    if (a.kind == ArgKind::WordOut && std::string(a.name) == "scratchSegOut" && cell.size() == 4)
      w.push_back(PlacedText(word(cell, 0), l));
    else if (a.kind == ArgKind::DescriptorOut && cell.size() == 12)
      w.push_back(cell.substr(0, 4) + ":" + PlacedText(word(cell, 4), l) + ":" + cell.substr(8, 4));
    else
      w.push_back(cell);
  }
  return w;
}

std::string Joined(const std::vector<std::string>& w) {
  std::string s;
  for (const std::string& x : w) s += (s.empty() ? "" : " ") + x;
  return s;
}

int CompareResults(const std::string& reportPath, const std::string& resultsPath) {
  const Json report = Json::parse(ReadFile(reportPath));
  const DosResults dos = ReadDosResults(resultsPath);
  const Layout hosted = ReportLayout(report);
  // The hosted run's first call is its own DriverInit 0xA55A unless the script has one; the
  // DOS host's handshake stands for it and is checked by the host itself.
  std::vector<Json> calls(report["calls"].begin(), report["calls"].end());
  if (!calls.empty() && calls.front()["line"] == 0) calls.erase(calls.begin());
  if (calls.size() != dos.records.size()) {
    std::cerr << "results: gm720 run made " << calls.size() << " calls, the DOS host recorded " << dos.records.size()
              << "\n";
    return 1;
  }
  for (size_t i = 0; i < calls.size(); ++i) {
    const std::vector<std::string> a = HostedWords(calls[i], hosted), b = DosWords(dos.records[i], dos.layout, calls[i]);
    if (a != b) {
      std::cerr << "results: call " << i << " (line " << calls[i]["line"] << ", " << calls[i]["entry"].get<std::string>()
                << ") differs\n  gm720 run: " << Joined(a) << "\n  DOS host:  " << Joined(b) << "\n";
      return 1;
    }
  }
  return 0;
}

int CompareWindow(const std::string& windowPath, const std::string& vramPath, bool orBanks, int bank) {
  const std::vector<uint8_t> window = ReadBytes(windowPath), vram = ReadBytes(vramPath);
  if (window.size() != 0x10000 || vram.size() != 0x20000) {
    std::cerr << "window: expected 64 KB and 128 KB\n";
    return 1;
  }
  for (size_t k = 0; k < 0x10000; ++k) {
    const uint8_t want = orBanks ? static_cast<uint8_t>(vram[k] | vram[0x10000 + k]) : vram[bank * 0x10000 + k];
    if (window[k] != want) {
      std::cerr << "window: offset " << Hex(static_cast<unsigned>(k), 4) << " holds " << Hex(window[k], 2) << ", "
                << (orBanks ? "bank 0x00 OR bank 0x40" : "the bank") << " holds " << Hex(want, 2) << "\n";
      return 1;
    }
  }
  return 0;
}

std::vector<uint8_t> ReadPng(const std::string& path, unsigned& width, unsigned& height) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) throw std::runtime_error("cannot read " + path);
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) throw std::runtime_error("cannot decode " + path);
  width = image.width;
  height = image.height;
  return pixels;
}

int ComparePictures(const std::string& a, const std::string& b) {
  unsigned wa = 0, ha = 0, wb = 0, hb = 0;
  const std::vector<uint8_t> pa = ReadPng(a, wa, ha), pb = ReadPng(b, wb, hb);
  if (wa != wb || ha != hb) {
    std::cerr << "pictures: " << wa << " x " << ha << " against " << wb << " x " << hb << "\n";
    return 1;
  }
  for (size_t k = 0; k < pa.size(); ++k)
    if (pa[k] != pb[k]) {
      std::cerr << "pictures: pixel (" << (k / 3) % wa << ", " << (k / 3) / wa << ") differs\n";
      return 1;
    }
  return 0;
}

// What GMHOST prints (the image's notice for DriverInit 0xA55B and 0x0000, then what the
// script's calls print) into `stdoutPath`, and on standard output the bank the window shows
// at the end (0 or 1), or "none" once the adapter has given the window back.
int WriteExpected(const std::string& reportPath, const std::string& imagePath, const std::string& stdoutPath) {
  const Json report = Json::parse(ReadFile(reportPath));
  const std::vector<uint8_t> file = ReadBytes(imagePath);
  const size_t header = size_t(file.at(8) | file.at(9) << 8) * 16;
  const std::string notice(file.begin() + header + kNoticeOffset, file.begin() + header + kNoticeOffset + 79);
  std::ofstream out(stdoutPath, std::ios::binary);
  out << notice << notice << report["dos"]["stdout"].get<std::string>();
  if (!out) throw std::runtime_error("cannot write " + stdoutPath);
  const unsigned bank = report["adapter"]["bankRegister"];
  std::cout << ((bank & 0x3F) ? std::to_string((bank >> 6) & 1) : std::string("none")) << "\n";
  return 0;
}

// Every paragraph that held a DOS memory control block before or after a call of the
// hosted run, as linear addresses.
std::set<uint32_t> controlBlocks;

void NoteControlBlocks() {
  std::vector<sim::BlockInfo> blocks;
  sim::theMachine.dos.Walk(blocks);
  for (const sim::BlockInfo& b : blocks) controlBlocks.insert((uint32_t{b.segment} - 1) << 4);
}

DispatchResult NotingDispatch(int slot, const uint16_t* pushed, int count) {
  NoteControlBlocks();  // a block the call allocates is carved from a free block seen here
  const DispatchResult r = Dispatch(slot, pushed, count);
  NoteControlBlocks();
  return r;
}

int CompareScratch(const std::string& scriptPath, const std::string& hostedPath, const std::string& dosPath) {
  Script script = ParseScript(ReadFile(scriptPath), scriptPath);
  std::erase_if(script.statements, [](const Statement& s) {
    return s.kind == StatementKind::Png || s.kind == StatementKind::Pgm;
  });
  HostedBackend pc(&NotingDispatch);
  RunScript(script, pc);
  const uint32_t base = uint32_t{pc.ReadInfo().scratchBuffer.segment} << 4;
  const std::vector<uint8_t> a = ReadBytes(hostedPath), b = ReadBytes(dosPath);
  if (a.size() != 0x4000 || b.size() != 0x4000) {
    std::cerr << "scratch: expected 16384 bytes in each file\n";
    return 1;
  }
  size_t leftOut = 0;
  for (uint32_t k = 0; k < 0x4000; ++k) {
    if (controlBlocks.count(base + (k & ~uint32_t{15}))) {  // the buffer starts a paragraph
      ++leftOut;
      continue;
    }
    if (a[k] != b[k]) {
      std::cerr << "scratch: offset " << Hex(k, 4) << ": gm720 run " << Hex(a[k], 2) << ", DOS host " << Hex(b[k], 2)
                << "\n";
      return 1;
    }
  }
  std::cout << "scratch: equal; " << leftOut << " bytes of DOS's control blocks left out\n";
  return 0;
}

}  // namespace

}  // namespace gm720::host

int main(int argc, char** argv) {
  using namespace gm720::host;
  CLI::App app{"Call tables for the DOS test host, and comparisons of its results with gm720 run's."};
  app.require_subcommand(1);
  std::string script, output, report, results, window, vram, pictureA, pictureB;
  uint32_t seed = 1;
  int calls = 24, bank = 0;
  bool orBanks = false;
  CLI::App* table = app.add_subcommand("table", "Compile a call script into the host's table; prints or-only yes|no");
  table->add_option("SCRIPT", script)->required();
  table->add_option("-o", output)->required();
  CLI::App* sequence = app.add_subcommand("sequence", "Write a seeded random sequence within the limits as a script");
  sequence->add_option("SEED", seed)->required();
  sequence->add_option("--calls", calls);
  sequence->add_option("-o", output)->required();
  CLI::App* compare = app.add_subcommand("results", "Compare the host's RESULTS.TXT with gm720 run's report");
  compare->add_option("REPORT", report)->required();
  compare->add_option("RESULTS", results)->required();
  CLI::App* win = app.add_subcommand("window", "Compare the host's WINDOW.BIN with banks of gm720 run's --vram");
  win->add_option("WINDOW", window)->required();
  win->add_option("VRAM", vram)->required();
  win->add_flag("--or", orBanks, "the window is bank 0x00 OR bank 0x40 (a PC without the adapter)");
  win->add_option("--bank", bank, "the window is this bank (0 or 1)")->check(CLI::Range(0, 1));
  CLI::App* pics = app.add_subcommand("pictures", "Compare two PNGs pixel for pixel");
  pics->add_option("A", pictureA)->required();
  pics->add_option("B", pictureB)->required();
  CLI::App* expected = app.add_subcommand("expected", "Write GMHOST's expected standard output; print the window's bank");
  std::string image, stdoutPath;
  expected->add_option("REPORT", report)->required();
  expected->add_option("IMAGE", image)->required();
  expected->add_option("STDOUT", stdoutPath)->required();
  CLI::App* scratchCompare = app.add_subcommand("scratch", "Compare two ScratchBuffers but for DOS's control blocks");
  std::string hostedScratch, dosScratch;
  scratchCompare->add_option("SCRIPT", script)->required();
  scratchCompare->add_option("HOSTED", hostedScratch)->required();
  scratchCompare->add_option("DOS", dosScratch)->required();
  CLI11_PARSE(app, argc, argv);
  try {
    if (app.got_subcommand(table)) return CompileTable(script, output);
    if (app.got_subcommand(sequence)) return WriteSequence(seed, calls, output);
    if (app.got_subcommand(compare)) return CompareResults(report, results);
    if (app.got_subcommand(win)) return CompareWindow(window, vram, orBanks, bank);
    if (app.got_subcommand(expected)) return WriteExpected(report, image, stdoutPath);
    if (app.got_subcommand(scratchCompare)) return CompareScratch(script, hostedScratch, dosScratch);
    return ComparePictures(pictureA, pictureB);
  } catch (const ScriptError& e) {
    std::cerr << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "gm720-dos-calls: " << e.what() << "\n";
    return 1;
  }
}
