# The hosted build's libraries. A sanitized build needs the hosted code twice: under
# AddressSanitizer and UBSan for the tests, and optimised without them for the tools that
# compare thousands of call sequences (under the sanitizers that would take an hour). Each
# library is therefore defined by gm720_hosted_library, which in a sanitized build adds
# NAME_plain beside NAME; in any other build NAME_plain is NAME itself, compiled once. The
# plain build is the one installed and exported (gm720_exported_target).

if(GM720_SANITIZE)
  add_library(gm720_sanitizers INTERFACE)
  target_compile_options(gm720_sanitizers INTERFACE
                         -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(gm720_sanitizers INTERFACE -fsanitize=address,undefined)
endif()

# gm720_hosted_library(NAME SOURCES files... [HEADERS files under src/...] [USES gm720 libraries...]
#                      [LINKS other libraries...] [INCLUDES dirs...] [DEFINES public definitions...]
#                      [OPTIONS private options...])
# HEADERS are the library's public headers, included as "room/file.h" from src/ in the build
# and from include/gm720/ once installed.
function(gm720_hosted_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;HEADERS;USES;LINKS;INCLUDES;DEFINES;OPTIONS")
  set(variants ${name})
  if(GM720_SANITIZE)
    list(APPEND variants ${name}_plain)
  endif()
  foreach(target IN LISTS variants)
    add_library(${target} STATIC ${arg_SOURCES})
    set(uses ${arg_USES})
    if(target MATCHES "_plain$")
      list(TRANSFORM uses APPEND _plain)
      target_compile_options(${target} PRIVATE -O2)
      # Beside the sanitized archive of the same name, so that it installs as libNAME.a.
      set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name}
                                                 ARCHIVE_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/plain)
    elseif(GM720_SANITIZE)
      list(APPEND uses gm720_sanitizers)
    endif()
    target_link_libraries(${target} PUBLIC ${uses} ${arg_LINKS})
    target_compile_features(${target} PUBLIC cxx_std_20)
    if(arg_HEADERS)
      target_sources(${target} PUBLIC FILE_SET HEADERS BASE_DIRS ${GM720_ROOT}/src FILES ${arg_HEADERS})
    endif()
    target_include_directories(${target} PUBLIC ${arg_INCLUDES})
    target_compile_definitions(${target} PUBLIC ${arg_DEFINES})
    target_compile_options(${target} PRIVATE ${arg_OPTIONS})
  endforeach()
  if(NOT GM720_SANITIZE)
    add_library(${name}_plain ALIAS ${name})
  endif()
endfunction()

# The library of NAME that is installed and exported as gm720::SHORT, in OUT: the plain one.
function(gm720_exported_target name out)
  if(GM720_SANITIZE)
    set(${out} ${name}_plain PARENT_SCOPE)
  else()
    set(${out} ${name} PARENT_SCOPE)
  endif()
endfunction()
