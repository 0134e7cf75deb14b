#pragma once
// PLACEHOLDER until the text reader lands: the interface the presenter calls.
#include <string>
#include <string_view>
namespace text_source {
struct TextReader {};
void open_text(TextReader& reader, std::string_view name);
std::string read_line(TextReader& reader);
void close_text(TextReader& reader);
}  // namespace text_source
