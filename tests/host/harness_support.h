#pragma once
// Helpers for the harness tests: a test driver that can misbehave on demand, a scratch
// directory, and readers for the files the harness writes.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "entries/dispatch.h"
#include "entries/entry_table.h"
#include "host/hosted_backend.h"
#include "host/report.h"
#include "host/runner.h"
#include "platform/platform.h"
#include "state/driver_state.h"

namespace gm720::host::testing {

// The real driver, except that NullEntry(a, b, c) becomes an instruction of the test:
//   a = 0 or 1: write byte c at offset b of bank 0x00 or 0x40 (inside the displayed rows)
//   a = 2: write byte c at offset b of the ScratchBuffer
//   a = 3: write byte c at 0040:b, memory the driver may not write
//   a = 4: write byte c at offset 0x4650 + b of bank 0x00, outside the displayed rows
//   a = 5: refuse the call, as the dispatcher refuses a wrong word count
inline DispatchResult TestDriver(int slot, const uint16_t* pushed, int count) {
  if (slot != FindEntry("NullEntry") || count != 3) return Dispatch(slot, pushed, count);
  const uint16_t a = pushed[0], b = pushed[1], c = pushed[2];
  const uint8_t byte = static_cast<uint8_t>(c);
  switch (a) {
    case 0:
    case 1:
      platform::PortWrite(platform::Port::BankRegister, a ? 0x7F : 0x3F);
      platform::VideoWrite(b, byte);
      break;
    case 2: platform::FarWrite8(FarAdd(info.scratchBuffer, b), byte); break;
    case 3: platform::FarWrite8(FarPtr{b, 0x0040}, byte); break;
    case 4:
      platform::PortWrite(platform::Port::BankRegister, 0x3F);
      platform::VideoWrite(static_cast<uint16_t>(0x4650 + b), byte);
      break;
    case 5: return DispatchResult{DispatchStatus::WrongWordCount, 0, 0};
    default: break;
  }
  return DispatchResult{DispatchStatus::Ok, 0, 0};
}

// A fresh directory under the test temporary directory, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps two test runs on one machine (two build trees, say) apart.
    std::string name = "gm720-" + std::to_string(getpid()) + "-" + std::string(info->test_suite_name()) + "-" +
                       info->name();
    for (char& c : name) c = c == '/' ? '_' : c;  // parameterised tests have slashes in their names
    path_ = std::filesystem::path(::testing::TempDir()) / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() { std::filesystem::remove_all(path_); }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  const std::string s = ReadText(path);
  return std::vector<uint8_t>(s.begin(), s.end());
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

struct Rgb {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // r, g, b
  uint32_t At(int x, int y) const {
    const uint8_t* p = &pixels[(size_t(y) * width + x) * 3];
    return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
  }
};

inline Rgb ReadPng(const std::string& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  Rgb out;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << "cannot read " << path << ": " << image.message;
    return out;
  }
  image.format = PNG_FORMAT_RGB;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr))
    ADD_FAILURE() << "cannot decode " << path << ": " << image.message;
  return out;
}

// Runs a script on the hosted PC; a ScriptError propagates.
struct Ran {
  RunResult run;
  Json report;
};

inline Ran RunText(const std::string& text, HostedBackend::DispatchFunction dispatch = &Dispatch) {
  HostedBackend backend(dispatch);
  Ran r;
  r.run = RunScript(ParseScript(text, "t.calls"), backend);
  r.report = BuildReport(r.run, backend);
  return r;
}

}  // namespace gm720::host::testing
