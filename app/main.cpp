// gm720: run call scripts against the driver, list its entries, render the demo.
#include <iostream>

#include "host/command.h"

int main(int argc, char** argv) { return gm720::host::RunCommand(argc, argv, std::cout, std::cerr); }
