/*
 * Takes presses off the queue until one decides the result, so a press is used up even when it
 * yields "".
 */
#include "console/keys/keyboard.h"

#include "console/keys/key_results.h"

namespace console {
namespace {

constexpr std::uint8_t reserved_char_code = 253;
constexpr std::uint8_t break_scan_code = 0;   // Ctrl-Break arrives as {0, 0}
constexpr std::uint8_t pause_scan_code = 69;  // Pause, as the keyboard backends deliver it

}  // namespace

std::string poll_key(KeyQueue& queue) { return poll_key(queue, false); }

std::string poll_key(KeyQueue& queue, bool with_pause) {
    while (const std::optional<KeyPress> press = take_key(queue)) {
        // An empty result here or below doesn't prove the queue is empty.
        if (press->char_code == reserved_char_code) return {};
        // The character wins over the scan code: {13, 28} gives "\r".
        if (press->char_code != 0) return std::string(1, static_cast<char>(press->char_code));
        if (press->scan_code == break_scan_code) continue;
        if (with_pause && press->scan_code == pause_scan_code)
            return std::string{'\0', static_cast<char>(pause_scan_code)};
        if (!is_extended_result(press->scan_code)) return {};
        // {0, 75} gives "\0K"; the braces keep the leading zero, which a C string would end at.
        return std::string{'\0', static_cast<char>(press->scan_code)};
    }
    return {};
}

}  // namespace console
