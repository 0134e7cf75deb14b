/*
 * Translates one browser key event in two independent halves: the physical place, looked up from
 * `code` in a constant table, and the typed text, recognised from the shape of `key`. Both halves
 * go with the modifiers to the shared translation, which makes the key presses. Nothing is
 * remembered between calls, so a dead key and the character it later produces are handled as
 * separate events.
 */
#include "backends/web/web_keyboard.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace backends::web {
namespace {

using DomCode = std::pair<std::string_view, console::KeyPosition>;

// The DOM's names of the key places, after the UI Events KeyboardEvent code values.
constexpr auto dom_codes = std::to_array<DomCode>({
    {"Escape", console::KeyPosition::escape},
    {"Digit1", console::KeyPosition::digit_1},
    {"Digit2", console::KeyPosition::digit_2},
    {"Digit3", console::KeyPosition::digit_3},
    {"Digit4", console::KeyPosition::digit_4},
    {"Digit5", console::KeyPosition::digit_5},
    {"Digit6", console::KeyPosition::digit_6},
    {"Digit7", console::KeyPosition::digit_7},
    {"Digit8", console::KeyPosition::digit_8},
    {"Digit9", console::KeyPosition::digit_9},
    {"Digit0", console::KeyPosition::digit_0},
    {"Minus", console::KeyPosition::minus},
    {"Equal", console::KeyPosition::equals},
    {"Backspace", console::KeyPosition::backspace},
    {"Tab", console::KeyPosition::tab},
    {"KeyQ", console::KeyPosition::q},
    {"KeyW", console::KeyPosition::w},
    {"KeyE", console::KeyPosition::e},
    {"KeyR", console::KeyPosition::r},
    {"KeyT", console::KeyPosition::t},
    {"KeyY", console::KeyPosition::y},
    {"KeyU", console::KeyPosition::u},
    {"KeyI", console::KeyPosition::i},
    {"KeyO", console::KeyPosition::o},
    {"KeyP", console::KeyPosition::p},
    {"BracketLeft", console::KeyPosition::leftbracket},
    {"BracketRight", console::KeyPosition::rightbracket},
    {"Enter", console::KeyPosition::return_key},
    {"ControlLeft", console::KeyPosition::lctrl},
    {"KeyA", console::KeyPosition::a},
    {"KeyS", console::KeyPosition::s},
    {"KeyD", console::KeyPosition::d},
    {"KeyF", console::KeyPosition::f},
    {"KeyG", console::KeyPosition::g},
    {"KeyH", console::KeyPosition::h},
    {"KeyJ", console::KeyPosition::j},
    {"KeyK", console::KeyPosition::k},
    {"KeyL", console::KeyPosition::l},
    {"Semicolon", console::KeyPosition::semicolon},
    {"Quote", console::KeyPosition::apostrophe},
    {"Backquote", console::KeyPosition::grave},
    {"ShiftLeft", console::KeyPosition::lshift},
    {"Backslash", console::KeyPosition::backslash},
    {"KeyZ", console::KeyPosition::z},
    {"KeyX", console::KeyPosition::x},
    {"KeyC", console::KeyPosition::c},
    {"KeyV", console::KeyPosition::v},
    {"KeyB", console::KeyPosition::b},
    {"KeyN", console::KeyPosition::n},
    {"KeyM", console::KeyPosition::m},
    {"Comma", console::KeyPosition::comma},
    {"Period", console::KeyPosition::period},
    {"Slash", console::KeyPosition::slash},
    {"ShiftRight", console::KeyPosition::rshift},
    {"NumpadMultiply", console::KeyPosition::kp_multiply},
    {"AltLeft", console::KeyPosition::lalt},
    {"Space", console::KeyPosition::space},
    {"CapsLock", console::KeyPosition::capslock},
    {"F1", console::KeyPosition::f1},
    {"F2", console::KeyPosition::f2},
    {"F3", console::KeyPosition::f3},
    {"F4", console::KeyPosition::f4},
    {"F5", console::KeyPosition::f5},
    {"F6", console::KeyPosition::f6},
    {"F7", console::KeyPosition::f7},
    {"F8", console::KeyPosition::f8},
    {"F9", console::KeyPosition::f9},
    {"F10", console::KeyPosition::f10},
    {"F11", console::KeyPosition::f11},
    {"F12", console::KeyPosition::f12},
    {"NumLock", console::KeyPosition::numlockclear},
    {"ScrollLock", console::KeyPosition::scrolllock},
    {"Numpad7", console::KeyPosition::kp_7},
    {"Numpad8", console::KeyPosition::kp_8},
    {"Numpad9", console::KeyPosition::kp_9},
    {"NumpadSubtract", console::KeyPosition::kp_minus},
    {"Numpad4", console::KeyPosition::kp_4},
    {"Numpad5", console::KeyPosition::kp_5},
    {"Numpad6", console::KeyPosition::kp_6},
    {"NumpadAdd", console::KeyPosition::kp_plus},
    {"Numpad1", console::KeyPosition::kp_1},
    {"Numpad2", console::KeyPosition::kp_2},
    {"Numpad3", console::KeyPosition::kp_3},
    {"Numpad0", console::KeyPosition::kp_0},
    {"NumpadDecimal", console::KeyPosition::kp_period},
    {"IntlBackslash", console::KeyPosition::nonusbackslash},
    {"NumpadEnter", console::KeyPosition::kp_enter},
    {"ControlRight", console::KeyPosition::rctrl},
    {"NumpadDivide", console::KeyPosition::kp_divide},
    {"PrintScreen", console::KeyPosition::printscreen},
    {"AltRight", console::KeyPosition::ralt},
    {"Pause", console::KeyPosition::pause},
    {"Home", console::KeyPosition::home},
    {"ArrowUp", console::KeyPosition::up},
    {"PageUp", console::KeyPosition::pageup},
    {"ArrowLeft", console::KeyPosition::left},
    {"ArrowRight", console::KeyPosition::right},
    {"End", console::KeyPosition::end},
    {"ArrowDown", console::KeyPosition::down},
    {"PageDown", console::KeyPosition::pagedown},
    {"Insert", console::KeyPosition::insert},
    {"Delete", console::KeyPosition::delete_key},
    {"MetaLeft", console::KeyPosition::lgui},
    {"MetaRight", console::KeyPosition::rgui},
    {"ContextMenu", console::KeyPosition::application},
});

// A `key` of one character is the text the key typed; longer ones name a key ("Enter", "Dead").
bool is_one_character(std::string_view key) {
    // An empty `key` has no first byte to read, and counts as no text.
    if (key.empty()) return false;
    // Plain char may be signed; without the cast a lead byte such as 0xc3 would be negative, pass
    // the test below 0x80 and be taken for a single-byte character.
    const auto lead = static_cast<unsigned char>(key[0]);
    // The first byte of a UTF-8 sequence tells its length, and the string is one character when it
    // is exactly that long. "a" needs 1 byte and has 1; "é" starts with 0xc3, needs 2 and has 2;
    // "€" starts with 0xe2 and needs 3. "Enter" and "F1" start with ASCII letters, need 1 and are
    // longer, so they are names. The bytes after the first are not examined, so this relies on the
    // browser's text arriving as well-formed UTF-8.
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
    return key.size() == length;
}

// A dead key or an input method's key names a character that comes later, with another key.
bool is_pending_character(std::string_view key) { return key == "Dead" || key == "Process"; }

}  // namespace

