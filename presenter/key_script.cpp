/*
 * Reads key scripts and writes single lines of the same format. read_key_script fetches the whole
 * file as bytes; parse_key_script splits them into lines, has scripted_key turn each into a timed
 * press, and returns the presses in time order. key_script_line goes the other way, from a key
 * result to a line. Reading and parsing report failure by throwing KeyScriptError, to which
 * parse_key_script adds the line number.
 */
#include "presenter/key_script.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "common/language_in_use.h"
#include "console/keys/named_keys.h"

namespace presenter {
namespace {

constexpr std::int64_t longest_seconds = 1'000'000'000;  // some 31 years
constexpr std::int64_t nanoseconds_per_second = 1'000'000'000;

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::string read_key_script(const std::string& path, bool (*given_up)()) {
    const auto giving_up = [given_up] { return given_up != nullptr && given_up(); };
    int descriptor = -1;
    // `given_up` is asked only after a signal has interrupted the call; otherwise the open is
    // simply tried again.
    while ((descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC)) < 0 && errno == EINTR) {
        if (giving_up()) throw KeyScriptError{std::string(key_script_given_up)};
    }
    if (descriptor < 0) throw KeyScriptError{common::system_reason(errno)};
    std::string text;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            if (!giving_up()) continue;
            close(descriptor);
            throw KeyScriptError{std::string(key_script_given_up)};
        }
        if (got < 0) {
            // Saved first, because close may overwrite errno.
            const int error = errno;
            close(descriptor);
            throw KeyScriptError{common::system_reason(error)};
        }
        if (got == 0) break;
        // Checked before appending, so the text never outgrows the limit even when the source has
        // no end.
        if (text.size() + static_cast<std::size_t>(got) > longest_key_script) {
            close(descriptor);
            throw KeyScriptError{
                common::message("longer than %s KiB: no key script of 'SECONDS KEY' lines",
                                {std::to_string(longest_key_script / 1024)})};
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(descriptor);
    return text;
}

// Digits are needed on at least one side of the point: "5." and ".5" pass, while ".", an empty
// text and any sign are refused.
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
            // Checked at each digit, so neither this product nor the final count of nanoseconds,
            // about 10^18 at most, can overflow 64 bits.
            if (whole > longest_seconds) return std::nullopt;
        } else if (fraction_scale > 1) {
            // Each digit weighs a tenth of the one before: "1.25" adds 200,000,000 and 50,000,000
            // to one second. Digits past the ninth are dropped, though they must still be digits.
            fraction_scale /= 10;
            fraction += (c - '0') * fraction_scale;
        }
    }
    if (!digits) return std::nullopt;
    return console::Nanoseconds(whole * 1'000'000'000 + fraction);
}

namespace {

// One line's press; throws KeyScriptError naming what is wrong (without the line's number).
console::ScriptedKey scripted_key(std::string_view line) {
    // The caller passes a trimmed, non-empty line, so a gap found here has text on both sides.
    const std::size_t gap = line.find_first_of(" \t");
    if (gap == std::string_view::npos)
        throw KeyScriptError{common::message("expected SECONDS KEY")};
    const std::string_view time = line.substr(0, gap);
    const auto at = parse_seconds(time);
    if (!at) throw KeyScriptError{common::message("bad time '%s'", {time})};
    // The blank after the time shows that it was written out in full, so a cut line can't excuse
    // this error and it is thrown even for an unfinished last line.
    if (*at > std::chrono::seconds(latest_key_seconds)) {
        throw KeyScriptError{common::message("time '%s' is past a day (%s seconds)",
                                             {time, std::to_string(latest_key_seconds)}),
                             false};
    }
    const std::string_view name = trimmed(line.substr(gap));
    const console::NamedKey* key = console::find_named_key(name);
    if (key == nullptr) {
        throw KeyScriptError{common::message(
            "unknown key '%s' (%s)",
            {name,
             "Left, Right, space, Return, Escape, Other, PageDown, PageUp, Home, End, 0-9, "
             "b, period, p, Pause"})};
    }
    return {*at, key->press};
}

}  // namespace

std::vector<console::ScriptedKey> parse_key_script(std::string_view text, int* cut_line) {
    constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
    if (text.starts_with(byte_order_mark)) text.remove_prefix(byte_order_mark.size());
    if (cut_line != nullptr) *cut_line = 0;
    std::vector<console::ScriptedKey> keys;
    int line_number = 0;
    while (!text.empty()) {
        // Without a line end the search gives npos, and min makes the rest of the text the last
        // line.
        const std::size_t end = std::min(text.find_first_of("\r\n"), text.size());
        const bool ended = end < text.size();
        const std::string_view line = trimmed(text.substr(0, end));
        std::size_t next = end + (ended ? 1 : 0);
        // A CR LF pair is one line end; taken as two, it would throw off the line numbers in the
        // errors.
        if (text.substr(end).starts_with("\r\n")) next = end + 2;
        text.remove_prefix(next);
        ++line_number;
        if (line.empty() || line.front() == '#') continue;
        try {
            keys.push_back(scripted_key(line));
        } catch (KeyScriptError& error) {
            // A last line without its line end may have been cut while being written: "12.5 Ret"
            // is left out, the presses before it are kept, and `cut_line` tells its number.
            if (!ended && error.could_be_cut) {
                if (cut_line != nullptr) *cut_line = line_number;
                break;
            }
            error.reason =
                common::message("line %s: %s", {std::to_string(line_number), error.reason});
            throw;
        }
    }
    // Stable, so presses with the same time keep their order in the script.
    std::stable_sort(
        keys.begin(), keys.end(),
        [](const console::ScriptedKey& a, const console::ScriptedKey& b) { return a.at < b.at; });
    return keys;
}

std::string key_script_line(std::string_view key, console::Nanoseconds at) {
    // No key gives no line at all, which callers must expect.
    if (key.empty()) return {};
    // B and P act as b and p do, and are written so.
    const char lower[1] = {static_cast<char>(key == "B" ? 'b' : 'p')};
    // `key` now points into `lower`, which therefore has to live as long as the function uses it.
    if (key == "B" || key == "P") key = std::string_view(lower, 1);
    std::string_view name = console::other_name;
    for (const console::NamedKey& named : console::named_keys) {
        const console::KeyPress press = named.press;
        // A key result is one byte holding the character, or a zero byte followed by the scan
        // code; a result that matches no entry keeps the name for other keys.
        const bool same =
            press.char_code != 0
                ? key.size() == 1 && static_cast<std::uint8_t>(key[0]) == press.char_code
                : key.size() == 2 && key[0] == '\0' &&
                      static_cast<std::uint8_t>(key[1]) == press.scan_code;
        if (same) name = named.name;
    }
    // A negative moment is written as 0, since parse_seconds takes no minus sign.
    const std::int64_t count = std::max<std::int64_t>(at.count(), 0);
    std::string line = std::to_string(count / nanoseconds_per_second);
    std::string fraction = std::to_string(count % nanoseconds_per_second);
    // The zeros in front keep the place value: 1.05 s leaves 50000000, padded to 050000000 and
    // trimmed to "05"; unpadded it would read as 1.5.
    fraction.insert(0, 9 - fraction.size(), '0');
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) line += "." + fraction;
    line += ' ';
    line += name;
    line += '\n';
    return line;
}

}  // namespace presenter
