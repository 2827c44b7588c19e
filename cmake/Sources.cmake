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
# The call-script harness, and the version it reports: read from the project() call of the
# top CMakeLists.txt, its one place, so that the playground's build (a project of its own)
# reports the same.
file(GLOB GM720_HOST_SOURCES CONFIGURE_DEPENDS ${GM720_ROOT}/src/host/*.cpp)
file(GLOB GM720_HOST_HEADERS CONFIGURE_DEPENDS ${GM720_ROOT}/src/host/*.h)
file(STRINGS ${GM720_ROOT}/CMakeLists.txt GM720_VERSION REGEX "^project\\(gm720 VERSION ")
string(REGEX MATCH "VERSION ([0-9]+\\.[0-9]+\\.[0-9]+)" GM720_VERSION "${GM720_VERSION}")
set(GM720_VERSION ${CMAKE_MATCH_1})
if(NOT GM720_VERSION)
  message(FATAL_ERROR "CMakeLists.txt: no project(gm720 VERSION X.Y.Z) to take the version from")
endif()
configure_file(${GM720_ROOT}/cmake/Version.cpp.in ${CMAKE_CURRENT_BINARY_DIR}/generated/version.cpp @ONLY)
list(APPEND GM720_HOST_SOURCES ${CMAKE_CURRENT_BINARY_DIR}/generated/version.cpp)
# The emulated PC that runs GM720.DRV, and the comparison of the two builds.
file(GLOB GM720_EMULATED_SOURCES CONFIGURE_DEPENDS ${GM720_ROOT}/src/emulated/*.cpp)
list(FILTER GM720_EMULATED_SOURCES EXCLUDE REGEX "/image_compare\\.cpp$")
# The harness sources that build anywhere the core does, as for the browser playground
# (web/CMakeLists.txt): all of the harness but the gm720 command line (CLI11) and its run
# and picture checks (PNG files), the PNG file writer (libpng) and the sequence checksum
# (zlib).
set(GM720_HOST_PORTABLE_SOURCES ${GM720_HOST_SOURCES})
list(REMOVE_ITEM GM720_HOST_PORTABLE_SOURCES ${GM720_ROOT}/src/host/command.cpp
     ${GM720_ROOT}/src/host/run_command.cpp ${GM720_ROOT}/src/host/picture_check.cpp
     ${GM720_ROOT}/src/host/png_writer.cpp ${GM720_ROOT}/src/host/sequence_checksum.cpp)
# Boards: the Gerber and Excellon readers and the conversion into call scripts, a room
# above the harness; all of it but the command line (CLI11) builds for the playground too.
file(GLOB GM720_BOARD_SOURCES CONFIGURE_DEPENDS ${GM720_ROOT}/src/board/*.cpp)
set(GM720_BOARD_PORTABLE_SOURCES ${GM720_BOARD_SOURCES})
list(REMOVE_ITEM GM720_BOARD_PORTABLE_SOURCES ${GM720_ROOT}/src/board/board_command.cpp)
