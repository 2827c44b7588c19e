#include "screen_history.h"

#include <cstring>

namespace gm720::web {

namespace {

// The adapter's interlaced layout: each bank holds the rows with bit 1 of y as its own, and
// each half of a bank (at 0x0000 and 0x8000) the rows with bit 0 of y as its own, 100 rows
// of 180 bytes one after the other.
constexpr uint32_t kRowBytes = 180;
constexpr uint32_t kHalfBytes = 100 * kRowBytes;
constexpr int kParts = 4;  // bank 0x00 at 0x0000 and 0x8000, then bank 0x40 likewise
constexpr uint32_t kScreenWidth = 720;

}  // namespace

ScreenHistory::ScreenHistory() : seen_(kParts * kHalfBytes) {}

void ScreenHistory::Change(uint32_t pixel, uint32_t value) {
  if (!runs_.empty() && pixel == runEnd_ && pixel % kScreenWidth != 0) {
    uint32_t& last = runs_.back();
    if ((last & 3) == value) {
      last += 1 << 2;
      ++runEnd_;
      return;
    }
  }
  runs_.push_back(PackRun(pixel, 1, value));
  runEnd_ = pixel + 1;
}

void ScreenHistory::Record(const uint8_t* bank0, const uint8_t* bank1, bool wroteVideo) {
  if (full_) return;
  const size_t callStart = runs_.size();
  runEnd_ = 0;  // a call's runs are its own
  for (int part = 0; wroteVideo && part < kParts; ++part) {
    const uint8_t* now = (part < 2 ? bank0 : bank1) + (part & 1) * 0x8000;
    uint8_t* seen = seen_.data() + part * kHalfBytes;
    for (uint32_t at = 0; at < kHalfBytes; at += 8) {
      uint64_t a, b;
      std::memcpy(&a, now + at, 8);
      std::memcpy(&b, seen + at, 8);
      if (a == b) continue;
      for (uint32_t k = at; k < at + 8; ++k) {
        if (now[k] == seen[k]) continue;
        const uint32_t y = k / kRowBytes * 4 + (part >> 1) * 2 + (part & 1);
        const uint32_t first = y * kScreenWidth + k % kRowBytes * 4;
        for (uint32_t p = 0; p < 4; ++p) {
          const uint32_t shift = 6 - 2 * p;
          const uint32_t after = (now[k] >> shift) & 3;
          if (((seen[k] >> shift) & 3) != after) Change(first + p, after);
        }
        seen[k] = now[k];
      }
    }
  }
  if (runs_.size() > kMaxRuns) {
    runs_.resize(callStart);
    full_ = true;
    return;
  }
  callEnds_.push_back(static_cast<uint32_t>(runs_.size()));
}

}  // namespace gm720::web
