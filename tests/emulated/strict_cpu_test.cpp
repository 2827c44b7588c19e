// The emulated PC refuses what a 386 refuses, interrupts calls as a timer would and lets
// interrupts come back as carelessly as real services may: shown on small pieces of code
// laid in the host's block and far-called, as a misbehaving driver would run.
#include "emulated/strict_cpu.h"

#include <gtest/gtest.h>

#include <vector>

#include "emulated/emulated_pc.h"
#include "entries/entry_table.h"
#include "frame/driver_init.h"
#include "support/built_image.h"

namespace gm720::emulated {
namespace {

const MzFile& Image() { return gm720::testing::BuiltImage(); }

class StrictCpuTest : public ::testing::Test {
 protected:
  explicit StrictCpuTest(Strictness strictness = {}) : pc(Image(), 0x6D720, strictness) {
    host = m.HostAllocate(0x1000, sim::kOwnerHost).ax;
    pc.LoadImage(m.HostAllocate(Image().BlockParagraphs(), sim::kOwnerImage).ax);
  }

  // Lays `code` at host:at (fresh code each time: Unicorn has not translated it) and calls it;
  // it may push on the host's stack.
  CallReport Run(uint16_t at, const std::vector<uint8_t>& code) {
    m.violations.clear();
    for (size_t i = 0; i < code.size(); ++i) m.Poke(sim::Machine::Linear(host, at) + i, code[i]);
    const uint32_t stack = sim::Machine::Linear(kHostStackSegment, kHostStackTop - 0x40);
    return pc.FarCall(FarPtr{at, host}, {}, {sim::HostCell{stack, 0x40}});
  }

