# cmake -DGM720=gm720 -DSOURCE=repo -DVERSION=x.y.z -P check_readme_figures.cmake
# Fails when a figure the README quotes from the command is no longer what the command
# says: the summary line of examples/hello.calls and the version. Figures that depend on
# the machine (times) are not quoted as figures in the README at all.
file(READ ${SOURCE}/README.md readme)
string(REGEX REPLACE "[ \n]+" " " readme "${readme}")

execute_process(COMMAND ${GM720} run examples/hello.calls WORKING_DIRECTORY ${SOURCE}
                RESULT_VARIABLE status ERROR_VARIABLE summary OUTPUT_QUIET)
string(STRIP "${summary}" summary)
if(NOT status EQUAL 0 OR NOT summary MATCHES "^examples/hello.calls: ")
  message(FATAL_ERROR "gm720 run examples/hello.calls (${status}): ${summary}")
endif()
string(FIND "${readme}" "`${summary}`" at)
if(at EQUAL -1)
  message(FATAL_ERROR "README.md does not quote hello.calls' summary as gm720 run prints it now:\n${summary}")
endif()

string(FIND "${readme}" "prints the version (${VERSION}, the `project()` version)" at)
if(at EQUAL -1)
  message(FATAL_ERROR "README.md does not give the version as ${VERSION}")
endif()
