/* The driver's DOS executable: a 32-byte MZ header, then the load image, one segment linked
 * at offset 0. The image carries every initial value: .bss is part of the loaded data, as
 * zeros in the file; only the private stack, which needs none, lies beyond it. The offsets
 * a host relies on are asserted here, so a layout mistake is a link error.
 */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(gm720_image_start)

gm720_mz_header_bytes = 0x20;

SECTIONS
{
  /* In the file, not in memory: placed far from the image so the addresses never meet. */
  .mz 0x100000 : AT(0)
  {
    SHORT(0x5A4D)                                     /* "MZ" */
    SHORT(gm720_file_bytes % 512)                     /* bytes in the last page */
    SHORT((gm720_file_bytes + 511) / 512)             /* pages, the last one partly used */
    SHORT(1)                                          /* relocations */
    SHORT(gm720_mz_header_bytes / 16)                 /* header paragraphs */
    SHORT(gm720_resident_paragraphs - gm720_image_end / 16)  /* extra paragraphs needed */
    SHORT(gm720_resident_paragraphs - gm720_image_end / 16)  /* and wanted */
    SHORT(gm720_data_start / 16)                      /* SS: the data paragraph */
    SHORT(gm720_stack_top - gm720_data_start)         /* SP: the top of the private stack */
    SHORT(0)                                          /* checksum */
    SHORT(0)                                          /* IP */
    SHORT(0)                                          /* CS */
    SHORT(0x1C)                                       /* relocation table */
    SHORT(0)                                          /* overlay */
    SHORT(gm720_name_pointer + 2)                     /* the name pointer's segment word */
    SHORT(0)
  }

  .image 0 : AT(gm720_mz_header_bytes)
  {
    KEEP(*(.image.header))
    gm720_code_start = .;
    KEEP(*(.text.thunks.slots))
    KEEP(*(.text.thunks))
    *(.text .text.*)

    /* The data area: the constant tables first, then what the driver writes, so that no
     * memory page the image writes holds code as well (emulators retranslate such pages).
     * The DriverInfo with the name right after it (the header points to this copy), then
     * the DriverState on the next 32-byte boundary. */
    . = ALIGN(16);
    gm720_data_start = .;
    *(.rodata .rodata.*)
    . = ALIGN(32) + 16;
    KEEP(*(.data.gm720_info))
    KEEP(*(.image.name))
    . = ALIGN(32);
    KEEP(*(.data.gm720_state))
    *(.data .data.*)
    *(.bss .bss.* COMMON)
    . = ALIGN(16);
    gm720_image_end = .;
  }

  /* The private stack follows the load image in memory but not in the file: a host gives it
   * room with the header's extra paragraphs, and the resident size keeps it. */
  .stack (NOLOAD) : { *(.stack) }

  .static_constructors : { *(.init_array*) *(.ctors*) *(.fini_array*) *(.dtors*) }
  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) }
}

gm720_file_bytes = gm720_mz_header_bytes + gm720_image_end;
/* The paragraph where the data begins, its paragraphs with the stack after them, and two to
 * spare. */
gm720_resident_paragraphs = ABSOLUTE(gm720_data_start / 16 + (gm720_stack_top - gm720_data_start) / 16 + 2);

ASSERT(SIZEOF(.mz) == gm720_mz_header_bytes, "the MZ header is two paragraphs")
ASSERT(gm720_image_start == 0x0000, "the jump to DriverInit is at 0")
ASSERT(gm720_name_pointer == 0x0003, "the name pointer is at 3")
ASSERT(gm720_notice == 0x0007, "the sign-on notice is at 7")
ASSERT(gm720_stubs == 0x0057, "the far-return stubs are at 0x57")
ASSERT(gm720_entry_table == 0x0073, "the EntryTable is at 0x73")
ASSERT(gm720_code_start == 0x00DB, "the code begins at 0xDB")
ASSERT(gm720_driver_init_thunk == 0x00DB, "DriverInit's way in begins the code")
ASSERT(gm720_state == ALIGN(gm720_driver_name_end, 32), "the DriverState follows the name")
ASSERT(gm720_driver_name == gm720_info + 16, "the name follows the DriverInfo")
ASSERT(gm720_stack_bottom == gm720_image_end, "the private stack follows the load image")
ASSERT(gm720_stack_top <= gm720_resident_paragraphs * 16, "the resident size keeps the private stack")
/* The thunks load ESP with the top itself: 0x10000 would leave SP 0 with the upper half set. */
ASSERT(gm720_stack_top < 0x10000, "the image and its stack fit one segment, the top below 0x10000")
ASSERT(SIZEOF(.static_constructors) == 0, "the image needs no static constructors")
