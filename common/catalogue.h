#pragma once
// The program's catalogues of translated texts: which languages a person asked for (the
// variables gettext reads, or --language), and a compiled catalogue (GNU gettext's .mo format)
// read from memory: the ones built in, for the page and for the tests that look at every
// language, and the installed ones the desktop program and the renderer read
// (common/gettext_language.h). Pure; any thread.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace common {

inline constexpr std::string_view text_domain = "sunvarolmi";
// The texts' own language, which needs no catalogue.
inline constexpr std::string_view source_language = "en";

// The languages asked for, best first: `chosen` (--language) when given, else the list in
// LANGUAGE, else the one of LC_ALL, LC_MESSAGES or LANG, the first set; each as gettext names
// them ("pt_BR", "fi"), without codeset or modifier, a country's language followed by the
// language alone. The C and POSIX locales ask for English. `variable` reads the environment.
std::vector<std::string> asked_languages(
    std::optional<std::string_view> chosen,
    const std::function<std::optional<std::string>(const char*)>& variable);
// True for a --language value that can be a language's name (letters, digits, '_', '-', '.',
// '@', at most 32 of them).
bool language_name_is_valid(std::string_view name);

struct EmbeddedCatalogue {
    std::string_view language;
    std::span<const unsigned char> mo;  // a compiled catalogue
};
// The catalogues built into the program, one per language, from po/*.po.
std::span<const EmbeddedCatalogue> embedded_catalogues();

// The translation of `english` in a compiled catalogue; none when it holds none (or is not a
// catalogue).
std::optional<std::string_view> look_up(std::span<const unsigned char> mo,
                                        std::string_view english);
// The built-in catalogue that serves `asked` (the first language that has one; English has
// its own texts); none: English.
std::optional<EmbeddedCatalogue> catalogue_for(const std::vector<std::string>& asked);
// The text in the built-in catalogue's language: its translation, or `english` itself.
std::string translated(const std::optional<EmbeddedCatalogue>& catalogue, std::string_view english);

}  // namespace common
