// gm720: run call scripts against the driver, list its entries, render the demo; --image
// runs GM720.DRV in the emulated PC instead.
#include <csignal>
#include <iostream>

#include "emulated/emulated_backend.h"
#include "host/command.h"

int main(int argc, char** argv) {
  // A reader that goes away (`| head`) is an output not written, said and given status 2, not
  // a death by SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  return gm720::host::RunCommand(argc, argv, std::cout, std::cerr, nullptr, &gm720::host::LoadEmulatedBackend);
}
