#pragma once
// How gm720 finds the emulated PC: a module of its own (Unicorn and tens of thousands of
// relocations with it), opened only by a run that has an image to run.
#include <memory>
#include <string>

#include "host/command.h"

// The module's one entry point.
extern "C" gm720::host::ImageBackendLoader gm720_image_backend_loader();

namespace gm720::app {

// The module's file name, looked for beside the command and where it is installed.
inline constexpr const char* kImageModuleName = "gm720-emulated.so";

// Opens the module and makes the emulated PC with the image at `path`, or says why not.
std::unique_ptr<host::Backend> LoadImageThroughModule(const std::string& path, std::string& error);

}  // namespace gm720::app
