// Writes the assembly of the image's first bytes and of one thunk per slot, from the same
// constant tables the hosted build uses: the jump to DriverInit, the name pointer, the
// sign-on notice, the far-return stubs, the EntryTable, the name, and for each slot the bytes
// its far return removes.
#include <cstdio>

#include "entries/entry_table.h"
#include "frame/image_layout.h"
#include "platform/dos/image_abi.h"
#include "platform/platform_types.h"
#include "state/driver_state.h"

namespace {

void Bytes(std::FILE* out, const unsigned char* bytes, int count) {
  for (int i = 0; i < count; ++i)
    std::fprintf(out, "%s0x%02X%s", i % 16 == 0 ? "    .byte " : "", bytes[i],
                 (i % 16 == 15 || i == count - 1) ? "\n" : ", ");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.S\n", argv[0]);
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  using namespace gm720;
  std::fprintf(out,
               "/* Written by gen_image_header from the EntryTable and the image layout. */\n"
               "    .code16\n"
               "    .section .image.header, \"awx\"\n"
               "    .globl gm720_image_start, gm720_name_pointer, gm720_notice, gm720_stubs, "
               "gm720_entry_table\n"
               "gm720_image_start:\n"
               "    .byte 0xE9\n"
               "    .word gm720_driver_init_thunk - (gm720_image_start + 3)\n"
               "gm720_name_pointer:\n"
               "    .word gm720_driver_name\n"
               "    .word 0                     /* the segment: the image's one fix-up */\n"
               "gm720_notice:\n");
  Bytes(out, reinterpret_cast<const unsigned char*>(SignOnNotice), 80);
  std::fprintf(out, "gm720_stubs:\n");
  Bytes(out, FarReturnStubs.bytes, 28);
  std::fprintf(out, "gm720_entry_table:\n");
  for (int slot = 0; slot < kEntryCount; ++slot)
    std::fprintf(out, "    .word gm720_thunk_%d    /* %s */\n", slot, EntryTable[slot].name);

  std::fprintf(out,
               "\n    .section .text.thunks.slots, \"ax\"\n"
               "    .globl gm720_driver_init_thunk\n"
               "gm720_driver_init_thunk:\n"
               "    movw $0x%04X, %%ax\n"
               "    movw $4, %%dx\n"
               "    jmp gm720_thunk_common\n",
               static_cast<unsigned>(kDriverInitSlot));
  for (int slot = 0; slot < kEntryCount; ++slot)
    std::fprintf(out,
                 "gm720_thunk_%d:    /* %s */\n"
                 "    movw $%d, %%ax\n"
                 "    movw $%d, %%dx\n"
                 "    jmp gm720_thunk_common\n",
                 slot, EntryTable[slot].name, slot, EntryTable[slot].argBytes);
  // The name the header points to, placed right after the DriverInfo by the linker script.
  std::fprintf(out,
               "\n    .section .image.name, \"aw\"\n"
               "    .globl gm720_driver_name, gm720_driver_name_end\n"
               "gm720_driver_name:\n");
  Bytes(out, reinterpret_cast<const unsigned char*>(DriverName), sizeof DriverName);
  std::fprintf(out, "gm720_driver_name_end:\n");
  // The video window's segment, for the thunks that load GS with it.
  std::fprintf(out,
               "\n    .globl gm720_video_segment\n"
               "    .set gm720_video_segment, 0x%04X\n",
               static_cast<unsigned>(platform::kVideoSegment));
  std::fprintf(out, "\n    .section .note.GNU-stack, \"\", @progbits\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
