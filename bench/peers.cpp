// gm720 side by side with what a user would otherwise draw with: Cairo on an A8 surface of
// the same 720 x 400 without antialiasing, and memset (pixman_fill for the small fill) as the
// floor, in one process. Each workload runs as a Google Benchmark and the ratios are printed
// at the end. Wall time is for a quick look; the figures to quote are instructions:
//
//   valgrind --tool=callgrind gm720_peers --instructions
//
// runs every workload once to warm up and then kRepeats times inside Measured<N>, whose
// inclusive Ir (callgrind_annotate --inclusive=yes) divided by kRepeats is the cost of a call;
// bench/peer_ratios turns that into the table of ratios.
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "entries/dispatch.h"
#include "entries/entry_table.h"
#include "frame/driver_init.h"
#include "platform/hosted/image_loader.h"
#include "platform/hosted/machine.h"
#include "state/driver_state.h"

namespace {

using gm720::sim::theMachine;

constexpr int kRepeats = 10;
constexpr uint16_t kPointListOffset = 0x40;  // in the host block, past OpenGraphics' out cells

// --- gm720 -------------------------------------------------------------------------------

uint16_t host = 0;

void Call(int slot, const std::vector<uint16_t>& words) {
  gm720::Dispatch(slot, words.data(), static_cast<int>(words.size()));
}

void Call(const char* entry, const std::vector<uint16_t>& words) { Call(gm720::FindEntry(entry), words); }

// The slot of `entry`, looked up once per call site.
#define SLOT(entry)                                  \
  [] {                                               \
    static const int slot = gm720::FindEntry(entry); \
    return slot;                                     \
  }()

// A loaded driver with graphics open, the whole screen as the clip window, colour 4.
void OpenScreen() {
  theMachine.PowerOn();
  gm720::ResetDriverData();
  host = theMachine.HostAllocate(0x100, gm720::sim::kOwnerHost).ax;
  const uint16_t image = theMachine.HostAllocate(0x600, gm720::sim::kOwnerImage).ax;
  gm720::sim::LayImage(theMachine, image);
  theMachine.PokeWord(uint32_t{host} << 4 | 6, gm720::kSignatureQuiet);
  gm720::DriverInit(gm720::FarPtr{0, host});
  Call("OpenGraphics", {host, 0x20, 4, host, 0x30});
  Call("SetClipWindow", {0, 0, 719, 399});
  Call("SetColor", {4});
}

// One line of a call script as the words its entry takes: numbers, and a point list
// ("words:a,b,...") laid into the host block and passed as a far pointer.
struct SceneCall {
  int slot;
  std::vector<uint16_t> words;
};

std::vector<SceneCall> ParseScene(const std::string& text) {
  std::vector<SceneCall> calls;
  std::istringstream lines(text);
  std::string line;
  bool opened = false;
  while (std::getline(lines, line)) {
    line = line.substr(0, line.find('#'));
    std::istringstream tokens(line);
    std::string entry, token;
    if (!(tokens >> entry)) continue;
    if (!opened) {  // the scene's own OpenGraphics: OpenScreen has done it
      opened = true;
      continue;
    }
    SceneCall call{gm720::FindEntry(entry.c_str()), {}};
    while (tokens >> token) {
      if (token.rfind("words:", 0) == 0) {
        std::istringstream list(token.substr(6));
        std::string v;
        for (uint32_t at = (uint32_t{host} << 4) + kPointListOffset; std::getline(list, v, ','); at += 2)
          theMachine.PokeWord(at, static_cast<uint16_t>(std::stoi(v)));
        call.words.push_back(host);
        call.words.push_back(kPointListOffset);
      } else {
        call.words.push_back(static_cast<uint16_t>(std::stoi(token)));
      }
    }
    calls.push_back(std::move(call));
  }
  return calls;
}

std::vector<SceneCall> board;

void LoadBoard() {
  std::ifstream in(GM720_SOURCE_DIR "/examples/board.calls");
  std::stringstream text;
  text << in.rdbuf();
  board = ParseScene(text.str());
}

void Gm720FullFill() { Call(SLOT("FillRect"), {0, 0, 719, 399}); }
void Gm720SmallFill() { Call(SLOT("FillRect"), {100, 100, 107, 107}); }
void Gm720SlopedLine() { Call(SLOT("DrawLine"), {100, 100, 280, 187}); }
void Gm720Disc() { Call(SLOT("DrawOblong"), {360, 200, 160, 160, 1}); }
void Gm720Track() { Call(SLOT("DrawTrack"), {300, 150, 380, 210, 9, 2}); }

void Gm720Text() {
  static const char text[] = "Twenty characters ok";
  const uint32_t at = (uint32_t{host} << 4) + kPointListOffset;
  theMachine.Poke(at, 20);
  for (int i = 0; i < 20; ++i) theMachine.Poke(at + 1 + i, static_cast<uint8_t>(text[i]));
  Call(SLOT("DrawText"), {host, kPointListOffset, 100, 100});
}

void Gm720Board() {
  for (const SceneCall& c : board) Call(c.slot, c.words);
}

// --- Cairo -------------------------------------------------------------------------------

cairo_surface_t* surface = nullptr;
cairo_t* cr = nullptr;

void OpenCairo() {
  if (cr) return;
  surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 720, 400);
  cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  // Each colour is a value stored, as gm720's pixels are: the source replaces, no blending.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, 0, 0, 0, 4 / 15.0);
}

