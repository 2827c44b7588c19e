#include "host/call_activity.h"

#include <bit>
#include <cstring>
#include <cstdio>
#include <filesystem>

namespace gm720::host {

uint32_t PixelsChanged(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after) {
  // Each bank holds two halves of 32 KB, and each half 100 displayed rows of 180 bytes:
  // compared eight bytes at a time, most of them alike after a call.
  constexpr size_t kHalf = 0x8000, kDisplayed = 100 * 180;
  static_assert(kDisplayed % 8 == 0);
  uint32_t changed = 0;
  for (size_t half = 0; half < 4; ++half)
    for (size_t i = half * kHalf; i < half * kHalf + kDisplayed; i += 8) {
      uint64_t a, b;
      std::memcpy(&a, before.data() + i, 8);
      std::memcpy(&b, after.data() + i, 8);
      const uint64_t x = a ^ b;
      if (x != 0) changed += static_cast<uint32_t>(std::popcount((x | x >> 1) & 0x5555555555555555u));  // two bits a pixel
    }
  return changed;
}

void CallWatch::operator()(const CallRecord& call, const Backend& backend) {
  std::vector<uint8_t> video = backend.VideoMemory();
  const AdapterSnapshot adapter = backend.Adapter();
  CallActivity a;
  a.pixelsChanged = PixelsChanged(video_, video);
  a.bankWrites = adapter.bankRegisterWrites - bankWrites_;
  a.portLogEnd = backend.PortLog().size();
  activity_.push_back(a);
  bankWrites_ = adapter.bankRegisterWrites;

  if (call.line > 0 && !frames_.dir.empty()) {
    ++scriptCalls_;
    lastFramed_ = scriptCalls_ % frames_.every == 0;
    lastLine_ = call.line;
    lastEntry_ = call.entry;
    if (lastFramed_) WriteFrame(call, video);
  }
  video_ = std::move(video);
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
