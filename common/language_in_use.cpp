#include "common/language_in_use.h"

#include <cstring>

#include "common/catalogue.h"

namespace common {
namespace {

// Written once on the main thread before the others start; read-only afterwards.
std::vector<unsigned char> chosen_catalogue;
std::string chosen_language(source_language);

}  // namespace

void use_catalogue(std::string language, std::vector<unsigned char> mo) {
    chosen_language = mo.empty() ? std::string(source_language) : std::move(language);
    chosen_catalogue = std::move(mo);
}

std::string language_in_use() { return chosen_language; }

std::string gettext_translated(std::string_view english) {
    if (const auto text = look_up(chosen_catalogue, english)) return std::string(*text);
    return std::string(english);
}

std::string message(std::string_view english, std::initializer_list<std::string_view> values) {
    const std::string format = gettext_translated(english);
    std::string text;
    text.reserve(format.size() + 32);
    std::size_t next = 0;
    for (std::size_t at = 0; at < format.size(); ++at) {
        if (format[at] != '%' || at + 1 == format.size()) {
            text += format[at];
            continue;
        }
        // %s takes the next value; %N$s (a translation's own order) the Nth.
        std::size_t index = next;
        std::size_t end = at + 1;
        if (format[end] >= '1' && format[end] <= '9' && end + 2 <= format.size() &&
            format.compare(end + 1, 2, "$s") == 0) {
            index = static_cast<std::size_t>(format[end] - '1');
            end += 2;
        } else if (format[end] == 's') {
            ++next;
        } else {
            text += format[at];  // %% and the like are not ours: kept as written
            continue;
        }
        if (index < values.size()) text += values.begin()[index];
        at = end;
    }
    return text;
}

std::string system_reason(int error_number) {
    return gettext_translated(std::strerror(error_number));
}

}  // namespace common
