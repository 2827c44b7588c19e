# cmake -DMODE=... -DSOURCE=repo -DBUILD=build -DWORK=dir -DPREFIX=dir/prefix -DVERSION=x.y.z
#       -DGENERATOR=... -DCXX=compiler -DLIBDIR=lib -P consumer.cmake
#   install           cmake --install BUILD into PREFIX, afresh
#   find_package      the README's ```cmake and ```cpp blocks built against PREFIX and run
#   pkg_config        the README's program compiled by the README's g++ line (pkg-config gm720) and run
#   installed_tools   gm720 --version, gm720-image-compare on its installed data, the man pages
#   add_subdirectory  the README's program with gm720 as a subdirectory (tests/consumer/subdirectory)

function(run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    list(JOIN ARGV " " command)
    message(FATAL_ERROR "${command} failed (${status}):\n${out}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# The block of LANG in the README's section "Using the library", exactly as written there.
function(readme_block lang out)
  file(READ ${SOURCE}/README.md readme)
  string(FIND "${readme}" "\n## Using the library\n" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "README.md has no section 'Using the library'")
  endif()
  string(SUBSTRING "${readme}" ${start} -1 section)
  string(SUBSTRING "${section}" 1 -1 rest)
  string(FIND "${rest}" "\n## " end)
  if(NOT end EQUAL -1)
    string(SUBSTRING "${section}" 0 ${end} section)
  endif()
  set(fence "\n```${lang}\n")
  string(FIND "${section}" "${fence}" open)
  if(open EQUAL -1)
    message(FATAL_ERROR "README.md's 'Using the library' has no ```${lang} block")
  endif()
  string(LENGTH "${fence}" length)
  math(EXPR open "${open} + ${length}")
  string(SUBSTRING "${section}" ${open} -1 block)
  string(FIND "${block}" "\n```" close)
  string(SUBSTRING "${block}" 0 ${close} block)
  set(${out} "${block}\n" PARENT_SCOPE)
endfunction()

# The README's program as the README's CMakeLists.txt names it, in DIR.
function(write_program dir)
  readme_block(cmake lists)
  readme_block(cpp program)
  if(NOT lists MATCHES "add_executable\\([^ )]+ ([^ )]+\\.cpp)\\)")
    message(FATAL_ERROR "the README's ```cmake block builds no one .cpp file:\n${lists}")
  endif()
  file(REMOVE_RECURSE ${dir})
  file(WRITE ${dir}/${CMAKE_MATCH_1} "${program}")
  set(lists "${lists}" PARENT_SCOPE)
endfunction()

# Runs the program built in DIR, which must draw and write its picture there.
function(check_program dir)
  run(${dir}/line WORKING_DIRECTORY ${dir})
  if(NOT EXISTS ${dir}/line.png)
    message(FATAL_ERROR "the README's program wrote no line.png:\n${out}")
  endif()
endfunction()

cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
math(EXPR jobs "(${cores} + 1) / 2")
if(jobs GREATER 4)
  set(jobs 4)
endif()

if(MODE STREQUAL "install")
  file(REMOVE_RECURSE ${PREFIX})
  run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX})
  foreach(file IN ITEMS bin/gm720 bin/gm720-image-compare ${LIBDIR}/gm720/gm720-emulated.so share/gm720/GM720.DRV
                        share/gm720/examples/demo.calls share/gm720/examples/board.calls
                        share/gm720/GM720.costs share/man/man1/gm720.1 share/man/man1/gm720-image-compare.1
                        ${LIBDIR}/libgm720_core.a ${LIBDIR}/libgm720_host.a ${LIBDIR}/pkgconfig/gm720.pc
                        ${LIBDIR}/cmake/gm720/gm720Config.cmake include/gm720/host/runner.h
                        include/gm720/entries/entry_table.h include/gm720/platform/hosted/machine.h)
    if(NOT EXISTS ${PREFIX}/${file})
      message(FATAL_ERROR "cmake --install wrote no ${file}")
    endif()
  endforeach()

elseif(MODE STREQUAL "find_package")
  set(dir ${WORK}/find_package)
  write_program(${dir}/src)
  file(WRITE ${dir}/src/CMakeLists.txt "${lists}")
  run(${CMAKE_COMMAND} -S ${dir}/src -B ${dir}/build -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
      -DCMAKE_PREFIX_PATH=${PREFIX})
  run(${CMAKE_COMMAND} --build ${dir}/build --parallel ${jobs})
  check_program(${dir}/build)

