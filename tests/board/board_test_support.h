#pragma once
// Runs a converted board on the hosted driver and gives back its screen.
#include <gtest/gtest.h>

#include <string>

#include "board/board_calls.h"
#include "board/excellon_reader.h"
#include "board/gerber_reader.h"
#include "host/hosted_backend.h"
#include "host/picture.h"
#include "host/runner.h"
#include "host/script.h"

namespace gm720::board::testing {

inline Layer ReadGerberText(const std::string& text) {
  Layer layer;
  ReadError error;
  EXPECT_TRUE(ReadGerber(text, "test.gbr", layer, error)) << error.Text();
  return layer;
}

// The screen the script draws; a run with violations fails the test.
inline host::Screen DrawnScreen(const std::string& script) {
  host::HostedBackend backend;
  const host::RunResult run = host::RunScript(host::ParseScript(script, "board.calls"), backend);
  EXPECT_TRUE(run.violations.empty());
  return host::DecodeScreen(backend.VideoMemory());
}

inline int Lit(const host::Screen& s) {
  int n = 0;
  for (uint8_t v : s) n += v != 0;
  return n;
}

}  // namespace gm720::board::testing
