# The driver core: its rooms and how it compiles for real mode. cmake/Sources.cmake
# includes this once, for the top CMakeLists.txt and for the playground's web/CMakeLists.txt;
# the image's directory and the two checks of the core take their lists from here.

# The rooms under src/, bottom first. Code in a room includes only its own room and the
# rooms before it (tools/check-room-order). platform/ is the seam the core calls; its
# hosted/ and dos/ implementations belong to the builds, not to the core.
set(GM720_ROOMS platform state adapter adapter_vga fonts raster world shapes text cursor frame entries)

# Around the core, bottom first as well: the harness, and the boards above it, which use the
# harness and the entry table and nothing else of the core (tools/check-room-order holds
# them to that order with the core's rooms beneath).
set(GM720_HOST_ROOMS host board)

# The core's sources are those of every room after platform/.
set(GM720_CORE_DIRS ${GM720_ROOMS})
list(REMOVE_ITEM GM720_CORE_DIRS platform)

# Real mode on a 386 or later, freestanding: the image's core and the check that the core
# compiles on its own.
set(GM720_REAL_MODE_FLAGS
    -m16 -march=i386 -Os -mregparm=3 -fomit-frame-pointer -ffreestanding -fno-exceptions -fno-rtti -fno-pic -fno-pie
    -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-threadsafe-statics
    -fno-use-cxa-atexit -fno-stack-protector -fcf-protection=none
    -mpreferred-stack-boundary=2 -mgeneral-regs-only -ffunction-sections -fdata-sections)
