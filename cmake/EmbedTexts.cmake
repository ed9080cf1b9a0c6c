# Writes OUTPUT: a C++ source that holds every "<section>_ENG.cfg" of FOLDER
# byte for byte, answered by BuiltInEnglishText(section). Run at build time
# whenever one of the files changes, so the program's own English is always
# the shipped one.
file(GLOB files "${FOLDER}/*_ENG.cfg")
list(SORT files)
set(arrays "")
set(lookups "")
set(index 0)
foreach(file ${files})
  get_filename_component(name "${file}" NAME)
  string(REGEX REPLACE "_ENG\\.cfg$" "" section "${name}")
  file(READ "${file}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "constexpr unsigned char kText${index}[] = {${bytes}0x00};\n")
  string(APPEND lookups "  if (section == \"${section}\") return Text(kText${index}, sizeof kText${index});\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.new" "// Generated from the shipped English language files; not edited by hand.
#include \"app/built_in_texts.h\"

#include <cstddef>

namespace {

${arrays}
std::string_view Text(const unsigned char* bytes, std::size_t size) {
  return {reinterpret_cast<const char*>(bytes), size - 1};
}

}  // namespace

std::string_view BuiltInEnglishText(std::string_view section) {
${lookups}  return {};
}
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
