#pragma once
// What each call of a run did that a report can show: the pixels it changed on the screen
// and its writes to the BankRegister (both 0 for a call that drew nothing), and where its
// port writes end in the port log. Gathered as the run goes, by the runner's CallObserver,
// which can also write a picture of the screen after every call or every N calls.
#include <cstdint>
#include <string>
#include <vector>

#include "host/backend.h"
#include "host/picture.h"
#include "host/runner.h"

namespace gm720::host {

struct CallActivity {
  uint32_t pixelsChanged = 0;
  uint64_t bankWrites = 0;
  uint64_t portLogEnd = 0;  // the port writes made up to the end of the call
};

// Pixels whose value differs between two video memories (bank 0x00 then bank 0x40), in the
// displayed rows.
uint32_t PixelsChanged(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after);

struct FrameOptions {
  std::string dir;  // empty: no frames
  int every = 1;    // a frame after every N calls of the script, and after its last
  PictureOptions pictures;
};

class CallWatch {
 public:
  explicit CallWatch(FrameOptions frames = {}) : frames_(std::move(frames)) {}

  // The runner's CallObserver.
  void operator()(const CallRecord& call, const Backend& backend);

  // After the run: writes the last frame if the last call's was skipped. Returns what went
  // wrong writing frames, or "".
  std::string Finish(const Backend& backend);

  // One per call the runner recorded, in its order.
  const std::vector<CallActivity>& activity() const { return activity_; }

 private:
  void WriteFrame(const CallRecord& call, const std::vector<uint8_t>& video);

  FrameOptions frames_;
  std::vector<CallActivity> activity_;
  std::vector<uint8_t> video_ = std::vector<uint8_t>(0x20000);  // as the power-on left it
  std::vector<uint16_t> written_;                                // the blocks the last call wrote
  uint64_t bankWrites_ = 0;
  int scriptCalls_ = 0;
  bool lastFramed_ = true;
  int lastLine_ = 0;
  std::string lastEntry_, error_;
};

}  // namespace gm720::host
