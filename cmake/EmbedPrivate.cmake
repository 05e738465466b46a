# Run as a script: writes OUTPUT, a C++ file that registers every file below
# PRIVATE_DIR as an embedded resource named "Private/<relative path>", so a
# program whose Private folder is missing can still restore its files.
# FUNCTION names the registering function (RegisterEmbeddedPrivateFiles by
# default; the files made at build time have a function of their own).
if(NOT FUNCTION)
  set(FUNCTION RegisterEmbeddedPrivateFiles)
endif()
file(GLOB_RECURSE _files RELATIVE "${PRIVATE_DIR}" "${PRIVATE_DIR}/*")
list(SORT _files)
set(_body "")
set(_calls "")
set(_i 0)
foreach(_rel ${_files})
  file(READ "${PRIVATE_DIR}/${_rel}" _hex HEX)
  string(LENGTH "${_hex}" _hexlen)
  math(EXPR _len "${_hexlen} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," _bytes "${_hex}")
  string(APPEND _body "const char kData${_i}[] = {${_bytes} 0};\n")
  string(APPEND _calls "  zova::RegisterEmbeddedResource(\"Private/${_rel}\", std::string_view(kData${_i}, ${_len}));\n")
  math(EXPR _i "${_i} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp" "// Generated at build time from the Private folder; do not edit.\n#include <string_view>\n\n#include \"common/private_files.h\"\n\nnamespace {\n${_body}}  // namespace\n\nnamespace zova {\nvoid ${FUNCTION}() {\n${_calls}}\n}  // namespace zova\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
