// gettext reads LANGUAGE only when the messages' locale is not "C", and a locale the system has
// not installed leaves it at "C": so the messages' category is set to C.UTF-8 there, which
// every glibc has built in, and LANGUAGE to the languages asked for, so that the catalogues
// decide and not the locales the machine happens to have.

#include "common/gettext_language.h"

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "common/catalogue.h"

namespace common {
namespace {

const std::string domain(text_domain);
constexpr const char* fallback_messages_locale = "C.UTF-8";

#ifndef SUNVAROLMI_LOCALE_FOLDER
#define SUNVAROLMI_LOCALE_FOLDER "share/locale"
#endif

}  // namespace

void use_languages(const std::vector<std::string>& asked, const std::string& locale_folder) {
    const char* messages = std::setlocale(LC_MESSAGES, "");
    if (messages == nullptr || std::strcmp(messages, "C") == 0 ||
        std::strcmp(messages, "POSIX") == 0) {
        std::setlocale(LC_MESSAGES, fallback_messages_locale);
    }
    std::string list;
    for (const std::string& language : asked) {
        if (!list.empty()) list += ':';
        list += language;
    }
    setenv("LANGUAGE", list.c_str(), 1);
    bindtextdomain(domain.c_str(), locale_folder.c_str());
    bind_textdomain_codeset(domain.c_str(), "UTF-8");
}

std::string locale_folder_of(std::string_view program_path) {
    std::string path(program_path);
    for (int step = 0; step < 2; ++step) {  // from the program to bin to the prefix
        const std::size_t slash = path.rfind('/');
        path.resize(slash == std::string::npos ? 0 : slash);
    }
    return path + "/" + SUNVAROLMI_LOCALE_FOLDER;
}

std::string gettext_translated(std::string_view english) {
    const std::string key(english);
    return dgettext(domain.c_str(), key.c_str());
}

}  // namespace common
