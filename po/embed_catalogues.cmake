# Writes the compiled catalogues into a C++ source, for the hosts that have no gettext of their
# own (the page) and for the tests that look at every language:
#   cmake -DOUTPUT=file.cpp -DCATALOGUES="fi;/path/fi.mo;sv;/path/sv.mo" -P embed_catalogues.cmake
set(body "")
set(entries "")
list(LENGTH CATALOGUES count)
math(EXPR last "${count} - 1")
foreach(index RANGE 0 ${last} 2)
  math(EXPR path_index "${index} + 1")
  list(GET CATALOGUES ${index} language)
  list(GET CATALOGUES ${path_index} path)
  file(READ ${path} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REPLACE "@" "_" name "${language}")
  string(APPEND body "constexpr unsigned char catalogue_${name}[] = {${bytes}};\n")
  string(APPEND entries "    {\"${language}\", {catalogue_${name}, sizeof catalogue_${name}}},\n")
endforeach()
file(WRITE ${OUTPUT}.new "// Made by po/embed_catalogues.cmake from the compiled catalogues.
#include \"common/catalogue.h\"

namespace common {
namespace {
${body}
constexpr EmbeddedCatalogue catalogues[] = {
${entries}};
}  // namespace

std::span<const EmbeddedCatalogue> embedded_catalogues() { return catalogues; }

}  // namespace common
")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
