// gm720-vga-mode-include: the driver's VGA mode table as a nasm include, so that the DOS
// program that shows the mode on a stock DOSBox loads exactly the driver's values.
//   gm720-vga-mode-include FILE     write the include
//   gm720-vga-mode-include --rgb    print the four pixel values' colours as a VGA shows them
#include <cstdio>
#include <cstring>
#include <string>

#include "adapter_vga/mode_table.h"

namespace {

using gm720::vga::kMode720x400;

std::string Bytes(const char* label, const uint8_t* bytes, int count) {
  std::string line = std::string(label) + ":";
  char hex[16];
  for (int i = 0; i < count; ++i) {
    std::snprintf(hex, sizeof hex, "%s0x%02X", i ? ", " : " db ", bytes[i]);
    line += hex;
  }
  return line + "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gm720-vga-mode-include FILE | --rgb\n");
    return 2;
  }
  const gm720::vga::ModeTable& t = kMode720x400;
  if (std::strcmp(argv[1], "--rgb") == 0) {
    // A DAC component of 6 bits widened to 8 as the VGA's output does: its top bits repeated.
    for (const auto& colour : t.dac) {
      for (uint8_t c : colour) std::printf("%02X", (c << 2) | (c >> 4));
      std::printf("\n");
    }
    return 0;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  std::string text = "; The driver's VGA mode table (src/adapter_vga/mode_table.h), written by\n"
                     "; gm720-vga-mode-include: the registers in the order the table keeps them.\n";
  char misc[48];
  std::snprintf(misc, sizeof misc, "mode_misc equ 0x%02X\n", t.misc);
  text += misc;
  text += Bytes("mode_sequencer", t.sequencer, gm720::vga::ModeTable::kSequencer);
  text += Bytes("mode_crtc", t.crtc, gm720::vga::ModeTable::kCrtc);
  text += Bytes("mode_graphics", t.graphics, gm720::vga::ModeTable::kGraphics);
  text += Bytes("mode_attribute", t.attribute, gm720::vga::ModeTable::kAttribute);
  text += Bytes("mode_dac", &t.dac[0][0], 3 * gm720::vga::ModeTable::kColors);
  char counts[160];
  std::snprintf(counts, sizeof counts,
                "mode_sequencer_count equ %d\nmode_crtc_count equ %d\nmode_graphics_count equ %d\n"
                "mode_attribute_count equ %d\nmode_dac_count equ %d\nmode_plane_bytes equ %d\n",
                gm720::vga::ModeTable::kSequencer, gm720::vga::ModeTable::kCrtc, gm720::vga::ModeTable::kGraphics,
                gm720::vga::ModeTable::kAttribute, 3 * gm720::vga::ModeTable::kColors, gm720::vga::kPlaneBytesShown);
  text += counts;
  const bool written = std::fputs(text.c_str(), out) >= 0;
  return std::fclose(out) == 0 && written ? 0 : 1;
}
