// gm720_entry_reference FILE: writes the manual's entry reference (docs/entries.md) from the
// EntryTable and the entry pages.
#include <fstream>
#include <iostream>

#include "host/entry_reference.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: gm720_entry_reference FILE\n";
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << gm720::host::EntryReferenceMarkdown();
  out.close();
  if (!out) {
    std::cerr << "gm720_entry_reference: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
