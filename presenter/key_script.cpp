#include "presenter/key_script.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace presenter {
namespace {

constexpr std::int64_t longest_seconds = 1'000'000'000;  // some 31 years

struct NamedKey {
    std::string_view name;
    console::KeyPress press;
};

// As the keyboard delivers them. Other stands for every key the presenter takes but has no use
// for; it is pressed as F1.
constexpr std::array<NamedKey, 6> named_keys{{
    {"Left", {0, 75}},
    {"Right", {0, 77}},
    {"space", {32, 57}},
    {"Return", {13, 28}},
    {"Escape", {27, 1}},
    {"Other", {0, 59}},
}};
constexpr std::string_view other_name = "Other";
constexpr std::int64_t nanoseconds_per_second = 1'000'000'000;

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::optional<console::Nanoseconds> parse_seconds(std::string_view text) {
    std::int64_t whole = 0;
    std::int64_t fraction = 0;
    std::int64_t fraction_scale = 1'000'000'000;
    bool digits = false;
    bool point = false;
    for (const char c : text) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        digits = true;
        if (!point) {
            whole = whole * 10 + (c - '0');
            if (whole > longest_seconds) return std::nullopt;
        } else if (fraction_scale > 1) {
            fraction_scale /= 10;
            fraction += (c - '0') * fraction_scale;
        }
    }
    if (!digits) return std::nullopt;
    return console::Nanoseconds(whole * 1'000'000'000 + fraction);
}

std::vector<console::ScriptedKey> parse_key_script(std::string_view text) {
    std::vector<console::ScriptedKey> keys;
    int line_number = 0;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = trimmed(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        ++line_number;
        if (line.empty() || line.front() == '#') continue;
        const std::string where = "line " + std::to_string(line_number) + ": ";
        const std::size_t gap = line.find_first_of(" \t");
        if (gap == std::string_view::npos) throw KeyScriptError{where + "expected SECONDS KEY"};
        const auto at = parse_seconds(line.substr(0, gap));
        if (!at) {
            throw KeyScriptError{where + "bad time '" + std::string(line.substr(0, gap)) + "'"};
        }
        const std::string_view name = trimmed(line.substr(gap));
        const auto key = std::find_if(named_keys.begin(), named_keys.end(),
                                      [&](const NamedKey& k) { return k.name == name; });
        if (key == named_keys.end()) {
            throw KeyScriptError{where + "unknown key '" + std::string(name) +
                                 "' (Left, Right, space, Return, Escape or Other)"};
        }
        keys.push_back({*at, key->press});
    }
    std::stable_sort(
        keys.begin(), keys.end(),
        [](const console::ScriptedKey& a, const console::ScriptedKey& b) { return a.at < b.at; });
    return keys;
}

std::string key_script_line(std::string_view key, console::Nanoseconds at) {
    if (key.empty()) return {};
    std::string_view name = other_name;
    for (const NamedKey& named : named_keys) {
        const console::KeyPress press = named.press;
        const bool same =
            press.char_code != 0
                ? key.size() == 1 && static_cast<std::uint8_t>(key[0]) == press.char_code
                : key.size() == 2 && key[0] == '\0' &&
                      static_cast<std::uint8_t>(key[1]) == press.scan_code;
        if (same) name = named.name;
    }
    const std::int64_t count = std::max<std::int64_t>(at.count(), 0);
    std::string line = std::to_string(count / nanoseconds_per_second);
    std::string fraction = std::to_string(count % nanoseconds_per_second);
    fraction.insert(0, 9 - fraction.size(), '0');
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) line += "." + fraction;
    line += ' ';
    line += name;
    line += '\n';
    return line;
}

}  // namespace presenter