  EmulatedPc pc;
  sim::Machine& m = pc.Machine();
  uint16_t host = 0;
};

// Each line is one instruction between saving and restoring what it needs; the finding is
// the kind that text begins with, or none.
TEST_F(StrictCpuTest, RefusesWhatA386Refuses) {
  const struct {
    const char* what;
    std::vector<uint8_t> code;
    const char* finding;
  } cases[] = {
      // push bx; mov bx,0FFFFh; mov ax,[bx]; pop bx; retf
      {"word at FFFF", {0x53, 0xBB, 0xFF, 0xFF, 0x8B, 0x07, 0x5B, 0xCB}, "segment end passed at "},
      {"byte at FFFF", {0x53, 0xBB, 0xFF, 0xFF, 0x8A, 0x07, 0x5B, 0xCB}, nullptr},
      // mov al,[bx+1]: 16-bit addressing wraps to offset 0, which the 386 allows
      {"16-bit wrap", {0x53, 0xBB, 0xFF, 0xFF, 0x8A, 0x47, 0x01, 0x5B, 0xCB}, nullptr},
      // push ebx; mov ebx,10000h; mov al,[ebx]; pop ebx; retf
      {"32-bit address 10000",
       {0x66, 0x53, 0x66, 0xBB, 0x00, 0x00, 0x01, 0x00, 0x67, 0x8A, 0x03, 0x66, 0x5B, 0xCB},
       "address above FFFF at "},
      {"32-bit address FFFF",
       {0x66, 0x53, 0x66, 0xBB, 0xFF, 0xFF, 0x00, 0x00, 0x67, 0x8A, 0x03, 0x66, 0x5B, 0xCB},
       nullptr},
      // mov ax,[ebx] at FFFF: the word's second byte is past the end
      {"32-bit word at FFFF",
       {0x66, 0x53, 0x66, 0xBB, 0xFF, 0xFF, 0x00, 0x00, 0x67, 0x8B, 0x03, 0x66, 0x5B, 0xCB},
       "segment end passed at "},
      {"bswap", {0x66, 0x0F, 0xC8, 0xCB}, "not a 386 instruction at "},
      {"cmove", {0x0F, 0x44, 0xC0, 0xCB}, "not a 386 instruction at "},
      {"movzx", {0x0F, 0xB6, 0xC0, 0xCB}, nullptr},
      // push bx; mov bx,sp; mov ax,ss:[bx-2]; pop bx; retf: what the next interrupt overwrites
      {"below SP", {0x53, 0x89, 0xE3, 0x36, 0x8B, 0x47, 0xFE, 0x5B, 0xCB}, "access below SP at "},
      {"above SP", {0x53, 0x89, 0xE3, 0x36, 0x8B, 0x07, 0x5B, 0xCB}, nullptr},
  };
  uint16_t at = 0x800;
  for (const auto& c : cases) {
    const CallReport r = Run(at, c.code);
    at = static_cast<uint16_t>(at + 0x20);
    EXPECT_TRUE(r.ok) << c.what << ": " << r.error;
    if (c.finding == nullptr) {
      EXPECT_TRUE(m.violations.empty()) << c.what << ": " << m.violations.front();
      continue;
    }
    ASSERT_EQ(m.violations.size(), 1u) << c.what << ": " << (m.violations.empty() ? "" : m.violations.back());
    EXPECT_TRUE(m.violations[0].starts_with(c.finding)) << c.what << ": " << m.violations[0];
    // Where it ran, as CS:IP, and what.
    EXPECT_NE(m.violations[0].find(sim::Hex(host, 4) + ":"), std::string::npos) << m.violations[0];
  }
}

TEST(StrictCpuDecode, KnowsTheInstructionsTheFirst386Lacks) {
  const struct {
    std::vector<uint8_t> bytes;
    bool newer;
  } cases[] = {
      {{0x66, 0x0F, 0xC8}, true},        // bswap eax
      {{0x0F, 0xB1, 0xC8}, true},        // cmpxchg ax, cx
      {{0x0F, 0xC1, 0xC8}, true},        // xadd ax, cx
      {{0x0F, 0x44, 0xC1}, true},        // cmove ax, cx
      {{0x0F, 0xA2}, true},              // cpuid
      {{0x0F, 0x31}, true},              // rdtsc
      {{0x0F, 0x1F, 0x00}, true},        // nop word ptr [bx+si]
      {{0x0F, 0x0B}, true},              // ud2
      {{0x0F, 0x6F, 0xC1}, true},        // movq mm0, mm1
      {{0x90}, false},                   // nop
      {{0x0F, 0xB6, 0xC0}, false},       // movzx ax, al
      {{0x0F, 0xA3, 0xC8}, false},       // bt ax, cx
      {{0x0F, 0xA4, 0xC0, 0x01}, false}, // shld ax, ax, 1
      {{0x0F, 0x94, 0xC0}, false},       // sete al
      {{0x0F, 0xBC, 0xC0}, false},       // bsf ax, ax
      {{0x66, 0x0F, 0xAF, 0xC1}, false}, // imul eax, ecx
      {{0x60}, false},                   // pusha
      {{0xF3, 0xAB}, false},             // rep stosw
  };
  for (const auto& c : cases) {
    const DecodedInstruction d = DecodeInstruction(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(d.length, c.bytes.size()) << d.text;
    EXPECT_EQ(d.newerThan386, c.newer) << d.text;
  }
}

// push bx, si, di, bp; movzx esp,sp; cld; mov ah,0Fh; int 10h; pushf; pop ax;
// mov edx,esp; shr edx,16; pop bp, di, si, bx; retf: AX the flags after the service, DX the
// upper half of ESP.
const std::vector<uint8_t> kFlagsAfterInt10 = {0x53, 0x56, 0x57, 0x55, 0x66, 0x0F, 0xB7, 0xE4, 0xFC, 0xB4,
                                               0x0F, 0xCD, 0x10, 0x9C, 0x58, 0x66, 0x89, 0xE2, 0x66, 0xC1,
                                               0xEA, 0x10, 0x5D, 0x5F, 0x5E, 0x5B, 0xCB};
constexpr uint16_t kDirectionFlag = 0x0400;

TEST_F(StrictCpuTest, HostileInterruptsComeBackWithTheDirectionFlagSetAndGarbageAboveSp) {
  const CallReport r = Run(0x800, kFlagsAfterInt10);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(r.ax & kDirectionFlag);
  EXPECT_NE(r.dx, 0);
}

class KindInterruptsTest : public StrictCpuTest {
 protected:
  KindInterruptsTest() : StrictCpuTest(Strictness{.hostileInterrupts = false}) {}
};

TEST_F(KindInterruptsTest, LeaveBothAlone) {
  const CallReport r = Run(0x800, kFlagsAfterInt10);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_FALSE(r.ax & kDirectionFlag);
  EXPECT_EQ(r.dx, 0);
}

// push cx; mov cx,4000h; loop $; pop cx; retf, with interrupts as the host left them (on),
// or between CLI and STI.
TEST_F(StrictCpuTest, TimerInterruptsLeaveTheirFrameBelowSpUnlessInterruptsAreOff) {
  const std::vector<uint8_t> on = {0x51, 0xB9, 0x00, 0x40, 0xE2, 0xFE, 0x59, 0xCB};
  const std::vector<uint8_t> off = {0x51, 0xFA, 0xB9, 0x00, 0x40, 0xE2, 0xFE, 0xFB, 0x59, 0xCB};
  // What a far call leaves below the host's SP: the return address, CX, then free stack.
  const uint32_t below = sim::Machine::Linear(kHostStackSegment, kHostStackTop - 4 - 2);
  const auto fill = [&] {
    for (uint32_t i = 1; i <= 256; ++i) m.Poke(below - i, 0x5A);
  };
  const auto untouched = [&] {
    int same = 0;
    for (uint32_t i = 1; i <= 256; ++i) same += m.Peek(below - i) == 0x5A;
    return same;
  };
  // One may come before the CLI; none after it, where eight would be due.
  uint64_t before = pc.TimerInterrupts();
  ASSERT_TRUE(Run(0x800, off).ok);
  EXPECT_LE(pc.TimerInterrupts(), before + 1);

  fill();
  before = pc.TimerInterrupts();
  ASSERT_TRUE(Run(0x820, on).ok);
  EXPECT_GE(pc.TimerInterrupts(), before + 4);  // 16,384 instructions, one about every 2,000
  EXPECT_LT(untouched(), 16);                    // random bytes, a few of them 5A by chance
}

// The same loop on the private stack, 16 bytes above its bottom: an interrupt's frame runs
// into the image's data, and the call's stack use says how deep.
TEST_F(StrictCpuTest, AnInterruptFramePastThePrivateStackIsAFinding) {
  const uint16_t image = pc.ImageSegment();
  const uint16_t sp = static_cast<uint16_t>(Image().loadImage.size() + 16);
  // push bx; push cx; mov ax,ss; mov dx,sp; mov bx,IMAGE; mov ss,bx; mov sp,SP;
  // mov cx,4000h; loop $; mov ss,ax; mov sp,dx; pop cx; pop bx; retf
  const uint8_t ih = static_cast<uint8_t>(image >> 8), il = static_cast<uint8_t>(image);
  const uint8_t sh = static_cast<uint8_t>(sp >> 8), sl = static_cast<uint8_t>(sp);
  const std::vector<uint8_t> code = {0x53, 0x51, 0x8C, 0xD0, 0x89, 0xE2, 0xBB, il,   ih,   0x8E, 0xD3, 0xBC, sl,
                                     sh,   0xB9, 0x00, 0x40, 0xE2, 0xFE, 0x8E, 0xD0, 0x89, 0xD4, 0x59, 0x5B, 0xCB};
  const CallReport r = Run(0x800, code);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_FALSE(m.violations.empty());
  EXPECT_TRUE(m.violations[0].starts_with("interrupt frame below the private stack at ")) << m.violations[0];
  EXPECT_EQ(r.stackUse, pc.StackReserve() - 16 + Strictness{}.timerFrameBytes);
  EXPECT_EQ(pc.DeepestStackUse(), r.stackUse);
}

// A point list whose y word begins at offset FFFF (DrawPointList reads the first pair
// whatever the count): the image takes that byte and the one at offset 0, as the hosted build
// does, and never reaches past the segment's end.
TEST_F(StrictCpuTest, TheImageReadsAWordAtFFFFByteByByte) {
  const uint32_t rec = sim::Machine::Linear(host, 0);
  m.PokeWord(rec + 6, kSignatureQuiet);
  ASSERT_TRUE(pc.DriverInit(FarPtr{0, host}, {sim::HostCell{rec, 10}}).ok);
  const std::vector<sim::HostCell> cells{{sim::Machine::Linear(host, 0x100), 4}};
  ASSERT_TRUE(pc.FarCall(pc.EntryAddress(FindEntry("OpenGraphics")), {host, 0x100, 1, host, 0x102}, cells).ok);
  // The pair at 0100:FFFD, inside the host's block.
  const uint32_t points = sim::Machine::Linear(0x0100, 0xFFFD);
  ASSERT_GE(points, sim::Machine::Linear(host, 0));
  m.PokeWord(points, 100);
  m.Poke(points + 2, 50);
  m.violations.clear();
  const CallReport r = pc.FarCall(pc.EntryAddress(FindEntry("DrawPointList")), {1, 0x0100, 0xFFFD}, {});
  ASSERT_TRUE(r.ok) << r.error;
  for (const std::string& v : m.violations) ADD_FAILURE() << v;
}

}  // namespace
}  // namespace gm720::emulated
