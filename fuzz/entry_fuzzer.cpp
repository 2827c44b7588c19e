// The entry fuzzer: libFuzzer's inputs decoded into call scripts (call_decoding.h) and run
// on the hosted driver over the simulated PC, with every call checked (checked_run.h). A
// finding prints the script and the call at fault, and aborts, so that libFuzzer keeps the
// input (`gm720-fuzz decode` and `shrink` make it a call script again).
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>
#include <string>

#include "fuzz/call_decoding.h"
#include "fuzz/checked_run.h"
#include "fuzz/fuzz_stats.h"

namespace {

gm720::fuzz::CostBound bound;
gm720::fuzz::FuzzStats stats;

void WriteStats() { stats.Write(); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  bound = gm720::fuzz::MeasureCostBound();
  std::fprintf(stderr, "gm720: cost bound %llu steps, %s\n", static_cast<unsigned long long>(bound.steps),
               gm720::fuzz::BoundBasis(bound.screen, "steps").c_str());
  std::atexit(WriteStats);
  return 0;
}

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

// Half the time libFuzzer's own byte mutations (which also bring in the values the driver
// compares with); half the time one change to the call script.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
  std::mt19937 rng(seed);
  if (rng() % 2 == 0) return LLVMFuzzerMutate(data, size, maxSize);
  gm720::host::Script script = gm720::fuzz::DecodeCalls(data, size);
  gm720::fuzz::MutateCalls(script, rng);
  const std::vector<uint8_t> bytes = gm720::fuzz::EncodeCalls(script);
  if (bytes.empty() || bytes.size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
  std::memcpy(data, bytes.data(), bytes.size());
  return bytes.size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const gm720::host::Script script = gm720::fuzz::DecodeCalls(data, size);
  const gm720::fuzz::CheckedRun run = gm720::fuzz::RunChecked(script, bound);
  stats.Add(run.calls);
  if (!run.finding) return 0;

  const gm720::fuzz::Finding& f = *run.finding;
  // The whole script: what follows the call at fault sizes the host block too.
  const std::string text = gm720::fuzz::ScriptText(script, INT_MAX);
  std::fprintf(stderr, "\ngm720 finding: fuzz.calls:%d: %s%s%s\n%s\n", f.line, f.entry.c_str(),
               f.entry.empty() ? "" : ": ", f.what.c_str(), text.c_str());
  stats.Write();
  std::abort();
}
