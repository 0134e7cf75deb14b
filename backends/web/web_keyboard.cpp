#include "backends/web/web_keyboard.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace console {
namespace {

using DomCode = std::pair<std::string_view, KeyPosition>;

// The DOM's names of the key places, after the UI Events KeyboardEvent code values.
constexpr auto dom_codes = std::to_array<DomCode>({
    {"Escape", KeyPosition::escape},
    {"Digit1", KeyPosition::digit_1},
    {"Digit2", KeyPosition::digit_2},
    {"Digit3", KeyPosition::digit_3},
    {"Digit4", KeyPosition::digit_4},
    {"Digit5", KeyPosition::digit_5},
    {"Digit6", KeyPosition::digit_6},
    {"Digit7", KeyPosition::digit_7},
    {"Digit8", KeyPosition::digit_8},
    {"Digit9", KeyPosition::digit_9},
    {"Digit0", KeyPosition::digit_0},
    {"Minus", KeyPosition::minus},
    {"Equal", KeyPosition::equals},
    {"Backspace", KeyPosition::backspace},
    {"Tab", KeyPosition::tab},
    {"KeyQ", KeyPosition::q},
    {"KeyW", KeyPosition::w},
    {"KeyE", KeyPosition::e},
    {"KeyR", KeyPosition::r},
    {"KeyT", KeyPosition::t},
    {"KeyY", KeyPosition::y},
    {"KeyU", KeyPosition::u},
    {"KeyI", KeyPosition::i},
    {"KeyO", KeyPosition::o},
    {"KeyP", KeyPosition::p},
    {"BracketLeft", KeyPosition::leftbracket},
    {"BracketRight", KeyPosition::rightbracket},
    {"Enter", KeyPosition::return_key},
    {"ControlLeft", KeyPosition::lctrl},
    {"KeyA", KeyPosition::a},
    {"KeyS", KeyPosition::s},
    {"KeyD", KeyPosition::d},
    {"KeyF", KeyPosition::f},
    {"KeyG", KeyPosition::g},
    {"KeyH", KeyPosition::h},
    {"KeyJ", KeyPosition::j},
    {"KeyK", KeyPosition::k},
    {"KeyL", KeyPosition::l},
    {"Semicolon", KeyPosition::semicolon},
    {"Quote", KeyPosition::apostrophe},
    {"Backquote", KeyPosition::grave},
    {"ShiftLeft", KeyPosition::lshift},
    {"Backslash", KeyPosition::backslash},
    {"KeyZ", KeyPosition::z},
    {"KeyX", KeyPosition::x},
    {"KeyC", KeyPosition::c},
    {"KeyV", KeyPosition::v},
    {"KeyB", KeyPosition::b},
    {"KeyN", KeyPosition::n},
    {"KeyM", KeyPosition::m},
    {"Comma", KeyPosition::comma},
    {"Period", KeyPosition::period},
    {"Slash", KeyPosition::slash},
    {"ShiftRight", KeyPosition::rshift},
    {"NumpadMultiply", KeyPosition::kp_multiply},
    {"AltLeft", KeyPosition::lalt},
    {"Space", KeyPosition::space},
    {"CapsLock", KeyPosition::capslock},
    {"F1", KeyPosition::f1},
    {"F2", KeyPosition::f2},
    {"F3", KeyPosition::f3},
    {"F4", KeyPosition::f4},
    {"F5", KeyPosition::f5},
    {"F6", KeyPosition::f6},
    {"F7", KeyPosition::f7},
    {"F8", KeyPosition::f8},
    {"F9", KeyPosition::f9},
    {"F10", KeyPosition::f10},
    {"F11", KeyPosition::f11},
    {"F12", KeyPosition::f12},
    {"NumLock", KeyPosition::numlockclear},
    {"ScrollLock", KeyPosition::scrolllock},
    {"Numpad7", KeyPosition::kp_7},
    {"Numpad8", KeyPosition::kp_8},
    {"Numpad9", KeyPosition::kp_9},
    {"NumpadSubtract", KeyPosition::kp_minus},
    {"Numpad4", KeyPosition::kp_4},
    {"Numpad5", KeyPosition::kp_5},
    {"Numpad6", KeyPosition::kp_6},
    {"NumpadAdd", KeyPosition::kp_plus},
    {"Numpad1", KeyPosition::kp_1},
    {"Numpad2", KeyPosition::kp_2},
    {"Numpad3", KeyPosition::kp_3},
    {"Numpad0", KeyPosition::kp_0},
    {"NumpadDecimal", KeyPosition::kp_period},
    {"IntlBackslash", KeyPosition::nonusbackslash},
    {"NumpadEnter", KeyPosition::kp_enter},
    {"ControlRight", KeyPosition::rctrl},
    {"NumpadDivide", KeyPosition::kp_divide},
    {"PrintScreen", KeyPosition::printscreen},
    {"AltRight", KeyPosition::ralt},
    {"Pause", KeyPosition::pause},
    {"Home", KeyPosition::home},
    {"ArrowUp", KeyPosition::up},
    {"PageUp", KeyPosition::pageup},
    {"ArrowLeft", KeyPosition::left},
    {"ArrowRight", KeyPosition::right},
    {"End", KeyPosition::end},
    {"ArrowDown", KeyPosition::down},
    {"PageDown", KeyPosition::pagedown},
    {"Insert", KeyPosition::insert},
    {"Delete", KeyPosition::delete_key},
    {"MetaLeft", KeyPosition::lgui},
    {"MetaRight", KeyPosition::rgui},
    {"ContextMenu", KeyPosition::application},
});

// A `key` of one character is the text the key typed; longer ones name a key ("Enter", "Dead").
bool is_one_character(std::string_view key) {
    if (key.empty()) return false;
    const auto lead = static_cast<unsigned char>(key[0]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
    return key.size() == length;
}

// A dead key or an input method's key names a character that comes later, with another key.
bool is_pending_character(std::string_view key) { return key == "Dead" || key == "Process"; }

}  // namespace

KeyPosition position_for_dom_code(std::string_view code) {
    const auto found = std::find_if(dom_codes.begin(), dom_codes.end(),
                                    [code](const DomCode& entry) { return entry.first == code; });
    return found == dom_codes.end() ? KeyPosition::none : found->second;
}

KeyPresses key_presses_for_dom(std::string_view code, std::string_view key,
                               KeyModifiers modifiers) {
    const bool typed = is_one_character(key);
    // The DOM gives the typed text as `key` even with Ctrl or Alt held; the translation decides
    // what of it counts.
    const std::string text(typed ? key : std::string_view{});
    return key_presses_for_key(position_for_dom_code(code), modifiers,
                               typed || is_pending_character(key), typed ? text.c_str() : nullptr);
}

}  // namespace console
