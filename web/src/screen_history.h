#pragma once
// What every call did to the screen: the runs of pixels whose value it changed, and the value
// it left them with. The page replays these to show the screen just after any call and to
// tell which call last changed a pixel. After a call that wrote video memory, the displayed
// part of both banks is compared, eight bytes at a time, with a copy of it as the previous
// call left it.
#include <cstdint>
#include <vector>

namespace gm720::web {

// A run of `count` pixels (1 to 720, along a row) from index y * 720 + x, all changed to
// `value`.
constexpr uint32_t PackRun(uint32_t pixel, uint32_t count, uint32_t value) {
  return pixel << 12 | (count - 1) << 2 | value;
}

class ScreenHistory {
 public:
  // Runs kept at most (64 MB), so that a long script of scattered full-screen changes cannot
  // take all the page's memory: the calls from the one that passes it on are not kept.
  static constexpr size_t kMaxRuns = size_t{16} << 20;

  // Before the first call the screen is all zeros, as the simulated PC powers on.
  ScreenHistory();

  // The changes since the previous Record become the next call's. `bank0` and `bank1` are
  // the adapter's two 64 KB banks; `wroteVideo` is false when the call wrote no video
  // memory at all, so that there is nothing to compare.
  void Record(const uint8_t* bank0, const uint8_t* bank1, bool wroteVideo);

  // Every kept call's runs, call after call, and for each kept call the end of its own in
  // Runs(). Fewer ends than calls recorded means the history stopped at kMaxRuns.
  const std::vector<uint32_t>& Runs() const { return runs_; }
  const std::vector<uint32_t>& CallEnds() const { return callEnds_; }

 private:
  void Change(uint32_t pixel, uint32_t value);

  std::vector<uint8_t> seen_;  // the four displayed halves of the banks, as last recorded
  std::vector<uint32_t> runs_;
  std::vector<uint32_t> callEnds_;
  uint32_t runEnd_ = 0;  // the pixel after the last run, which the next change may extend
  bool full_ = false;
};

}  // namespace gm720::web
