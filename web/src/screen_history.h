#pragma once
// What every call did to the screen: the pixels whose value it changed, from what to what.
// The page replays these to show the screen just after any call and to tell which call last
// changed a pixel. After a call that wrote video memory, the displayed part of both banks is
// compared, eight bytes at a time, with a copy of it as the previous call left it.
#include <cstdint>
#include <vector>

namespace gm720::web {

// One changed pixel: its index y * 720 + x, its value before the call and after it.
constexpr uint32_t PackChange(uint32_t pixel, uint32_t before, uint32_t after) {
  return pixel << 4 | before << 2 | after;
}

class ScreenHistory {
 public:
  // Before the first call the screen is all zeros, as the simulated PC powers on.
  ScreenHistory();

  // The changes since the previous Record become the next call's. `bank0` and `bank1` are
  // the adapter's two 64 KB banks; `wroteVideo` is false when the call wrote no video
  // memory at all, so that there is nothing to compare.
  void Record(const uint8_t* bank0, const uint8_t* bank1, bool wroteVideo);

  // Every call's changes, call after call, and for each call the end of its own in Changes().
  const std::vector<uint32_t>& Changes() const { return changes_; }
  const std::vector<uint32_t>& CallEnds() const { return callEnds_; }

 private:
  std::vector<uint8_t> seen_;  // the four displayed halves of the banks, as last recorded
  std::vector<uint32_t> changes_;
  std::vector<uint32_t> callEnds_;
};

}  // namespace gm720::web
