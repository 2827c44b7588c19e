// Pixels changed per call from the blocks the simulated PC saw written.
#include "host/call_watch_check.h"

namespace gm720::host::testing {
namespace {

TEST(CallActivity, PixelsChangedFromWrittenBlocksAsFromWholeBanks) {
  HostedBackend pc;
  for (const char* example : {"demo", "board", "cursor_and_save", "text_and_symbols", "zoom_and_pan"})
    EXPECT_GT(ExpectWrittenBlocksFindEveryChange(ReadText(std::string(GM720_SOURCE_DIR "/examples/") + example + ".calls"), pc), 5)
        << example;
  EXPECT_GE(ExpectWrittenBlocksFindEveryChange(kUndoing, pc), 7);
}

}  // namespace
}  // namespace gm720::host::testing
