#include "host/call_activity.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cstdio>
#include <filesystem>

namespace gm720::host {

namespace {

constexpr size_t kHalf = 0x8000, kDisplayed = 100 * 180;  // each half of a bank: 100 rows of 180 bytes
static_assert(kDisplayed % 8 == 0);

// Pixels that differ between `n` bytes at `a` and at `b` (n a multiple of 8), compared eight
// bytes at a time, two bits a pixel.
uint32_t PixelsDiffering(const uint8_t* a, const uint8_t* b, size_t n) {
  uint32_t changed = 0;
  for (size_t i = 0; i < n; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    const uint64_t d = x ^ y;
    if (d != 0) changed += static_cast<uint32_t>(std::popcount((d | d >> 1) & 0x5555555555555555u));
  }
  return changed;
}

}  // namespace

uint32_t PixelsChanged(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after) {
  uint32_t changed = 0;
  for (size_t half = 0; half < 4; ++half) changed += PixelsDiffering(&before[half * kHalf], &after[half * kHalf], kDisplayed);
  return changed;
}

void CallWatch::operator()(const CallRecord& call, const Backend& backend) {
  CallActivity a;
  // Where the PC keeps what was written, only the blocks written are compared and copied, so
  // that a call costs what it drew; otherwise both banks are.
  const uint8_t* banks[2] = {backend.VideoBank(0), backend.VideoBank(1)};
  if (banks[0] != nullptr && banks[1] != nullptr && backend.TakeWrittenVideo(written_)) {
    constexpr size_t kBlock = sim::AdapterModel::kBlockBytes;
    for (uint16_t block : written_) {
      const size_t at = size_t{block} * kBlock, inHalf = at % kHalf;
      const uint8_t* now = banks[at / sim::AdapterModel::kBankBytes] + at % sim::AdapterModel::kBankBytes;
      if (inHalf < kDisplayed) a.pixelsChanged += PixelsDiffering(&video_[at], now, std::min(kBlock, kDisplayed - inHalf));
      std::memcpy(&video_[at], now, kBlock);
    }
  } else {
    std::vector<uint8_t> video = backend.VideoMemory();
    a.pixelsChanged = PixelsChanged(video_, video);
    video_ = std::move(video);
  }
  const AdapterSnapshot adapter = backend.Adapter();
  a.bankWrites = adapter.bankRegisterWrites - bankWrites_;
  a.portLogEnd = backend.PortLog().size();
  activity_.push_back(a);
  bankWrites_ = adapter.bankRegisterWrites;

  if (call.line > 0 && !frames_.dir.empty()) {
    ++scriptCalls_;
    lastFramed_ = scriptCalls_ % frames_.every == 0;
    lastLine_ = call.line;
    lastEntry_ = call.entry;
    if (lastFramed_) WriteFrame(call, video_);
  }
}

std::string CallWatch::Finish(const Backend& backend) {
  if (!lastFramed_) {
    CallRecord last;
    last.line = lastLine_;
    last.entry = lastEntry_;
    WriteFrame(last, backend.VideoMemory());
    lastFramed_ = true;
  }
  return error_;
}

void CallWatch::WriteFrame(const CallRecord& call, const std::vector<uint8_t>& video) {
  if (!error_.empty()) return;  // one failure is enough to say
  std::error_code ec;
  std::filesystem::create_directories(frames_.dir, ec);
  if (ec) {
    error_ = "--frames: cannot make " + frames_.dir + ": " + ec.message();
    return;
  }
  // By line, so that the files sort in the order the script runs.
  char name[16];
  std::snprintf(name, sizeof name, "%04d-", call.line);
  const std::string path = (std::filesystem::path(frames_.dir) / (name + call.entry + ".png")).string();
  const std::string error = WritePng(path, DecodeScreen(video), frames_.pictures);
  if (!error.empty()) error_ = "--frames: " + error;
}

}  // namespace gm720::host
