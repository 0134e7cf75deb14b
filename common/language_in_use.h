#pragma once
// The language a run speaks, once chosen: its compiled catalogue, set on the main thread before
// any other thread starts and only read afterwards, and the program's messages in it. Until one
// is set (and in the classic run, which sets none) every text is the program's English.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// Takes `mo` (a compiled catalogue) as the texts of `language` ("fi", "pt_BR"); an empty one and
// "en" give the English texts.
void use_catalogue(std::string language, std::vector<unsigned char> mo);
// The language set up: the name of the catalogue's folder, or "en".
std::string language_in_use();
// The text's translation in the language set up, or the text itself.
std::string gettext_translated(std::string_view english);
// A message in the language set up: `english` (as the catalogues hold it, the values it names as
// %s) translated, then each %s replaced by the next of `values`. The values (names, numbers,
// the system's reasons) are put in as they are.
std::string message(std::string_view english, std::initializer_list<std::string_view> values = {});
// The system's reason for an error number (strerror's, in the C locale's words), in the
// language set up where a catalogue has it.
std::string system_reason(int error_number);

}  // namespace common
