// What the hosted driver costs per call, through the entries as a host reaches them.
// The real-mode image's cost is counted in instructions by gm720-image-compare instead.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "entries/dispatch.h"
#include "entries/entry_table.h"
#include "frame/driver_init.h"
#include "platform/hosted/image_loader.h"
#include "platform/hosted/machine.h"
#include "state/driver_state.h"

namespace {

using gm720::sim::theMachine;

// The words are copied into a vector because Dispatch takes a pointer and a count. Run calls this
// inside its timed loop, so that small allocation is part of every figure.
void Call(int slot, std::initializer_list<uint16_t> words) {
  const std::vector<uint16_t> w(words);
  gm720::Dispatch(slot, w.data(), static_cast<int>(w.size()));
}

// A loaded driver with graphics open, the whole screen as the clip window, colour 4.
void OpenScreen() {
  // Order matters: power-on comes before the allocations, and the image and the signature must be
  // in memory before DriverInit runs.
  theMachine.PowerOn();
  gm720::ResetDriverData();
  const uint16_t host = theMachine.HostAllocate(0x100, gm720::sim::kOwnerHost).ax;
  const uint16_t image = theMachine.HostAllocate(0x600, gm720::sim::kOwnerImage).ax;
  gm720::sim::LayImage(theMachine, image);
  // A segment counts 16-byte paragraphs, so host 0x1000 gives linear address 0x10006. The shift
  // leaves the low four bits clear, so the OR acts as an addition.
  theMachine.PokeWord(uint32_t{host} << 4 | 6, gm720::kSignatureQuiet);
  gm720::DriverInit(gm720::FarPtr{0, host});
  Call(gm720::FindEntry("OpenGraphics"), {host, 0x20, 4, host, 0x30});
  Call(gm720::FindEntry("SetClipWindow"), {0, 0, 719, 399});
  Call(gm720::FindEntry("SetColor"), {4});
}

// Setup and the lookup by name stay outside the timed loop, and each run starts from a fresh
// machine.
void Run(benchmark::State& st, const char* entry, std::initializer_list<uint16_t> words) {
  OpenScreen();
  const int slot = gm720::FindEntry(entry);
  for (auto _ : st) Call(slot, words);
}

// Corners are inclusive, so this covers 720 x 400 = 288000 pixels.
void FullScreenFill(benchmark::State& st) { Run(st, "FillRect", {0, 0, 719, 399}); }
void FullScreenErase(benchmark::State& st) { Run(st, "EraseRect", {0, 0, 719, 399}); }
void FullWidthLine(benchmark::State& st) { Run(st, "DrawLine", {0, 200, 719, 200}); }
void FullHeightLine(benchmark::State& st) { Run(st, "DrawLine", {360, 0, 360, 399}); }
void SlopedLine(benchmark::State& st) { Run(st, "DrawLine", {0, 0, 719, 399}); }
void FilledCircle(benchmark::State& st) { Run(st, "DrawOblong", {360, 200, 150, 150, 1}); }
// Width 21 reaches 10 pixels either side of the centre line, so the round end at (10, 10) just
// touches column 0 and row 0 and nothing is clipped.
void GeneralTrack(benchmark::State& st) { Run(st, "DrawTrack", {10, 10, 700, 300, 21, 2}); }

BENCHMARK(FullScreenFill);
BENCHMARK(FullScreenErase);
BENCHMARK(FullWidthLine);
BENCHMARK(FullHeightLine);
BENCHMARK(SlopedLine);
BENCHMARK(FilledCircle);
BENCHMARK(GeneralTrack);

}  // namespace

BENCHMARK_MAIN();
