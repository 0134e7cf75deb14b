/*
 * Converts SDL key events to the console's key positions and modifiers, then leaves the choice of
 * codes to the shared key translation. Both translating functions go through position_of, which
 * casts the scancode without a table; the assertions stop the build if a sampled position differs
 * between the two numberings.
 */
#include "backends/sdl/sdl_keyboard.h"

namespace backends::sdl {
namespace {

// SDL's scancodes are the USB HID usage numbers, as KeyPosition is.
static_assert(static_cast<int>(console::KeyPosition::a) == SDL_SCANCODE_A);
static_assert(static_cast<int>(console::KeyPosition::digit_0) == SDL_SCANCODE_0);
static_assert(static_cast<int>(console::KeyPosition::return_key) == SDL_SCANCODE_RETURN);
static_assert(static_cast<int>(console::KeyPosition::f12) == SDL_SCANCODE_F12);
static_assert(static_cast<int>(console::KeyPosition::up) == SDL_SCANCODE_UP);
static_assert(static_cast<int>(console::KeyPosition::kp_period) == SDL_SCANCODE_KP_PERIOD);
static_assert(static_cast<int>(console::KeyPosition::application) == SDL_SCANCODE_APPLICATION);
static_assert(static_cast<int>(console::KeyPosition::return2) == SDL_SCANCODE_RETURN2);
static_assert(static_cast<int>(console::KeyPosition::rgui) == SDL_SCANCODE_RGUI);
static_assert(static_cast<int>(console::KeyPosition::mode) == SDL_SCANCODE_MODE);

// A negative scancode becomes none; others pass through unchecked, even where KeyPosition may have
// no name for them.
console::KeyPosition position_of(SDL_Scancode scancode) {
    return scancode < 0 ? console::KeyPosition::none : static_cast<console::KeyPosition>(scancode);
}

}  // namespace

// No recursion: the KeyPosition argument selects the console overload, found through its
// namespace.
std::uint8_t set1_scan_code(SDL_Scancode scancode) { return set1_scan_code(position_of(scancode)); }

// Either Alt key counts, and comparing scancodes keeps the test independent of the keyboard
// layout.
bool is_full_screen_toggle(const SDL_Keysym& key) {
    return (key.mod & KMOD_ALT) != 0 &&
           (key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER);
}

console::KeyPresses key_presses_for(const SDL_Keysym& key, const char* text) {
    const console::KeyModifiers modifiers{.shift = (key.mod & KMOD_SHIFT) != 0,
                                          .ctrl = (key.mod & KMOD_CTRL) != 0,
                                          .left_alt = (key.mod & KMOD_LALT) != 0,
                                          .right_alt = (key.mod & KMOD_RALT) != 0,
                                          .num_lock = (key.mod & KMOD_NUM) != 0};
    // SDL sets this bit in keycodes built from a scancode: F1 is 0x4000003A, while 'a' is 0x61. An
    // unknown keycode, 0, also passes as a character, with layout_character 0.
    const bool names_character = (key.sym & SDLK_SCANCODE_MASK) == 0;
    // The key's own keycode is the character the layout puts on it.
    const std::uint32_t layout_character =
        names_character ? static_cast<std::uint32_t>(key.sym) : 0;
    return key_presses_for_key(position_of(key.scancode), modifiers, names_character, text,
                               layout_character);
}

}  // namespace backends::sdl
