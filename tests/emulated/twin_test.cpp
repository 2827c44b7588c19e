// The image and the hosted build agree call for call, with no finding on either PC: on every
// call script of the project, run exactly as `gm720 run` runs it, and on seeded random
// sequences within and beyond the limits, in shards that run side by side.
#include "emulated/twin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "emulated/emulated_backend.h"
#include "host/harness_support.h"
#include "host/hosted_backend.h"
#include "host/report.h"
#include "host/runner.h"
#include "platform/platform.h"

namespace gm720::host {
namespace {

using testing::ReadText;

emulated::MzFile Image() {
  std::string error;
  std::optional<emulated::MzFile> mz = emulated::ReadMz(GM720_IMAGE_FILE, error);
  EXPECT_TRUE(mz.has_value()) << error;
  return mz.value_or(emulated::MzFile{});
}

class TwinTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { image_ = new EmulatedBackend(Image()); }
  static void TearDownTestSuite() {
    delete image_;
    image_ = nullptr;
  }

  HostedBackend hosted;
  static EmulatedBackend* image_;
};

EmulatedBackend* TwinTest::image_ = nullptr;

// A timer interrupt at the deepest point of any call so far still leaves a third of the
// private stack's reserve for whatever interrupt handlers chain behind it.
void ExpectStackWithinReserve(const emulated::EmulatedPc& pc) {
  EXPECT_LE(pc.DeepestStackUse() + pc.StackReserve() / 3, pc.StackReserve())
      << "the deepest use of the private stack, " << pc.DeepestStackUse() << " of " << pc.StackReserve() << " bytes";
  EXPECT_GT(pc.TimerInterrupts(), 0u);
}

// What a host can read back of each call.
std::string Calls(const RunResult& run) {
  std::string text;
  for (const CallRecord& c : run.calls) {
    text += std::to_string(c.line) + " " + c.entry + " " + std::to_string(c.ax) + ":" + std::to_string(c.dx);
    for (const OutCell& out : c.outs)
      for (uint8_t b : out.bytes) text += " " + std::to_string(b);
    text += "\n";
  }
  return text;
}

// Every call script of the project, directives, own DriverInit and large call data
// included: both builds run what the hosted run alone runs, and agree on all of it.
TEST_F(TwinTest, CallScriptsAgreeCallForCall) {
  int scripts = 0;
  for (const char* dir : {"examples", "tests"}) {
    for (const auto& file :
         std::filesystem::recursive_directory_iterator(std::filesystem::path(GM720_SOURCE_DIR) / dir)) {
      if (file.path().extension() != ".calls") continue;
      ++scripts;
      const Script script = ParseScript(ReadText(file.path()), file.path().filename().string());
      const RunResult alone = RunScriptUntilError(script, hosted);
      TwinBackend twin(hosted, *image_);
      const RunResult both = RunScriptUntilError(script, twin);
      EXPECT_FALSE(both.error.has_value()) << both.error->what();
      for (const Violation& v : both.violations) ADD_FAILURE() << script.name << ": " << ViolationText(v);
      EXPECT_EQ(Calls(both), Calls(alone)) << script.name;
    }
  }
  EXPECT_GT(scripts, 0);
  ExpectStackWithinReserve(image_->Pc());
}

// A fault in one build: the hosted NullEntry here writes a pixel the image's does not.
TEST_F(TwinTest, ADifferenceStopsTheRunAtItsCall) {
  HostedBackend misbehaving([](int slot, const uint16_t* pushed, int count) {
    if (slot == FindEntry("NullEntry")) {
      platform::PortWrite(platform::Port::BankRegister, 0x3F);
      platform::VideoWrite(5, 0xAA);
    }
    return Dispatch(slot, pushed, count);
  });
  TwinBackend twin(misbehaving, *image_);
  const Script script = ParseScript("OpenGraphics out 1 out\nNullEntry 0 0 0\nSetColor 3\n", "t.calls");
  const RunResult run = RunScriptUntilError(script, twin);
  ASSERT_TRUE(run.error.has_value());
  EXPECT_EQ(run.error->line(), 2);
  EXPECT_NE(std::string(run.error->what()).find("the builds differ: video memory: bank 0x00 offset 0005"),
            std::string::npos)
      << run.error->what();
  EXPECT_EQ(run.calls.size(), 2u);  // DriverInit and OpenGraphics ran before it
}

struct Shard {
  bool beyond;
  uint32_t first, count;
};

class TwinSequences : public TwinTest, public ::testing::WithParamInterface<Shard> {};

TEST_P(TwinSequences, AgreeWithoutFindings) {
  const Shard s = GetParam();
  const SequenceRun run = CompareSequences(hosted, *image_, s.first, s.count, SequenceOptions{s.beyond, 24});
  EXPECT_TRUE(run.passed) << "seed " << run.seed << ": " << run.failure << "\n" << run.script;
  EXPECT_EQ(run.sequences, s.count);
  RecordProperty("instructions", std::to_string(run.instructions));
  ExpectStackWithinReserve(image_->Pc());
}

std::vector<Shard> Shards(bool beyond, uint32_t first, uint32_t count, uint32_t per) {
  std::vector<Shard> shards;
  for (uint32_t s = first; s < first + count; s += per) shards.push_back(Shard{beyond, s, per});
  return shards;
}

std::string ShardName(const ::testing::TestParamInfo<Shard>& info) {
  return "seeds_" + std::to_string(info.param.first) + "_to_" +
         std::to_string(info.param.first + info.param.count - 1);
}

// Under the sanitizers, as the hosted side runs here: 300 sequences of each kind.
INSTANTIATE_TEST_SUITE_P(Within, TwinSequences, ::testing::ValuesIn(Shards(false, 1, 300, 50)), ShardName);
INSTANTIATE_TEST_SUITE_P(Beyond, TwinSequences, ::testing::ValuesIn(Shards(true, 100001, 300, 25)),
                         ShardName);

}  // namespace
}  // namespace gm720::host
