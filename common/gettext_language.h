#pragma once
// The program's texts from the installed catalogues: <prefix>/share/locale/LANGUAGE/
// LC_MESSAGES/sunvarolmi.mo, as gettext lays them out, in the languages a person asked for
// (common/catalogue.h), taken as the run's language (common/language_in_use.h). Read on the main
// thread before any other thread starts. The process's locale is left alone: only this program's
// texts change language, so numbers, and the system's own messages, read as they always did.

#include <string>
#include <string_view>
#include <vector>

#include "common/language_in_use.h"

namespace common {

// Reads the catalogue of the first `asked` language that has one under `locale_folder`;
// English, the texts' own language, needs none and ends the search.
void use_languages(const std::vector<std::string>& asked, const std::string& locale_folder);
// <prefix>/share/locale for the program at `program_path` (<prefix>/bin/NAME), as installed and
// as the build tree lays it out.
std::string locale_folder_of(std::string_view program_path);

}  // namespace common
