#pragma once
// Key scripts: lines of "SECONDS KEY" naming the keys pressed at those moments of the
// presentation, counted from the presenter's start. The renderer and the live presenter read
// them (--keys) and the live presenter writes them (--record). Read and written on one thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/clock.h"
#include "console/keys/key_queue.h"

namespace presenter {

// Thrown with a one-line reason ("line 3: unknown key 'Tab'") for a script that can't be read.
struct KeyScriptError {
    std::string reason;
    bool could_be_cut = true;  // a line's start as a full disk may leave it (no time too late)
};

// A key script is a few lines; anything longer than this is no key script.
inline constexpr std::size_t longest_key_script = 1024 * 1024;

// The text of the key script at `path`, read as a stream (a pipe or a device too) and refused
// once it passes longest_key_script, so memory stays small whatever it names. Throws
// KeyScriptError with the system's reason ("Is a directory") when it can't be read. An open or
// read that a signal interrupts gives up when `given_up` (if any) then says so, with
// KeyScriptError{key_script_given_up}: a FIFO without a writer or a terminal must not hold the
// program once it is asked to end.
inline constexpr std::string_view key_script_given_up = "interrupted";
std::string read_key_script(const std::string& path, bool (*given_up)() = nullptr);

// The latest moment a script may name: a day, as the longest page wait, which keeps every count
// of the presentation's time far inside 64 bits.
inline constexpr std::int64_t latest_key_seconds = 86'400;

// KEY is one of Left, Right, space, Return, Escape or Other (a key with no meaning of its own,
// which ends a pause as any key does), or of the controls of a person's presentation: PageDown,
// PageUp, Home, End, the digits 0 to 9, b, period, p and Pause; SECONDS a non-negative decimal
// number up to latest_key_seconds. Read as a text is: a UTF-8 byte order mark is skipped, and
// LF, CR LF and CR all end a line. Empty lines and lines starting with # are skipped. A last
// line that does not end in a line break and can't be read is the cut end of a recording whose
// disk filled: it is left out, and `cut_line` (if given) learns its number; 0 when there was
// none. The presses come out in time order (lines of equal time in their order in the script).
std::vector<console::ScriptedKey> parse_key_script(std::string_view text, int* cut_line = nullptr);

// Whole nanoseconds of a decimal such as "12", "0.5" or "3.25"; nothing when it is not one.
std::optional<console::Nanoseconds> parse_seconds(std::string_view text);

// The script's line for a key result as poll_key gives it ("\0K" is "Left", "x" is "Other"),
// at `at`, with the time written to the nanosecond ("12.0625 Left\n"); empty for no result.
std::string key_script_line(std::string_view key, console::Nanoseconds at);

}  // namespace presenter
