// The catalogues in memory. A compiled catalogue is GNU gettext's .mo file: a header of 32-bit
// words (magic, revision, count, where the originals' table and the translations' table are),
// then per text its length and where its bytes are. Every offset is checked against the size,
// so a damaged catalogue gives no translation rather than a read past its end.

#include "common/catalogue.h"

#include <algorithm>
#include <cstdint>

namespace common {
namespace {

// Turns language settings into an ordered list of names, and finds one text's translation in a
// compiled catalogue held in memory. The two halves share no state: a caller picks a catalogue by
// walking the list, then passes its bytes to the lookup for each text. Lookups copy nothing, so a
// returned view lives only as long as those bytes.
constexpr std::uint32_t mo_magic = 0x950412de;
constexpr std::uint32_t mo_magic_swapped = 0xde120495;
constexpr std::size_t count_at = 8;
constexpr std::size_t originals_at = 12;
constexpr std::size_t translations_at = 16;
constexpr std::size_t header_size = 28;
constexpr std::size_t entry_size = 8;  // a text's length and offset
constexpr std::size_t longest_language_name = 32;

struct MoReader {
    std::span<const unsigned char> bytes;
    // Stays false while the magic is read; look_up sets it before reading any other word.
    bool swapped = false;

    std::optional<std::uint32_t> word(std::size_t at) const {
        // Subtracting only after the first test keeps the unsigned difference from wrapping.
        if (at > bytes.size() || bytes.size() - at < 4) return std::nullopt;
        std::uint32_t value = 0;
        // Builds the value from the lowest byte up, whatever the host's own order: de 12 04 95
        // gives 0x950412de, while 95 04 12 de gives mo_magic_swapped.
        for (int index = 3; index >= 0; --index) value = value << 8 | bytes[at + index];
        if (swapped) {
            value =
                (value >> 24) | ((value >> 8) & 0xff00) | ((value << 8) & 0xff0000) | (value << 24);
        }
        return value;
    }
    // With a table at 28, text 2 has its length at 28 + 2 * 8 = 44 and its offset at 48.
    std::optional<std::string_view> text(std::size_t table, std::size_t index) const {
        const auto length = word(table + index * entry_size);
        const auto offset = word(table + index * entry_size + 4);
        if (!length || !offset || *offset > bytes.size() || bytes.size() - *offset < *length)
            return std::nullopt;
        return std::string_view(reinterpret_cast<const char*>(bytes.data()) + *offset, *length);
    }
};

// "fi_FI.UTF-8@euro" -> "fi_FI"; "C" and "POSIX" -> English.
std::string language_of(std::string_view name) {
    name = name.substr(0, name.find_first_of(".@"));
    if (name == "C" || name == "POSIX") return std::string(source_language);
    return std::string(name);
}

// An entry already present keeps its earlier, better place: "pt_BR:pt:fi" gives pt_BR, pt, fi.
void add_language(std::vector<std::string>& asked, std::string_view name) {
    const std::string language = language_of(name);
    if (language.empty()) return;
    const auto add = [&](std::string entry) {
        if (std::find(asked.begin(), asked.end(), entry) == asked.end())
            asked.push_back(std::move(entry));
    };
    add(language);
    if (const std::size_t country = language.find('_'); country != std::string::npos)
        add(language.substr(0, country));
}

}  // namespace

std::vector<std::string> asked_languages(
    std::optional<std::string_view> chosen,
    const std::function<std::optional<std::string>(const char*)>& variable) {
    std::vector<std::string> asked;
    if (chosen) {
        add_language(asked, *chosen);
    } else if (const auto list = variable("LANGUAGE"); list && !list->empty()) {
        std::string_view rest = *list;
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            add_language(asked, rest.substr(0, colon));
            // The last entry has no colon and ends the loop; empty entries, as in "fi::de", are
            // dropped by add_language.
            rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        }
    } else {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const auto value = variable(name);
            // A variable set to nothing counts as unset, so the next one is tried.
            if (!value || value->empty()) continue;
            add_language(asked, *value);
            break;
        }
    }
    // Callers get at least one entry, even when a value such as ".UTF-8" strips down to nothing.
    if (asked.empty()) asked.emplace_back(source_language);
    return asked;
}

bool language_name_is_valid(std::string_view name) {
    if (name.empty() || name.size() > longest_language_name) return false;
    // The ranges are spelled out because isalpha and its kin depend on the process's locale. A
    // slash fails, which matters as use_languages puts the language into a path.
    return std::all_of(name.begin(), name.end(), [](char letter) {
        return (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z') ||
               (letter >= '0' && letter <= '9') || letter == '_' || letter == '-' ||
               letter == '.' || letter == '@';
    });
}

std::optional<std::string_view> look_up(std::span<const unsigned char> mo,
                                        std::string_view english) {
    MoReader reader{mo};
    const auto magic = reader.word(0);
    if (!magic || (*magic != mo_magic && *magic != mo_magic_swapped) || mo.size() < header_size)
        return std::nullopt;
    reader.swapped = *magic == mo_magic_swapped;
    const auto count = reader.word(count_at);
    const auto originals = reader.word(originals_at);
    const auto translations = reader.word(translations_at);
    if (!count || !originals || !translations) return std::nullopt;
    // A linear scan, so the order of the originals doesn't matter; an unreadable entry before the
    // match ends the search.
    for (std::size_t index = 0; index < *count; ++index) {
        const auto original = reader.text(*originals, index);
        if (!original) return std::nullopt;
        if (*original != english) continue;
        const auto translation = reader.text(*translations, index);
        // An empty translation counts as none, so callers fall back to the English text.
        if (!translation || translation->empty()) return std::nullopt;
        return translation;
    }
    return std::nullopt;
}

}  // namespace common
