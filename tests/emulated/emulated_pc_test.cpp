// The image in the emulated PC: loading at any segment, the handshake, and the calling
// convention as a host sees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "entries/entry_table.h"
#include "frame/driver_init.h"
#include "frame/image_layout.h"
#include "emulated/emulated_pc.h"
#include "state/driver_state.h"
#include "support/built_image.h"

namespace gm720::emulated {
namespace {

const MzFile& Image() { return gm720::testing::BuiltImage(); }

class EmulatedPcTest : public ::testing::Test {
 protected:
  EmulatedPc pc{Image()};
  sim::Machine& m = pc.Machine();
  uint16_t host = 0;

  void Load(uint16_t paddingParagraphs = 0) {
    host = m.HostAllocate(0x100, sim::kOwnerHost).ax;
    if (paddingParagraphs) m.HostAllocate(paddingParagraphs, sim::kOwnerHost);
    const uint16_t image = m.HostAllocate(Image().BlockParagraphs(), sim::kOwnerImage).ax;
    pc.LoadImage(image);
  }

  CallReport Init(uint16_t signature) {
    const uint32_t rec = sim::Machine::Linear(host, 0);
    for (int i = 0; i < 6; ++i) m.PokeWord(rec + 2 * i, 0xCCCC);
    m.PokeWord(rec + 6, signature);
    return pc.DriverInit(FarPtr{0, host}, {sim::HostCell{rec, 10}});
  }

  void TearDown() override {
    for (const std::string& v : m.violations) ADD_FAILURE() << v;
  }
};

// Wherever the image is loaded, the handshake answers for that segment and the entries
// draw the same screen.
TEST_F(EmulatedPcTest, LoadsAtAnySegment) {
  std::vector<uint8_t> first;
  for (uint16_t padding : {0, 1, 0x123, 0x2000}) {
    pc.PowerOn();
    Load(padding);
    const CallReport r = Init(kSignatureQuiet);
    ASSERT_TRUE(r.ok) << r.error;
    const uint32_t rec = sim::Machine::Linear(host, 0);
    EXPECT_EQ(m.PeekWord(rec), kInterfaceCode);
    EXPECT_EQ(m.PeekWord(rec + 2), kEntryTableOffset);
    EXPECT_EQ(m.PeekWord(rec + 4), pc.ImageSegment());
    EXPECT_EQ(m.PeekWord(rec + 8), 4);
    EXPECT_EQ(m.dosStdout, "");

    const uint32_t out = sim::Machine::Linear(host, 0x100);
    const std::vector<sim::HostCell> cells{{out, 4}};
    ASSERT_TRUE(
        pc.FarCall(pc.EntryAddress(FindEntry("OpenGraphics")), {host, 0x100, 2, host, 0x102}, cells).ok);
    ASSERT_TRUE(pc.FarCall(pc.EntryAddress(FindEntry("SetClipWindow")), {0, 0, 719, 399}, {}).ok);
    ASSERT_TRUE(pc.FarCall(pc.EntryAddress(FindEntry("ShowDriverBanner")), {}, {}).ok);
    ASSERT_TRUE(pc.FarCall(pc.EntryAddress(FindEntry("DrawOblong")), {300, 200, 80, 40, 1}, {}).ok);
    std::vector<uint8_t> screen(m.adapter.Bank(0), m.adapter.Bank(0) + 0x10000);
    screen.insert(screen.end(), m.adapter.Bank(1), m.adapter.Bank(1) + 0x10000);
    if (first.empty()) first = screen;
    EXPECT_TRUE(screen == first) << "image at " << pc.ImageSegment();
  }
  EXPECT_TRUE(std::any_of(first.begin(), first.end(), [](uint8_t b) { return b != 0; }));
}

// A host may aim the driver's writes at the image's own code. Loading the image again at
// the same segment puts the code back, and the entries run that, not what was translated
// from the overwritten bytes.
TEST_F(EmulatedPcTest, ALoadAgainRestoresCodeTheDriverWasMadeToOverwrite) {
  Load();
  ASSERT_TRUE(Init(kSignatureQuiet).ok);
  const FarPtr getColor = pc.EntryAddress(FindEntry("GetColor"));
  ASSERT_TRUE(pc.FarCall(getColor, {}, {}).ok);
  // GetScreenExtent's 719 and 399 over GetColor's first four bytes (0xCF: an IRET), which
  // are then run.
  pc.FarCall(pc.EntryAddress(FindEntry("GetScreenExtent")),
             {getColor.segment, getColor.offset, getColor.segment, static_cast<uint16_t>(getColor.offset + 2)}, {});
  EXPECT_FALSE(pc.FarCall(getColor, {}, {}).ok);

  const uint16_t segment = pc.ImageSegment();
  pc.PowerOn();
  Load();
  ASSERT_EQ(pc.ImageSegment(), segment);
  ASSERT_TRUE(Init(kSignatureQuiet).ok);
  const CallReport r = pc.FarCall(getColor, {}, {});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.ax & 0xFF, 0x0F);
}

TEST_F(EmulatedPcTest, LoudHandshakePrintsTheNoticeAndShrinksTheBlockToR) {
  Load();
  const CallReport r = Init(kSignatureLoud);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(m.dosStdout, std::string(SignOnNotice, 79));  // up to the "$"
  std::vector<sim::BlockInfo> blocks;
  m.dos.Walk(blocks);
  bool found = false;
  for (const sim::BlockInfo& b : blocks)
    if (b.segment == pc.ImageSegment()) {
      found = true;
      EXPECT_EQ(b.paragraphs, r.ax);
    }
  EXPECT_TRUE(found);
  EXPECT_GE(uint32_t{r.ax} * 16, Image().loadImage.size());  // R covers the whole image
  EXPECT_EQ(m.PeekWord(sim::Machine::Linear(host, 8)), 4);
}

TEST_F(EmulatedPcTest, OtherSignatureLeavesOffsetEightAlone) {
  Load();
  const CallReport r = Init(0x0000);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(m.PeekWord(sim::Machine::Linear(host, 8)), 0xCCCC);
  EXPECT_FALSE(m.dosStdout.empty());
}

// The far call itself checks BX, CX, SI, DI, BP, DS, FS, GS and SS:SP with garbage in the
// upper halves; these calls also show what each entry takes from its words.
TEST_F(EmulatedPcTest, EntriesRemoveTheirWordsAndReadOnlyTheLowByteOfAByte) {
  Load();
  ASSERT_TRUE(Init(kSignatureQuiet).ok);
  const DriverState before = pc.ReadState();
  CallReport r = pc.FarCall(pc.EntryAddress(FindEntry("NullEntry")), {0x1111, 0x2222, 0x3333}, {});
  ASSERT_TRUE(r.ok) << r.error;
  const DriverState after = pc.ReadState();
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);

