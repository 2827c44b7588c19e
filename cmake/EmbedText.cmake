# cmake -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=Name -P EmbedText.cmake
# Writes a C++ source defining `std::string_view gm720::host::Name()` with the file's bytes.
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}; do not edit.\n"
  "#include <string_view>\n"
  "namespace gm720::host {\n"
  "namespace { constexpr unsigned char kBytes[] = {${bytes} 0}; }\n"
  "std::string_view ${SYMBOL}() { return {reinterpret_cast<const char*>(kBytes), sizeof kBytes - 1}; }\n"
  "}  // namespace gm720::host\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
