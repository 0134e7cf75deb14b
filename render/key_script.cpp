/*
 * Loads a key script into memory and turns its lines into key presses sorted by time. Reading and
 * parsing share no state: the first function returns the whole text under a size cap, the second
 * works on text from wherever it came. Either one reports trouble by throwing KeyScriptError, so a
 * single bad line means that no keys come back at all.
 */
#include "render/key_script.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "render/render_options.h"

namespace render {
namespace {

struct NamedKey {
    std::string_view name;
    console::KeyPress press;
};

// As the keyboard delivers them.
constexpr std::array<NamedKey, 5> named_keys{{
    {"Left", {0, 75}},
    {"Right", {0, 77}},
    {"space", {32, 57}},
    {"Return", {13, 28}},
    {"Escape", {27, 1}},
}};

// The result is a view into the caller's text, so it lives only as long as that does. Dropping
// '\r' lets lines ending in CR LF parse.
std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::string read_key_script(const std::string& path) {
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) throw KeyScriptError{std::strerror(errno)};
    std::string text;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            // Saved first, as close may overwrite errno.
            const int error = errno;
            close(descriptor);
            throw KeyScriptError{std::strerror(error)};
        }
        if (got == 0) break;
        // Tested before appending, so the text never grows past the limit; exactly the limit still
        // passes.
        if (text.size() + static_cast<std::size_t>(got) > longest_key_script) {
            close(descriptor);
            throw KeyScriptError{"longer than " + std::to_string(longest_key_script / 1024) +
                                 " KiB: no key script of 'SECONDS KEY' lines"};
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(descriptor);
    return text;
}

std::vector<console::ScriptedKey> parse_key_script(std::string_view text) {
    std::vector<console::ScriptedKey> keys;
    int line_number = 0;
    while (!text.empty()) {
        // A last line without a newline gives npos, which min turns into the rest of the text; the
        // min below likewise keeps remove_prefix within bounds.
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = trimmed(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        // Counted before the skip, so blank and comment lines keep the numbers in the reasons true
        // to the script.
        ++line_number;
        if (line.empty() || line.front() == '#') continue;
        const std::string where = "line " + std::to_string(line_number) + ": ";
        const std::size_t gap = line.find_first_of(" \t");
        if (gap == std::string_view::npos) throw KeyScriptError{where + "expected SECONDS KEY"};
        const auto at = parse_seconds(line.substr(0, gap));
        if (!at) {
            throw KeyScriptError{where + "bad time '" + std::string(line.substr(0, gap)) + "'"};
        }
        // Everything after the time is the name: "1.5  Left" gives "Left", but "1 Left x" is the
        // unknown key 'Left x'.
        const std::string_view name = trimmed(line.substr(gap));
        const auto key = std::find_if(named_keys.begin(), named_keys.end(),
                                      [&](const NamedKey& k) { return k.name == name; });
        if (key == named_keys.end()) {
            throw KeyScriptError{where + "unknown key '" + std::string(name) +
                                 "' (Left, Right, space, Return or Escape)"};
        }
        keys.push_back({*at, key->press});
    }
    std::stable_sort(
        keys.begin(), keys.end(),
        [](const console::ScriptedKey& a, const console::ScriptedKey& b) { return a.at < b.at; });
    return keys;
}

}  // namespace render
