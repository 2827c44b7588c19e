// `gm720 run --image FILE`: the call script runs on the image, every output of the hosted
// run is written the same, and the report adds each call's instructions.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "emulated/emulated_backend.h"
#include "host/call_watch_check.h"
#include "host/harness_support.h"
#include "host/command.h"

namespace gm720::host {
namespace {

using testing::ReadText;

TEST(RunImage, WritesWhatTheHostedRunWritesAndCountsInstructions) {
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / ("gm720-run-image-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string script = (dir / "s.calls").string();
  std::ofstream(script) << "OpenGraphics out 2 out\nSetColor 4\nMoveTo 3 4\nGetScratchBuffer\n";

  std::string files[2][3];
  nlohmann::json reports[2];
  for (int image = 0; image < 2; ++image) {
    const std::string tag = image ? "image" : "hosted";
    for (int k = 0; k < 3; ++k) files[image][k] = (dir / (tag + std::to_string(k))).string();
    // clang-format off
    std::vector<std::string> args = {"gm720", "run", script, "--vram", files[image][0], "--port-log", files[image][1],
                                     "--scratch", files[image][2], "--report", (dir / (tag + ".json")).string()};
    // clang-format on
    if (image) args.insert(args.end(), {"--image", GM720_IMAGE_FILE});
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    ASSERT_EQ(RunCommand(static_cast<int>(argv.size()), argv.data(), out, err, nullptr, &LoadEmulatedBackend), 0)
        << err.str();
    reports[image] = nlohmann::json::parse(ReadText((dir / (tag + ".json")).string()));
  }
  for (int k = 0; k < 3; ++k) EXPECT_EQ(ReadText(files[0][k]), ReadText(files[1][k])) << k;
  const nlohmann::json& calls = reports[1]["calls"];
  ASSERT_EQ(calls.size(), 5u);  // the harness's DriverInit and the four calls
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_GT(calls[i]["instructions"].get<uint64_t>(), 0u) << i;
    EXPECT_FALSE(reports[0]["calls"][i].contains("instructions"));
    // Every call runs on the private stack, a timer interrupt's frame below its deepest point.
    EXPECT_GT(calls[i].value("stackUse", 0), 256) << i;
    EXPECT_FALSE(reports[0]["calls"][i].contains("stackUse"));
    if (i > 0) {
      EXPECT_EQ(calls[i]["out"], reports[0]["calls"][i]["out"]) << i;
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(RunImage, AFileThatIsNoImageIsAUsageError) {
  // This test creates no x.calls, so the expected message also depends on the image being judged
  // before a missing script is reported.
  const char* argv[] = {"gm720", "run", "x.calls", "--image", GM720_SOURCE_DIR "/README.md"};
  std::ostringstream out, err;
  EXPECT_EQ(RunCommand(5, argv, out, err, nullptr, &LoadEmulatedBackend), kExitUsage);
  EXPECT_NE(err.str().find("not an MZ executable"), std::string::npos) << err.str();
  // Without an emulated PC the command says so.
  std::ostringstream out2, err2;
  EXPECT_EQ(RunCommand(5, argv, out2, err2), kExitUsage);
  EXPECT_NE(err2.str().find("no emulated PC"), std::string::npos) << err2.str();
}

// The image's pixels changed per call come from the blocks the emulated PC found written
// when it stored the window back into its banks.
TEST(RunImage, PixelsChangedFromWrittenBlocksAsFromWholeBanks) {
  std::string error;
  const std::unique_ptr<Backend> image = LoadEmulatedBackend(GM720_IMAGE_FILE, error);
  ASSERT_NE(image, nullptr) << error;
  EXPECT_GT(testing::ExpectWrittenBlocksFindEveryChange(ReadText(GM720_SOURCE_DIR "/examples/demo.calls"), *image), 5);
  EXPECT_GE(testing::ExpectWrittenBlocksFindEveryChange(testing::kUndoing, *image), 7);
}

}  // namespace
}  // namespace gm720::host
