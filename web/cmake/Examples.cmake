# cmake "-DINPUTS=a.calls;b.calls" -DOUTPUT=examples.js -P Examples.cmake
# The example call scripts as one JavaScript object, name to text, for the page's menu.
set(entries "")
foreach(input IN LISTS INPUTS)
  get_filename_component(name "${input}" NAME_WE)
  file(READ "${input}" text)
  # As a JavaScript string literal.
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  string(REPLACE "\r" "\\r" text "${text}")
  string(REPLACE "\t" "\\t" text "${text}")
  string(APPEND entries "  \"${name}\": \"${text}\",\n")
endforeach()
file(WRITE "${OUTPUT}" "// Generated from examples/*.calls; do not edit.\nconst gm720Examples = {\n${entries}};\n")