elseif(MODE STREQUAL "pkg_config")
  set(dir ${WORK}/pkg_config)
  write_program(${dir})
  set(ENV{PKG_CONFIG_PATH} ${PREFIX}/${LIBDIR}/pkgconfig)
  run(pkg-config --modversion gm720)
  if(NOT out STREQUAL "${VERSION}\n")
    message(FATAL_ERROR "pkg-config gives version ${out}, the project is ${VERSION}")
  endif()
  # The program compiled by the README's own command line, as a user types it.
  readme_block(sh steps)
  if(NOT steps MATCHES "\n(g\\+\\+ [^\n]*pkg-config[^\n]*)\n")
    message(FATAL_ERROR "the README's ```sh block has no g++ line through pkg-config:\n${steps}")
  endif()
  run(sh -c "${CMAKE_MATCH_1}" WORKING_DIRECTORY ${dir})
  check_program(${dir})

elseif(MODE STREQUAL "installed_tools")
  run(${PREFIX}/bin/gm720 --version)
  if(NOT out STREQUAL "${VERSION}\n")
    message(FATAL_ERROR "gm720 --version says ${out}, the project is ${VERSION}")
  endif()
  run(${PREFIX}/bin/gm720-image-compare ${SOURCE}/examples/hello.calls)
  # The installed command finds its emulated PC where it was installed.
  run(${PREFIX}/bin/gm720 run ${SOURCE}/examples/hello.calls --image ${PREFIX}/share/gm720/GM720.DRV -q)
  # Its image is the one beside it: a tool whose installed GM720.DRV is not one fails on it.
  set(dir ${WORK}/broken_image)
  file(REMOVE_RECURSE ${dir})
  file(COPY ${PREFIX}/bin/gm720-image-compare DESTINATION ${dir}/bin)
  file(WRITE ${dir}/share/gm720/GM720.DRV "not an image")
  execute_process(COMMAND ${dir}/bin/gm720-image-compare ${SOURCE}/examples/hello.calls
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(status EQUAL 0 OR NOT out MATCHES "${dir}/share/gm720/GM720.DRV")
    message(FATAL_ERROR "gm720-image-compare did not read the GM720.DRV installed beside it (${status}):\n${out}")
  endif()
  # The installed tree moved elsewhere: the tool's defaults, and the cost baseline it reads,
  # are the ones under the prefix it now lies in, never this build's or the sources'.
  set(moved ${WORK}/moved_prefix)
  file(REMOVE_RECURSE ${moved})
  file(COPY ${PREFIX}/bin ${PREFIX}/share DESTINATION ${moved})
  run(${moved}/bin/gm720-image-compare --help)
  foreach(default IN ITEMS "--image TEXT=${moved}/share/gm720/GM720.DRV"
                           "--baseline TEXT=${moved}/share/gm720/GM720.costs"
                           "--board TEXT=${moved}/share/gm720/examples/board.calls")
    string(FIND "${out}" "${default}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "gm720-image-compare --help, installed in ${moved}, does not say ${default}:\n${out}")
    endif()
  endforeach()
  file(WRITE ${moved}/share/gm720/GM720.costs "board scene (examples/board.calls) 1\n")
  run(${moved}/bin/gm720-image-compare --costs)
  if(NOT out MATCHES "\nboard scene \\(examples/board.calls\\) +[0-9]+ +1 ")
    message(FATAL_ERROR "gm720-image-compare --costs did not read the baseline installed beside it:\n${out}")
  endif()
  set(ENV{MANPATH} ${PREFIX}/share/man)
  set(ENV{MANWIDTH} 80)
  foreach(page IN ITEMS gm720 gm720-image-compare)
    run(man ${page})
    if(NOT out MATCHES "EXIT STATUS")
      message(FATAL_ERROR "man ${page} from the installed tree:\n${out}")
    endif()
  endforeach()

elseif(MODE STREQUAL "add_subdirectory")
  set(dir ${WORK}/add_subdirectory)
  write_program(${dir}/src)
  file(COPY ${SOURCE}/tests/consumer/subdirectory/CMakeLists.txt DESTINATION ${dir}/src)
  run(${CMAKE_COMMAND} -S ${dir}/src -B ${dir}/build -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
      -DGM720_SOURCE_DIR=${SOURCE})
  run(${CMAKE_COMMAND} --build ${dir}/build --parallel ${jobs})
  check_program(${dir}/build)

else()
  message(FATAL_ERROR "unknown MODE '${MODE}'")
endif()
