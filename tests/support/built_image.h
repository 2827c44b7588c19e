#pragma once
// GM720.DRV as this build assembled it, read once for every test of the emulated PC that
// runs it; a missing or damaged file fails the test that asked and gives an empty image.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "emulated/mz_file.h"

namespace gm720::testing {

inline const emulated::MzFile& BuiltImage() {
  static const emulated::MzFile image = [] {
    std::string error;
    std::optional<emulated::MzFile> mz = emulated::ReadMz(GM720_IMAGE_FILE, error);
    if (!mz) ADD_FAILURE() << error;
    return mz.value_or(emulated::MzFile{});
  }();
  return image;
}

}  // namespace gm720::testing
