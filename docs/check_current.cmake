# cmake -DKEPT=docs/FILE -DBUILT=BUILD/docs/FILE -P check_current.cmake
# Fails, with the difference, when the file kept in docs/ is not what the build generates.
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${KEPT} ${BUILT} RESULT_VARIABLE differs)
if(differs)
  execute_process(COMMAND diff -u ${KEPT} ${BUILT})
  message(FATAL_ERROR "${KEPT} is not what the build generates; "
                      "cmake --build BUILD --target gm720_update_manual brings it up to date")
endif()
