// The image and the hosted build agree call for call: on the example scripts, on scripts
// that reach every built entry, and on seeded random sequences within and beyond the limits.
#include "host/emulated/twin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/emulated/call_sequences.h"
#include "host/emulated/emulated_backend.h"
#include "host/hosted_backend.h"
#include "host/runner.h"

namespace gm720::host {
namespace {

emulated::MzFile Image() {
  std::string error;
  std::optional<emulated::MzFile> mz = emulated::ReadMz(GM720_IMAGE_FILE, error);
  EXPECT_TRUE(mz.has_value()) << error;
  return mz.value_or(emulated::MzFile{});
}

class TwinTest : public ::testing::Test {
 protected:
  // One emulated backend serves the whole suite, while each test gets its own hosted one. Both
  // calls run once, before the first test and after the last.
  static void SetUpTestSuite() { image_ = new EmulatedBackend(Image()); }
  static void TearDownTestSuite() {
    delete image_;
    image_ = nullptr;
  }

  HostedBackend hosted;
  static EmulatedBackend* image_;
};

EmulatedBackend* TwinTest::image_ = nullptr;

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every call script of the project: the examples and any the tests keep as files.
TEST_F(TwinTest, CallScriptsAgreeCallForCall) {
  int scripts = 0;
  for (const char* dir : {"examples", "tests"}) {
    for (const auto& file :
         std::filesystem::recursive_directory_iterator(std::filesystem::path(GM720_SOURCE_DIR) / dir)) {
      if (file.path().extension() != ".calls") continue;
      ++scripts;
      const Script script = ParseScript(ReadText(file.path()), file.path().filename().string());
      Twin twin(hosted, *image_);
      const std::vector<Statement>& all = script.statements;
      // A script that opens with its own DriverInit chooses the signature for the start; any other
      // script gets a fixed one.
      const bool ownInit = !all.empty() && all.front().kind == StatementKind::DriverInit;
      TwinStep step = twin.Start(ownInit ? all.front().a : 0xA55A);
      // If the two sides already differ at the start, comparing calls means little, so the whole
      // test ends here.
      ASSERT_TRUE(step.same) << step.difference;
      for (const Statement& s : all) {
        step = twin.Step(s);
        EXPECT_TRUE(step.same) << script.name << ":" << s.line << ": " << step.difference;
        // The message after EXPECT_TRUE is built only on failure, so front() is never called on an
        // empty list.
        EXPECT_TRUE(step.violations.empty()) << script.name << ":" << s.line << ": " << step.violations.front();
        // After the first difference the two sides no longer share a state, and later ones would
        // only repeat it.
        if (!step.same) break;
      }
    }
  }
  EXPECT_GT(scripts, 0);
}

TEST_F(TwinTest, RandomSequencesWithinTheLimitsAgreeWithoutFindings) {
  // A failure prints the seed, the length of the failing prefix and the script itself, which is
  // what one needs to replay it. Within the limits the sequences must also cause no violation.
  const SequenceRun run = CompareSequences(hosted, *image_, 1, 30, SequenceOptions{false, 24});
  EXPECT_TRUE(run.same) << "seed " << run.seed << ", first " << run.failingPrefix
                        << " calls: " << run.difference << "\n" << run.script;
  EXPECT_EQ(run.violations, 0u) << run.firstViolation;
  // Goes into the test's result record, not its verdict.
  RecordProperty("instructions", std::to_string(run.instructions));
}

TEST_F(TwinTest, RandomSequencesBeyondTheLimitsAgree) {
  // Violations are to be expected once calls go beyond the limits, so only agreement is checked:
  // both sides must respond to the same bad call in the same way.
  const SequenceRun run = CompareSequences(hosted, *image_, 100001, 10, SequenceOptions{true, 24});
  EXPECT_TRUE(run.same) << "seed " << run.seed << ", first " << run.failingPrefix
                        << " calls: " << run.difference << "\n" << run.script;
}

}  // namespace
}  // namespace gm720::host
