// The installed catalogues are read here rather than through glibc's gettext: gettext takes its
// language from the process's locale, and a locale set for this program's texts would turn the
// system's messages (strerror's) and, with LC_ALL, the numbers with them; it also needs a locale
// of that language installed, which many machines lack. The files and their layout are
// gettext's own, so a translator's new catalogue works the same for both.

#include "common/gettext_language.h"

#include <fstream>
#include <iterator>
#include <optional>

#include "common/catalogue.h"
#include "common/language_in_use.h"

namespace common {
namespace {

#ifndef SUNVAROLMI_LOCALE_FOLDER
#define SUNVAROLMI_LOCALE_FOLDER "share/locale"
#endif

// A catalogue is a few kilobytes; anything larger is not one of ours.
constexpr std::streamsize largest_catalogue = 1 << 20;

std::optional<std::vector<unsigned char>> read_catalogue(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::vector<unsigned char> bytes;
    char chunk[4096];
    while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
        bytes.insert(bytes.end(), chunk, chunk + file.gcount());
        if (static_cast<std::streamsize>(bytes.size()) > largest_catalogue) return std::nullopt;
    }
    return bytes;
}

}  // namespace

void use_languages(const std::vector<std::string>& asked, const std::string& locale_folder) {
    use_catalogue(std::string(source_language), {});
    for (const std::string& language : asked) {
        if (language == source_language || language.starts_with("en_")) return;
        const std::string path =
            locale_folder + "/" + language + "/LC_MESSAGES/" + std::string(text_domain) + ".mo";
        if (auto bytes = read_catalogue(path)) {
            use_catalogue(language, std::move(*bytes));
            return;
        }
    }
}

std::string locale_folder_of(std::string_view program_path) {
    std::string path(program_path);
    for (int step = 0; step < 2; ++step) {  // from the program to bin to the prefix
        const std::size_t slash = path.rfind('/');
        path.resize(slash == std::string::npos ? 0 : slash);
    }
    return path + "/" + SUNVAROLMI_LOCALE_FOLDER;
}

}  // namespace common
