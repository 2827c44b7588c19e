# cmake -DPAGE=page.1 "-DSECTIONS=NAME;..." -DLINE=regex -P check_man_page.cmake
# Renders the page as `man -l` does, with groff's warnings on: any warning, a page that lacks
# the sections every page has or those of SECTIONS, or that shows no whole line matching
# LINE (one that proves its body was rendered), fails.
set(ENV{MANWIDTH} 80)
set(ENV{MAN_KEEP_FORMATTING} "")
execute_process(COMMAND man --warnings -E UTF-8 -l ${PAGE} OUTPUT_VARIABLE page ERROR_VARIABLE warnings
                RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "man -l ${PAGE} failed (${status}):\n${warnings}")
endif()
foreach(heading IN ITEMS "NAME" "SYNOPSIS" "OPTIONS" "EXIT STATUS" ${SECTIONS})
  if(NOT page MATCHES "\n${heading}\n")
    message(FATAL_ERROR "man -l ${PAGE} shows no ${heading} section:\n${page}")
  endif()
endforeach()
if(NOT page MATCHES "\n${LINE}\n")
  message(FATAL_ERROR "man -l ${PAGE} shows no line '${LINE}':\n${page}")
endif()
