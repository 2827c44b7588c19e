#pragma once
// Two builds of the driver side by side, call for call: the hosted driver on the simulated
// PC and the image in the emulated PC. Both are loaded the same way, every call is made on
// both with the same data at the same addresses, and after each call everything the host
// can see is compared: both banks of video memory, the ScratchBuffer, every out cell, the
// call's result, the port log, text memory, DOS's chain of blocks and its output, the video BIOS state,
// the DriverInfo and the DriverState.
#include <cstdint>
#include <string>
#include <vector>

#include "host/backend.h"
#include "host/script.h"

namespace gm720::host {

struct TwinStep {
  bool same = true;
  std::string difference;  // the first thing that differs, when not the same
  // The calls made: false when the call could not be made on either build.
  bool made = true;
  uint64_t instructions = 0;  // the image's, for this call
  std::vector<std::string> violations;  // findings of either PC during the call
};

class Twin {
 public:
  // `hosted` and `image` must be different PCs.
  Twin(Backend& hosted, Backend& image) : a_(hosted), b_(image) {}

  // Powers both on, allocates the host's block and the image's, loads, and calls DriverInit
  // with `signature`.
  TwinStep Start(uint16_t signature = 0xA55A);

  // A statement of a script: a call, or @bios-mode; the other directives are ignored.
  TwinStep Step(const Statement& call);

  uint16_t HostSegment() const { return host_; }

 private:
  TwinStep Compare(TwinStep step);
  void Violations(TwinStep& step);

  Backend& a_;
  Backend& b_;
  uint16_t host_ = 0;
  uint32_t lastExtent_ = 0;
  size_t portsCompared_ = 0;
  std::vector<std::pair<uint32_t, uint8_t>> outCells_;  // linear, bytes, of the last call
  uint16_t lastAx_[2] = {}, lastDx_[2] = {};
  ResultKind lastResult_ = ResultKind::None;
};

// A call statement as a script line, so that a failing sequence can be run again with
// `gm720 run` on either build.
std::string StatementText(const Statement& s);

}  // namespace gm720::host
