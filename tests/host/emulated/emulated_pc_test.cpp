// The image in the emulated PC: loading at any segment, the handshake, and the calling
// convention as a host sees it.
#include <gtest/gtest.h>

#include "frame/driver_init.h"
#include "frame/entry_table.h"
#include "frame/image_layout.h"
#include "host/emulated/emulated_pc.h"

namespace gm720::emulated {
namespace {

// The file is read once, on first use, and shared by the tests. If that fails, the error is
// reported and an empty MzFile is returned in its place.
const MzFile& Image() {
  static const MzFile image = [] {
    std::string error;
    std::optional<MzFile> mz = ReadMz(GM720_IMAGE_FILE, error);
    if (!mz) ADD_FAILURE() << error;
    return mz.value_or(MzFile{});
  }();
  return image;
}

class EmulatedPcTest : public ::testing::Test {
 protected:
  EmulatedPc pc{Image()};
  // A reference into pc, so pc must stay declared before it.
  sim::Machine& m = pc.Machine();
  uint16_t host = 0;

  // The order of allocation sets the address: the padding, in paragraphs of 16 bytes, lies between
  // the host's block and the image and pushes the image higher.
  void Load(uint16_t paddingParagraphs = 0) {
    host = m.HostAllocate(0x100, sim::kOwnerHost).ax;
    if (paddingParagraphs) m.HostAllocate(paddingParagraphs, sim::kOwnerHost);
    const uint16_t image = m.HostAllocate(Image().BlockParagraphs(), sim::kOwnerImage).ax;
    pc.LoadImage(image);
  }

  CallReport Init(uint16_t signature) {
    const uint32_t rec = sim::Machine::Linear(host, 0);
    // The filler makes any word the driver left alone show up as 0xCCCC. The signature must follow
    // it, since byte 6 lies within the filled 12 bytes.
    for (int i = 0; i < 6; ++i) m.PokeWord(rec + 2 * i, 0xCCCC);
    m.PokeWord(rec + 6, signature);
    return pc.DriverInit(FarPtr{0, host}, {sim::HostCell{rec, 10}});
  }

  void TearDown() override {
    for (const std::string& v : m.violations) ADD_FAILURE() << v;
  }
};

TEST_F(EmulatedPcTest, QuietHandshakeAtSeveralSegments) {
  for (uint16_t padding : {0, 1, 0x123, 0x2000}) {
    pc.PowerOn();
    Load(padding);
    const CallReport r = Init(kSignatureQuiet);
    ASSERT_TRUE(r.ok) << r.error;
    const uint32_t rec = sim::Machine::Linear(host, 0);
    EXPECT_EQ(m.PeekWord(rec), kInterfaceCode);
    EXPECT_EQ(m.PeekWord(rec + 2), kEntryTableOffset);
    // Offset and segment together are the far pointer to the entry table, so the segment must
    // follow the image wherever it was loaded.
    EXPECT_EQ(m.PeekWord(rec + 4), pc.ImageSegment());
    EXPECT_EQ(m.PeekWord(rec + 8), 4);
    EXPECT_EQ(m.dosStdout, "");
    EXPECT_GT(r.instructions, 0u);
  }
}

}  // namespace
}  // namespace gm720::emulated