// Compares the code with each table entry in turn, exactly and with case, so "keya" finds nothing.
// The order of the table does not affect the result as long as no code appears twice; with a
// duplicate, the earlier entry would win.
console::KeyPosition position_for_dom_code(std::string_view code) {
    const auto found = std::find_if(dom_codes.begin(), dom_codes.end(),
                                    [code](const DomCode& entry) { return entry.first == code; });
    // The end must be tested before `found` is read, since a code without an entry leaves it
    // pointing past the table.
    return found == dom_codes.end() ? console::KeyPosition::none : found->second;
}

// An unlisted code does not end the work here: the position is then none, but typed text is still
// passed on, and the shared translation decides what comes of it.
console::KeyPresses key_presses_for_dom(std::string_view code, std::string_view key,
                                        console::KeyModifiers modifiers) {
    // Decided once, because it steers both the text copy and the two last arguments of the call
    // below, which have to agree.
    const bool typed = is_one_character(key);
    // The DOM gives the typed text as `key` even with Ctrl or Alt held; the translation decides
    // what of it counts.
    const std::string text(typed ? key : std::string_view{});
    // The third argument says that the key makes a character, now or later; the fourth is that
    // character, or null when there is none yet. "KeyA" with "a" passes true and "a"; "Dead"
    // passes true and null; "Enter" passes false and null. The text is copied into a string
    // because a string_view need not end in a zero byte, which a C string must. That copy lasts
    // only until this function returns, so the pointer must not be kept beyond the call.
    return key_presses_for_key(position_for_dom_code(code), modifiers,
                               typed || is_pending_character(key), typed ? text.c_str() : nullptr);
}

}  // namespace backends::web
