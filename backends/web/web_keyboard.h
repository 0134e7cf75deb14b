#pragma once
// Turns the browser's DOM key events into the PC keyboard's key presses (character code and scan
// code) that the key queue holds, through the shared key translation. Pure functions: the page's
// key handler calls them on the browser's main thread, tests call them on synthetic events.

#include <string_view>

#include "console/keys/key_translation.h"

namespace backends::web {

// The key's place from the DOM's `KeyboardEvent.code` ("KeyA", "ArrowLeft", "Numpad7"); none for
// a code the PC keyboard lacks.
console::KeyPosition position_for_dom_code(std::string_view code);

// One keydown: its `code`, its `key` (the character typed, or a name such as "Enter" or "Dead")
// and the modifiers held.
console::KeyPresses key_presses_for_dom(std::string_view code, std::string_view key,
                                        console::KeyModifiers modifiers);

}  // namespace backends::web
