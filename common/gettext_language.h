#pragma once
// The program's texts through gettext: the installed catalogues (<prefix>/share/locale) in the
// languages a person asked for (common/catalogue.h). Set up on the main thread before any other
// thread starts; read from any thread afterwards.

#include <string>
#include <string_view>
#include <vector>

namespace common {

// Points gettext at the catalogues under `locale_folder` and at the `asked` languages, also
// where the system has no locale of that language installed. Only the messages' category is
// touched: numbers are read and written as before.
void use_languages(const std::vector<std::string>& asked, const std::string& locale_folder);
// <prefix>/share/locale for the program at `program_path` (<prefix>/bin/NAME), as installed and
// as the build tree lays it out.
std::string locale_folder_of(std::string_view program_path);
// The text's translation in the languages set up, or the text itself.
std::string gettext_translated(std::string_view english);

}  // namespace common
