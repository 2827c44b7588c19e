// The emulated PC as the module gm720 opens for `run --image`: all it gives is the loader of
// EmulatedBackend, under a name with C linkage that dlsym can find. Everything else it
// needs (the harness, the simulated PC) is the command's own, exported by the command.
#include "app/image_module.h"

#include "emulated/emulated_backend.h"

extern "C" gm720::host::ImageBackendLoader gm720_image_backend_loader() { return &gm720::host::LoadEmulatedBackend; }
