// The core's profile counters count costs; they are written out only where a coverage run
// asks for it with LLVM_PROFILE_FILE, not as default.profraw wherever a fuzzer or the tool
// happens to run.
#include <cstdlib>

extern "C" void __llvm_profile_set_filename(const char* name);

namespace {

const bool kProfileFileChosen = [] {
  if (std::getenv("LLVM_PROFILE_FILE") == nullptr) __llvm_profile_set_filename("/dev/null");
  return true;
}();

}  // namespace
