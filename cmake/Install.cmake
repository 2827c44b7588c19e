# What `cmake --install` puts under the prefix for other projects: the two libraries (their
# unsanitized build) with their headers under include/gm720, the CMake package that
# find_package(gm720) reads (gm720::core and gm720::host, their dependencies found again) and
# a pkg-config file. The tools, GM720.DRV and the man page are installed beside their targets.
# Read by the top CMakeLists.txt once the libraries are defined.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(GM720_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/gm720)
gm720_exported_target(gm720_core core_target)
gm720_exported_target(gm720_host host_target)
install(TARGETS ${core_target} ${host_target} EXPORT gm720Targets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/gm720)
install(EXPORT gm720Targets NAMESPACE gm720:: DESTINATION ${GM720_PACKAGE_DIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/gm720Config.cmake.in
                              ${PROJECT_BINARY_DIR}/package/gm720Config.cmake
                              INSTALL_DESTINATION ${GM720_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/gm720ConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/gm720Config.cmake ${PROJECT_BINARY_DIR}/package/gm720ConfigVersion.cmake
        DESTINATION ${GM720_PACKAGE_DIR})

# The prefix is found from the file's own place, so the tree works wherever it is installed.
file(RELATIVE_PATH GM720_PC_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
configure_file(${CMAKE_CURRENT_LIST_DIR}/gm720.pc.in ${PROJECT_BINARY_DIR}/package/gm720.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/gm720.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
