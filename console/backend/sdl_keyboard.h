#pragma once
// Turns SDL's key and text events into the PC keyboard's key presses (character code and scan
// code) that the key queue holds. Pure functions: the window's event loop calls them on the main
// thread, tests and the fuzz target call them on synthetic events.

#include <SDL.h>

#include <cstddef>
#include <string_view>

#include "console/key_queue.h"

namespace console {

// A text event may carry a few characters (an input method's commit); more are dropped.
inline constexpr std::size_t max_presses_per_event = 8;

struct KeyPresses {
    KeyPress presses[max_presses_per_event];
    std::size_t count = 0;
};

// The PC set-1 scan code of an SDL scancode (the key's position); 0 for a key the PC lacks.
std::uint8_t set1_scan_code(SDL_Scancode scancode);

// One key-down. `text` is the UTF-8 of the text event that came right after it for the same
// key, or nullptr when none did. Keys that give a character take it from `text` (code page 437),
// except ENTER, ESC, TAB, BACKSPACE and Ctrl combinations, whose codes come from the key itself.
KeyPresses key_presses_for(const SDL_Keysym& key, const char* text);

// A text event without a key event (input method, dead key, injected text): one press per
// character that code page 437 has, with scan code 0.
KeyPresses key_presses_for_text(std::string_view text);

// Alt+Enter: the window switches between full screen and window; the program gets no key.
bool is_full_screen_toggle(const SDL_Keysym& key);

}  // namespace console
