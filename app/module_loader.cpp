/*
 * Finds the emulated PC's module at run time, keeps its entry point for later calls, and hands the
 * image path to the loader it returns.
 */
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>

#include "app/image_module.h"

namespace gm720::app {

namespace {

// Where the command itself lies; empty when the system does not say.
std::filesystem::path CommandDir() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : self.parent_path();
}

}  // namespace

std::unique_ptr<host::Backend> LoadImageThroughModule(const std::string& path, std::string& error) {
  using Entry = host::ImageBackendLoader (*)();
  // Set only when both the module and its symbol are found, so a failed call searches again; the
  // module then stays open, since this points into it.
  static Entry entry = nullptr;
  if (entry == nullptr) {
    const std::filesystem::path dir = CommandDir();
    // Beside the command in a build, under the library folder once installed.
    std::string tried;
    for (const std::filesystem::path& candidate :
         {dir / kImageModuleName, dir / GM720_INSTALLED_MODULE_DIR / kImageModuleName}) {
      // RTLD_NOW makes an unresolved function fail here, where dlerror can report it, not midway
      // through a run.
      void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (module == nullptr) {
        tried += std::string(tried.empty() ? "" : "; ") + dlerror();
        continue;
      }
      entry = reinterpret_cast<Entry>(dlsym(module, "gm720_image_backend_loader"));
      if (entry != nullptr) break;
      tried += std::string(tried.empty() ? "" : "; ") + candidate.string() + " has no emulated PC";
      dlclose(module);
    }
    if (entry == nullptr) {
      error = "--image: cannot open the emulated PC (" + tried + ")";
      return nullptr;
    }
  }
  // The entry takes nothing and returns the loader, which the second call runs.
  return entry()(path, error);
}

}  // namespace gm720::app
