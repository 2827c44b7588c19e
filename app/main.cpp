// gm720: run call scripts against the driver, list its entries, render the demo; --image
// runs GM720.DRV in the emulated PC instead, which the command opens only then. `gm720 board`
// converts a board's Gerber and drill files into a call script.
#include <csignal>
#include <iostream>
#include <string_view>

#include "app/image_module.h"
#include "board/board_command.h"
#include "host/command.h"

int main(int argc, char** argv) {
  // A reader that goes away (`| head`) is an output not written, said and given status 2, not
  // a death by SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  if (argc > 1 && std::string_view(argv[1]) == "board")
    return gm720::board::BoardCommand(argc - 1, argv + 1, std::cout, std::cerr);
  return gm720::host::RunCommand(argc, argv, std::cout, std::cerr, nullptr, &gm720::app::LoadImageThroughModule);
}
