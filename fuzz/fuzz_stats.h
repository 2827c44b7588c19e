#pragma once
// What a fuzzing process has done, for `tools/dev fuzz` to add up: with GM720_FUZZ_STATS
// set to a directory, each process keeps a file there named after its process id, holding
// "calls N", rewritten every second and at exit (a process a finding ends keeps what it
// last wrote).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace gm720::fuzz {

class FuzzStats {
 public:
  void Add(uint64_t calls) {
    calls_ += calls;
    const auto now = std::chrono::steady_clock::now();
    if (now - written_ >= std::chrono::seconds(1)) Write();
  }

  void Write() {
    written_ = std::chrono::steady_clock::now();
    const char* dir = std::getenv("GM720_FUZZ_STATS");
    if (dir == nullptr || *dir == '\0') return;
    const std::string path = std::string(dir) + "/" + std::to_string(getpid());
    if (FILE* f = std::fopen((path + ".tmp").c_str(), "w")) {
      std::fprintf(f, "calls %llu\n", static_cast<unsigned long long>(calls_));
      std::fclose(f);
      std::rename((path + ".tmp").c_str(), path.c_str());
    }
  }

 private:
  uint64_t calls_ = 0;
  std::chrono::steady_clock::time_point written_{};
};

}  // namespace gm720::fuzz