  r = pc.FarCall(pc.EntryAddress(FindEntry("SetColor")), {0x0103}, {});
  ASSERT_TRUE(r.ok) << r.error;
  r = pc.FarCall(pc.EntryAddress(FindEntry("GetColor")), {}, {});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.ax & 0xFF, DefaultColorMap.index[3]);

  r = pc.FarCall(pc.EntryAddress(FindEntry("GetScratchBuffer")), {}, {});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.ax, 0);
  EXPECT_EQ(r.dx, 0);
}

// Host code laid in the host block stands in for a misbehaving driver: the emulated PC
// tells on a CPU exception, a write outside the memory a call may write, and a return with
// the host's registers or stack changed.
TEST_F(EmulatedPcTest, ExceptionsStrayWritesAndBrokenConventionsAreCaught) {
  Load();
  const uint32_t code = sim::Machine::Linear(host, 0x800);
  const uint8_t divide[] = {0x31, 0xC0, 0xF6, 0xF0, 0xCB};  // xor ax,ax; div al; retf
  for (size_t i = 0; i < sizeof divide; ++i) m.Poke(code + i, divide[i]);
  CallReport r = pc.FarCall(FarPtr{0x800, host}, {}, {});
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("interrupt 00h"), std::string::npos) << r.error;

  // mov ax,0040h; mov es,ax; mov es:[0010h],al; retf
  const uint8_t stray[] = {0xB8, 0x40, 0x00, 0x8E, 0xC0, 0x26, 0xA2, 0x10, 0x00, 0xCB};
  for (size_t i = 0; i < sizeof stray; ++i)
    m.Poke(code + 0x100 + i, stray[i]);  // fresh code: not translated yet
  r = pc.FarCall(FarPtr{0x900, host}, {}, {});
  EXPECT_TRUE(r.ok) << r.error;
  ASSERT_EQ(m.violations.size(), 1u);
  EXPECT_NE(m.violations[0].find("0041:0000"), std::string::npos) << m.violations[0];  // linear 0410h
  m.violations.clear();

  const struct {
    uint16_t at;
    std::vector<uint8_t> code;
    const char* changed;
  } broken[] = {
      {0xA00, {0xBB, 0x34, 0x12, 0xCB}, "BX"},        // mov bx,1234h; retf
      {0xA10, {0x8C, 0xC8, 0x8E, 0xD8, 0xCB}, "DS"},  // mov ax,cs; mov ds,ax; retf
      {0xA20, {0xCA, 0x02, 0x00}, "SP"},              // retf 2 with nothing pushed
      {0xA30, {0x66, 0x31, 0xED, 0xCB}, "BP"},        // xor ebp,ebp; retf
      {0xA40, {0xB4, 0x0F, 0xCD, 0x10, 0xCB}, "BP"},  // mov ah,0Fh; int 10h; retf: the BIOS lost BP
  };
  for (const auto& b : broken) {
    for (size_t i = 0; i < b.code.size(); ++i) m.Poke(sim::Machine::Linear(host, b.at) + i, b.code[i]);
    r = pc.FarCall(FarPtr{b.at, host}, {}, {});
    EXPECT_FALSE(r.ok) << b.changed;
    EXPECT_NE(r.error.find(b.changed), std::string::npos) << r.error;
  }
}

}  // namespace
}  // namespace gm720::emulated
