// The hosted build still draws what it drew: the checksums of seeded call sequences, within
// and beyond the limits, against the values kept here. A change that alters what the driver
// does on purpose updates these values in the same commit and says why; to find the first
// call whose outcome moved, compare `gm720-image-compare --trace --seed S [--beyond]` of a
// failing range's seeds before and after the change.
#include "host/sequence_checksum.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "host/hosted_backend.h"

namespace gm720::host {
namespace {

struct KeptChecksum {
  bool beyond;
  uint32_t first, count, crc;
};

// The shards of the 2,000 + 500 sequences the image is also compared on.
constexpr KeptChecksum kKept[] = {
    {false, 1, 500, 0xFC614774},    {false, 501, 500, 0x8F7C04A0},   {false, 1001, 500, 0x461485E5},
    {false, 1501, 500, 0x1C30FA3A}, {true, 100001, 250, 0x41FC6780}, {true, 100251, 250, 0x9BD9E855},
};

class SequenceChecksumTest : public ::testing::TestWithParam<KeptChecksum> {};

TEST_P(SequenceChecksumTest, MatchesTheKeptValue) {
  const KeptChecksum k = GetParam();
  HostedBackend hosted;
  const uint32_t crc = SequenceChecksum(hosted, k.first, k.count, SequenceOptions{k.beyond, 24});
  char text[16];
  std::snprintf(text, sizeof text, "%08X", crc);
  EXPECT_EQ(crc, k.crc) << (k.beyond ? "beyond" : "within") << " seeds " << k.first << " to "
                        << k.first + k.count - 1 << " now give " << text;
}

INSTANTIATE_TEST_SUITE_P(Seeds, SequenceChecksumTest, ::testing::ValuesIn(kKept),
                         [](const ::testing::TestParamInfo<KeptChecksum>& info) {
                           return std::string(info.param.beyond ? "beyond_" : "within_") +
                                  std::to_string(info.param.first) + "_to_" +
                                  std::to_string(info.param.first + info.param.count - 1);
                         });

TEST(SequenceTrace, EachCallHasItsOwnChecksumAndTheRangeFoldsThemInOrder) {
  HostedBackend hosted;
  const std::vector<CallChecksum> trace = TraceSequence(hosted, 7, SequenceOptions{});
  ASSERT_GT(trace.size(), 3u);
  EXPECT_EQ(trace[0].statement, "DriverInit 0xA55A");
  EXPECT_NE(trace[1].crc, trace[2].crc);  // opening graphics changes what the host sees
  // Tracing again gives the same values: nothing of one run leaks into the next.
  const std::vector<CallChecksum> again = TraceSequence(hosted, 7, SequenceOptions{});
  ASSERT_EQ(again.size(), trace.size());
  for (size_t i = 0; i < trace.size(); ++i) EXPECT_EQ(again[i].crc, trace[i].crc) << i;
}

}  // namespace
}  // namespace gm720::host
