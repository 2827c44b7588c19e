# Which files make each hosted library, by folder, so that adding a unit never means editing
# a build file. Read by the top CMakeLists.txt and by the playground's web/CMakeLists.txt;
# the paths are the project's own, so the project also builds as a subdirectory of another.
include(${CMAKE_CURRENT_LIST_DIR}/Core.cmake)
get_filename_component(GM720_ROOT ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)

set(GM720_CORE_SOURCES "")
set(GM720_CORE_HEADERS "")
foreach(dir IN LISTS GM720_CORE_DIRS)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${GM720_ROOT}/src/${dir}/*.cpp)
  list(APPEND GM720_CORE_SOURCES ${found})
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${GM720_ROOT}/src/${dir}/*.h)
  list(APPEND GM720_CORE_HEADERS ${found})
endforeach()
# The simulated PC the hosted core runs on, and the platform seam's declarations it serves.
file(GLOB_RECURSE GM720_SIM_SOURCES CONFIGURE_DEPENDS ${GM720_ROOT}/src/platform/hosted/*.cpp)
file(GLOB GM720_SIM_HEADERS CONFIGURE_DEPENDS ${GM720_ROOT}/src/platform/*.h
     ${GM720_ROOT}/src/platform/hosted/*.h)
# The call-script harness.
file(GLOB GM720_HOST_SOURCES CONFIGURE_DEPENDS ${GM720_ROOT}/src/host/*.cpp)
file(GLOB GM720_HOST_HEADERS CONFIGURE_DEPENDS ${GM720_ROOT}/src/host/*.h)
# The emulated PC that runs GM720.DRV, and the comparison of the two builds.
file(GLOB GM720_EMULATED_SOURCES CONFIGURE_DEPENDS ${GM720_ROOT}/src/emulated/*.cpp)
list(FILTER GM720_EMULATED_SOURCES EXCLUDE REGEX "/image_compare\\.cpp$")
# The harness sources that build anywhere the core does, as for the browser playground
# (web/CMakeLists.txt): all of the harness but the gm720 command line (CLI11), the PNG file
# writer (libpng) and the sequence checksum (zlib).
set(GM720_HOST_PORTABLE_SOURCES ${GM720_HOST_SOURCES})
list(REMOVE_ITEM GM720_HOST_PORTABLE_SOURCES ${GM720_ROOT}/src/host/command.cpp
     ${GM720_ROOT}/src/host/png_writer.cpp ${GM720_ROOT}/src/host/sequence_checksum.cpp)
