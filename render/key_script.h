#pragma once
// The renderer's key script: lines of "SECONDS KEY" naming the keys pressed at those moments of
// the presentation. Read once at start-up on the main thread.

#include <string>
#include <string_view>
#include <vector>

#include "console/backend/headless_clock.h"

namespace render {

// Thrown with a one-line reason ("line 3: unknown key 'Tab'") for a script that can't be read.
struct KeyScriptError {
    std::string reason;
};

// A key script is a few lines; anything longer than this is no key script.
inline constexpr std::size_t longest_key_script = 1024 * 1024;

// The text of the key script at `path`, read as a stream (a pipe or a device too) and refused
// once it passes longest_key_script, so memory stays small whatever it names. Throws
// KeyScriptError with the system's reason ("Is a directory") when it can't be read.
std::string read_key_script(const std::string& path);

// KEY is one of Left, Right, space, Return, Escape; SECONDS a non-negative decimal number.
// Empty lines and lines starting with # are skipped. The presses come out in time order (lines
// of equal time in their order in the script).
std::vector<console::ScriptedKey> parse_key_script(std::string_view text);

}  // namespace render
