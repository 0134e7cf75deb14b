// PLACEHOLDER until the text reader lands.
#include "text_source/text_reader.h"
#include "common/program_error.h"
namespace text_source {
void open_text(TextReader&, std::string_view) { common::fail(common::file_not_found); }
std::string read_line(TextReader&) { common::fail(common::bad_file_name_or_number); }
void close_text(TextReader&) {}
}  // namespace text_source
