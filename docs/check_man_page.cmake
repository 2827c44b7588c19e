# cmake -DPAGE=gm720.1 -P check_man_page.cmake
# Renders the page as `man -l` does, with groff's warnings on: any warning, or a page that
# lacks its sections, fails.
set(ENV{MANWIDTH} 80)
set(ENV{MAN_KEEP_FORMATTING} "")
execute_process(COMMAND man --warnings -E UTF-8 -l ${PAGE} OUTPUT_VARIABLE page ERROR_VARIABLE warnings
                RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "man -l ${PAGE} failed (${status}):\n${warnings}")
endif()
foreach(heading IN ITEMS "NAME" "SYNOPSIS" "OPTIONS" "CALL SCRIPTS" "EXIT STATUS" "ENTRIES")
  if(NOT page MATCHES "\n${heading}\n")
    message(FATAL_ERROR "man -l ${PAGE} shows no ${heading} section:\n${page}")
  endif()
endforeach()
if(NOT page MATCHES "\n   DrawLine\n")
  message(FATAL_ERROR "man -l ${PAGE} shows no entry reference")
endif()
