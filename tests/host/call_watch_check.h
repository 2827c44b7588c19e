#pragma once
// Each call's pixels changed, found from the blocks of video memory the PC saw written, must
// be what a comparison of whole copies of both banks before and after the call finds.
#include "host/call_activity.h"
#include "host/harness_support.h"

namespace gm720::host::testing {

// Runs `script` on `pc`, watching every call both ways; returns how many calls changed pixels.
inline int ExpectWrittenBlocksFindEveryChange(const std::string& script, Backend& pc) {
  CallWatch watch;
  std::vector<uint32_t> compared;
  std::vector<uint8_t> before(0x20000);
  RunScriptUntilError(ParseScript(script, "t.calls"), pc, {}, [&](const CallRecord& c, const Backend& b) {
    watch(c, b);
    const std::vector<uint8_t> after = b.VideoMemory();
    compared.push_back(PixelsChanged(before, after));
    before = after;
  });
  EXPECT_EQ(watch.activity().size(), compared.size());
  int changing = 0;
  for (size_t i = 0; i < compared.size() && i < watch.activity().size(); ++i) {
    EXPECT_EQ(watch.activity()[i].pixelsChanged, compared[i]) << "call " << i;
    changing += compared[i] > 0;
  }
  return changing;
}

// Every example, and the calls that change pixels without adding any: XOR drawn twice,
// inverting, erasing, restoring a saved area, the mode set's clearing of both banks.
inline const char kUndoing[] =
    "OpenGraphics out 4 out\n"
    "SetClipWindow 0 0 719 399\n"
    "SetColor 15\n"
    "FillRect 0 0 719 399\n"
    "SaveScreenRect 100 100 300 200\n"
    "SetXorMode\n"
    "DrawLine 0 0 719 399\n"
    "DrawLine 0 0 719 399\n"
    "EraseRect 50 50 60 60\n"
    "InvertRect 1 1 718 398\n"
    "RestoreScreenRect\n"
    "CloseGraphics\n"
    "OpenGraphics out 4 out\n";

}  // namespace gm720::host::testing