void Colour(int c) { cairo_set_source_rgba(cr, 0, 0, 0, c / 15.0); }

// A one-pixel line through the pixel centres of its ends.
void Line(double x1, double y1, double x2, double y2) {
  cairo_set_line_width(cr, 1);
  cairo_move_to(cr, x1 + 0.5, y1 + 0.5);
  cairo_line_to(cr, x2 + 0.5, y2 + 0.5);
  cairo_stroke(cr);
}

void Disc(double cx, double cy, double r) {
  cairo_arc(cr, cx + 0.5, cy + 0.5, r + 0.5, 0, 2 * M_PI);
  cairo_fill(cr);
}

void Ring(double cx, double cy, double r) {
  cairo_set_line_width(cr, 1);
  cairo_arc(cr, cx + 0.5, cy + 0.5, r, 0, 2 * M_PI);
  cairo_stroke(cr);
}

// A band of width w around the line, ends round (mode 2), square (1) or an outline (0).
void Track(double x1, double y1, double x2, double y2, double w, int mode) {
  cairo_set_line_width(cr, mode == 0 ? 1 : w);
  cairo_set_line_cap(cr, mode == 2 ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
  if (mode == 0) {
    const double len = std::hypot(x2 - x1, y2 - y1), ox = (y2 - y1) / len * w / 2,
                 oy = -(x2 - x1) / len * w / 2;
    cairo_move_to(cr, x1 + ox, y1 + oy);
    cairo_line_to(cr, x2 + ox, y2 + oy);
    cairo_line_to(cr, x2 - ox, y2 - oy);
    cairo_line_to(cr, x1 - ox, y1 - oy);
    cairo_close_path(cr);
  } else {
    cairo_move_to(cr, x1 + 0.5, y1 + 0.5);
    cairo_line_to(cr, x2 + 0.5, y2 + 0.5);
  }
  cairo_stroke(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

// An oblong pad: a disc, or a track with round ends between the centres of its end circles.
void Oblong(double cx, double cy, double rx, double ry, int filled) {
  if (!filled) return Ring(cx, cy, rx);
  if (rx == ry) return Disc(cx, cy, rx);
  const double r = rx < ry ? rx : ry;
  Track(cx - (rx - r), cy - (ry - r), cx + (rx - r), cy + (ry - r), 2 * r + 1, 2);
}

// The ring band from angle a0 to a1 (radians, clockwise on the screen) between radii r and R.
void Band(double cx, double cy, double r, double R, double a0, double a1) {
  cairo_arc(cr, cx + 0.5, cy + 0.5, R, a0, a1);
  cairo_arc_negative(cr, cx + 0.5, cy + 0.5, r, a1, a0);
  cairo_close_path(cr);
  cairo_fill(cr);
}

void CairoFullFill() {
  cairo_rectangle(cr, 0, 0, 720, 400);
  cairo_fill(cr);
}
void CairoSmallFill() {
  cairo_rectangle(cr, 100, 100, 8, 8);
  cairo_fill(cr);
}
void CairoSlopedLine() { Line(100, 100, 280, 187); }
void CairoDisc() { Disc(360, 200, 160); }
void CairoTrack() { Track(300, 150, 380, 210, 9, 2); }

void CairoText() {
  cairo_select_font_face(cr, "monospace", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 8);
  cairo_move_to(cr, 100, 108);
  cairo_show_text(cr, "Twenty characters ok");
}

// examples/board.calls, drawn by hand with the nearest Cairo figure for each call.
void CairoBoard() {
  cairo_save(cr);
  cairo_rectangle(cr, 0, 34, 359, 181);
  cairo_clip(cr);
  Colour(9);
  for (int y = 36; y <= 214; y += 10)
    for (int x = 4; x <= 358; x += 10) cairo_rectangle(cr, x, y, 1, 1);
  cairo_fill(cr);
  Colour(4);
  for (int y = 60; y <= 140; y += 20) Oblong(30, y, 6, 6, 1);
  Ring(30, 60, 9);
  Ring(30, 140, 9);
  for (int row : {70, 120})
    for (int x = 150; x <= 270; x += 20) Oblong(x, row, 4, 8, 1);
  Oblong(320, 100, 12, 6, 1);
  Oblong(320, 175, 10, 10, 1);
  Ring(320, 175, 14);
  Colour(15);
  Line(140, 84, 280, 84);
  Line(140, 106, 280, 106);
  Line(280, 84, 280, 106);
  Line(140, 84, 140, 91);
  Line(140, 99, 140, 106);
  Band(140, 95, 3, 3.5, M_PI / 2, 3 * M_PI / 2);
  Colour(1);
  Track(30, 60, 110, 60, 5, 2);
  Track(110, 60, 150, 70, 5, 2);
  Track(30, 80, 90, 80, 5, 2);
  Track(90, 80, 120, 110, 5, 2);
  Track(120, 110, 150, 120, 5, 2);
  Track(30, 100, 60, 100, 5, 2);
  Track(60, 100, 60, 170, 5, 2);
  Track(60, 170, 170, 170, 5, 2);
  Track(170, 170, 170, 120, 5, 2);
  Track(270, 70, 330, 45, 7, 1);
  Track(270, 120, 300, 100, 7, 1);
  Track(300, 100, 320, 100, 7, 1);
  Track(190, 120, 240, 170, 9, 0);
  Band(240, 145, 22, 26, 0, M_PI / 2);
  Colour(4);
  Oblong(330, 45, 4, 4, 1);
  Ring(330, 45, 7);
  Colour(10);
  for (int y : {190, 198, 206}) Track(80, y, 240, y, 3, 1);
  Track(240, 206, 270, 176, 3, 1);
  Colour(15);
  for (int k = 0; k < 6; ++k) cairo_rectangle(cr, 110 + 6 * k, 150, 1, 1);
  cairo_fill(cr);
  cairo_restore(cr);
}

// --- the floor ---------------------------------------------------------------------------

uint8_t floorBytes[720 * 400 / 4];
uint32_t floorPixels[720 * 400 / 4];

void FloorFullFill() {
  std::memset(floorBytes, 0xAA, sizeof floorBytes);
  benchmark::DoNotOptimize(floorBytes);
}
void FloorSmallFill() {
  pixman_fill(floorPixels, 720 / 4, 8, 100, 100, 8, 8, 0xAA);
  benchmark::DoNotOptimize(floorPixels);
}

// --- the workloads -------------------------------------------------------------------------

struct Workload {
  const char* name;
  void (*gm720)();
  void (*cairo)();
  void (*floor)();  // null: no floor worth quoting
};

const Workload kWorkloads[] = {
    {"FillRect 720 x 400", Gm720FullFill, CairoFullFill, FloorFullFill},
    {"FillRect 8 x 8", Gm720SmallFill, CairoSmallFill, FloorSmallFill},
    {"DrawLine 200 px sloped", Gm720SlopedLine, CairoSlopedLine, nullptr},
    {"filled circle r 160", Gm720Disc, CairoDisc, nullptr},
    {"track width 9, length 100, sloped, round ends", Gm720Track, CairoTrack, nullptr},
    {"DrawText, 20 characters", Gm720Text, CairoText, nullptr},
    {"board scene (examples/board.calls)", Gm720Board, CairoBoard, nullptr},
};
constexpr int kWorkloadCount = sizeof kWorkloads / sizeof kWorkloads[0];

void Prepare() {
  OpenScreen();
  LoadBoard();
  OpenCairo();
}

// --- instructions under callgrind ---------------------------------------------------------

// Each workload's kRepeats measured calls, in a function of its own that callgrind names
// (noipa: identical bodies must not be folded into one).
template <int N>
[[gnu::noipa]] void Measured(void (*draw)()) {
  for (int i = 0; i < kRepeats; ++i) draw();
}

template <int... N>
void MeasureAll(std::integer_sequence<int, N...>) {
  const char* kinds[] = {"gm720", "cairo", "floor"};
  const auto one = [&](auto tag, int k, void (*draw)()) {
    if (!draw) return;
    draw();  // warm: fonts loaded, pages touched
    Measured<decltype(tag)::value>(draw);
    std::printf("Measured<%d>  %s  %s\n", decltype(tag)::value, kinds[k],
                kWorkloads[decltype(tag)::value / 3].name);
  };
  (one(std::integral_constant<int, 3 * N + 0>{}, 0, kWorkloads[N].gm720), ...);
  (one(std::integral_constant<int, 3 * N + 1>{}, 1, kWorkloads[N].cairo), ...);
  (one(std::integral_constant<int, 3 * N + 2>{}, 2, kWorkloads[N].floor), ...);
}

// --- wall time, with the ratios printed after the runs --------------------------------------

std::map<std::string, double> seconds;

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) seconds[r.benchmark_name()] = r.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

void PrintRatios() {
  std::printf("\n%-48s %14s %14s\n", "workload", "gm720 / Cairo", "gm720 / floor");
  for (const Workload& w : kWorkloads) {
    const double g = seconds[std::string("gm720/") + w.name], c = seconds[std::string("cairo/") + w.name];
    std::printf("%-48s %14.3f", w.name, c > 0 ? g / c : 0.0);
    if (w.floor) std::printf(" %14.3f", g / seconds[std::string("floor/") + w.name]);
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  Prepare();
  if (argc > 1 && std::strcmp(argv[1], "--instructions") == 0) {
    MeasureAll(std::make_integer_sequence<int, kWorkloadCount>{});
    return 0;
  }
  for (const Workload& w : kWorkloads) {
    const std::pair<const char*, void (*)()> kinds[] = {
        {"gm720/", w.gm720}, {"cairo/", w.cairo}, {"floor/", w.floor}};
    for (const auto& [kind, draw] : kinds)
      if (draw)
        benchmark::RegisterBenchmark((std::string(kind) + w.name).c_str(), [draw](benchmark::State& st) {
          for (auto _ : st) draw();
        });
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatios();
  benchmark::Shutdown();
  return 0;
}
