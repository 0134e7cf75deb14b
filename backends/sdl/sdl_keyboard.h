#pragma once
// Turns SDL's key and text events into the PC keyboard's key presses (character code and scan
// code) that the key queue holds, through the shared key translation. Pure functions: the
// window's event loop calls them on the main thread, tests and the fuzz target call them on
// synthetic events.

#include <SDL.h>

#include "console/keys/key_translation.h"

namespace backends::sdl {

// The PC set-1 scan code of an SDL scancode (the key's position); 0 for a key the PC lacks.
std::uint8_t set1_scan_code(SDL_Scancode scancode);

// One key-down. `text` is the UTF-8 of the text event that came right after it for the same
// key, or nullptr when none did. Keys that give a character take it from `text` (code page 437),
// except ENTER, ESC, TAB, BACKSPACE and Ctrl combinations, whose codes come from the key itself.
console::KeyPresses key_presses_for(const SDL_Keysym& key, const char* text);

// Alt+Enter: the window switches between full screen and window; the program gets no key.
bool is_full_screen_toggle(const SDL_Keysym& key);

}  // namespace backends::sdl
