#pragma once
// Which key presses of the PC keyboard (character code and scan code) a key gives, from the key's
// place on the keyboard, the modifiers held and the text it typed. Pure functions shared by the
// keyboard backends (SDL's key events, the browser's DOM key events), which call them on their
// event thread; tests and the fuzz target call them on synthetic keys.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/keys/key_queue.h"

namespace console {

// A key's place by its USB HID usage number, the number both SDL's scancodes and the browser's
// key codes stand for. `mode` is SDL's own number for the mode switch key, outside the HID table.
enum class KeyPosition : std::uint16_t {
    none = 0,
    a = 4,
    b,
    c,
    d,
    e,
    f,
    g,
    h,
    i,
    j,
    k,
    l,
    m,
    n,
    o,
    p,
    q,
    r,
    s,
    t,
    u,
    v,
    w,
    x,
    y,
    z,
    digit_1 = 30,
    digit_2,
    digit_3,
    digit_4,
    digit_5,
    digit_6,
    digit_7,
    digit_8,
    digit_9,
    digit_0,
    return_key = 40,
    escape,
    backspace,
    tab,
    space,
    minus,
    equals,
    leftbracket,
    rightbracket,
    backslash,
    nonushash,
    semicolon,
    apostrophe,
    grave,
    comma,
    period,
    slash,
    capslock,
    f1 = 58,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    printscreen = 70,
    scrolllock,
    pause,
    insert,
    home,
    pageup,
    delete_key,
    end,
    pagedown,
    right,
    left,
    down,
    up,
    numlockclear,
    kp_divide = 84,
    kp_multiply,
    kp_minus,
    kp_plus,
    kp_enter,
    kp_1 = 89,
    kp_2,
    kp_3,
    kp_4,
    kp_5,
    kp_6,
    kp_7,
    kp_8,
    kp_9,
    kp_0,
    kp_period,
    nonusbackslash = 100,
    application,
    return2 = 158,
    lctrl = 224,
    lshift,
    lalt,
    lgui,
    rctrl,
    rshift,
    ralt,
    rgui,
    mode = 257,
};

struct KeyModifiers {
    bool shift = false;
    bool ctrl = false;
    bool left_alt = false;
    bool right_alt = false;  // AltGr on most layouts
    bool num_lock = false;
};

// A text event may carry a few characters (an input method's commit); more are dropped.
inline constexpr std::size_t max_presses_per_event = 8;

struct KeyPresses {
    KeyPress presses[max_presses_per_event];
    std::size_t count = 0;
};

// The PC set-1 scan code of a key's place; 0 for a key the PC lacks.
std::uint8_t set1_scan_code(KeyPosition position);

// One key-down. `text` is the UTF-8 the key typed, or nullptr when it typed none;
// `names_character` tells whether the layout gives the key a character at all (a letter, a digit,
// a sign) rather than a function (arrows, F1). Keys that give a character take it from `text`
// (code page 437), except ENTER, ESC, TAB, BACKSPACE and Ctrl combinations, whose codes come
// from the key itself.
// `layout_character` is the character the keyboard's layout puts on the key, unshifted, as a
// Unicode code point ('z' for the key that types z, 0xe5 for Å): Ctrl with a letter gives that
// letter's code wherever the key lies, and a key that is no letter a-z there gives none. 0 when
// the backend cannot tell: the key's place on a US keyboard decides.
KeyPresses key_presses_for_key(KeyPosition position, KeyModifiers modifiers, bool names_character,
                               const char* text, std::uint32_t layout_character = 0);

// Text without a key (input method, dead key, injected text): one press per character that code
// page 437 has, with scan code 0.
KeyPresses key_presses_for_text(std::string_view text);

}  // namespace console
