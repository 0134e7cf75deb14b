#include "console/keys/key_translation.h"

#include <array>
#include <string>
#include <utility>

#include "console/code_page_437.h"
#include "console/keys/key_results.h"

namespace console {
namespace {

// Character codes that keys give by themselves, whatever the layout.
constexpr std::uint8_t code_backspace = 8;
constexpr std::uint8_t code_tab = 9;
constexpr std::uint8_t code_line_feed = 10;  // Ctrl+ENTER
constexpr std::uint8_t code_enter = 13;
constexpr std::uint8_t code_escape = 27;
constexpr std::uint8_t code_space = 32;
constexpr std::uint8_t code_delete = 127;  // Ctrl+BACKSPACE
constexpr std::uint8_t code_ctrl_a = 1;    // Ctrl+A ... Ctrl+Z give 1 ... 26

// Extended codes: the second character of the key's result, given with character code 0.
constexpr std::uint8_t ctrl_break = 0;
constexpr std::uint8_t ctrl_2 = 3;
constexpr std::uint8_t shift_tab = 15;
constexpr std::uint8_t ctrl_tab = 148;
constexpr std::uint8_t alt_tab = 165;
constexpr std::uint8_t ctrl_print_screen = 114;
constexpr std::uint8_t alt_top_row_first = 120;  // Alt+1 ... Alt+0, Alt+-, Alt+= are 120 ... 131

struct FunctionKeyCodes {
    std::uint8_t plain, shift, ctrl, alt;
};
constexpr FunctionKeyCodes f1_to_f10 = {59, 84, 94, 104};  // F1's codes; F2 ... F10 follow
constexpr FunctionKeyCodes f11 = {133, 135, 137, 139};
constexpr FunctionKeyCodes f12 = {134, 136, 138, 140};
constexpr int function_keys_in_row = 10;

// The ten keys of the editing block (and the keypad without NumLock): alone or with Shift, with
// Ctrl, with Alt.
struct EditKeyCodes {
    std::uint8_t plain, ctrl, alt;
};
constexpr EditKeyCodes home_codes = {71, 119, 151};
constexpr EditKeyCodes up_codes = {72, 141, 152};
constexpr EditKeyCodes page_up_codes = {73, 132, 153};
constexpr EditKeyCodes left_codes = {75, 115, 155};
constexpr EditKeyCodes centre_codes = {76, 143, 0};  // keypad 5: no result, dropped
constexpr EditKeyCodes right_codes = {77, 116, 157};
constexpr EditKeyCodes end_codes = {79, 117, 159};
constexpr EditKeyCodes down_codes = {80, 145, 160};
constexpr EditKeyCodes page_down_codes = {81, 118, 161};
constexpr EditKeyCodes insert_codes = {82, 146, 162};
constexpr EditKeyCodes delete_codes = {83, 147, 163};

constexpr std::size_t position_count = 232;  // the places of real keys lie below this

constexpr int usage(KeyPosition position) { return static_cast<int>(position); }

constexpr std::array<std::uint8_t, position_count> make_set1_table() {
    std::array<std::uint8_t, position_count> table{};
    const std::pair<KeyPosition, std::uint8_t> keys[] = {
        {KeyPosition::escape, 1},
        {KeyPosition::digit_1, 2},
        {KeyPosition::digit_2, 3},
        {KeyPosition::digit_3, 4},
        {KeyPosition::digit_4, 5},
        {KeyPosition::digit_5, 6},
        {KeyPosition::digit_6, 7},
        {KeyPosition::digit_7, 8},
        {KeyPosition::digit_8, 9},
        {KeyPosition::digit_9, 10},
        {KeyPosition::digit_0, 11},
        {KeyPosition::minus, 12},
        {KeyPosition::equals, 13},
        {KeyPosition::backspace, 14},
        {KeyPosition::tab, 15},
        {KeyPosition::q, 16},
        {KeyPosition::w, 17},
        {KeyPosition::e, 18},
        {KeyPosition::r, 19},
        {KeyPosition::t, 20},
        {KeyPosition::y, 21},
        {KeyPosition::u, 22},
        {KeyPosition::i, 23},
        {KeyPosition::o, 24},
        {KeyPosition::p, 25},
        {KeyPosition::leftbracket, 26},
        {KeyPosition::rightbracket, 27},
        {KeyPosition::return_key, 28},
        {KeyPosition::return2, 28},
        {KeyPosition::lctrl, 29},
        {KeyPosition::a, 30},
        {KeyPosition::s, 31},
        {KeyPosition::d, 32},
        {KeyPosition::f, 33},
        {KeyPosition::g, 34},
        {KeyPosition::h, 35},
        {KeyPosition::j, 36},
        {KeyPosition::k, 37},
        {KeyPosition::l, 38},
        {KeyPosition::semicolon, 39},
        {KeyPosition::apostrophe, 40},
        {KeyPosition::grave, 41},
        {KeyPosition::lshift, 42},
        {KeyPosition::backslash, 43},
        {KeyPosition::nonushash, 43},
        {KeyPosition::z, 44},
        {KeyPosition::x, 45},
        {KeyPosition::c, 46},
        {KeyPosition::v, 47},
        {KeyPosition::b, 48},
        {KeyPosition::n, 49},
        {KeyPosition::m, 50},
        {KeyPosition::comma, 51},
        {KeyPosition::period, 52},
        {KeyPosition::slash, 53},
        {KeyPosition::rshift, 54},
        {KeyPosition::kp_multiply, 55},
        {KeyPosition::printscreen, 55},
        {KeyPosition::lalt, 56},
        {KeyPosition::ralt, 56},
        {KeyPosition::space, 57},
        {KeyPosition::capslock, 58},
        {KeyPosition::f1, 59},
        {KeyPosition::f2, 60},
        {KeyPosition::f3, 61},
        {KeyPosition::f4, 62},
        {KeyPosition::f5, 63},
        {KeyPosition::f6, 64},
        {KeyPosition::f7, 65},
        {KeyPosition::f8, 66},
        {KeyPosition::f9, 67},
        {KeyPosition::f10, 68},
        {KeyPosition::numlockclear, 69},
        {KeyPosition::pause, 69},
        {KeyPosition::scrolllock, 70},
        {KeyPosition::kp_7, 71},
        {KeyPosition::home, 71},
        {KeyPosition::kp_8, 72},
        {KeyPosition::up, 72},
        {KeyPosition::kp_9, 73},
        {KeyPosition::pageup, 73},
        {KeyPosition::kp_minus, 74},
        {KeyPosition::kp_4, 75},
        {KeyPosition::left, 75},
        {KeyPosition::kp_5, 76},
        {KeyPosition::kp_6, 77},
        {KeyPosition::right, 77},
        {KeyPosition::kp_plus, 78},
        {KeyPosition::kp_1, 79},
        {KeyPosition::end, 79},
        {KeyPosition::kp_2, 80},
        {KeyPosition::down, 80},
        {KeyPosition::kp_3, 81},
        {KeyPosition::pagedown, 81},
        {KeyPosition::kp_0, 82},
        {KeyPosition::insert, 82},
        {KeyPosition::kp_period, 83},
        {KeyPosition::delete_key, 83},
        {KeyPosition::nonusbackslash, 86},
        {KeyPosition::f11, 87},
        {KeyPosition::f12, 88},
        {KeyPosition::kp_enter, 28},
        {KeyPosition::rctrl, 29},
        {KeyPosition::kp_divide, 53},
        {KeyPosition::lgui, 91},
        {KeyPosition::rgui, 92},
        {KeyPosition::application, 93},
    };
    for (const auto& [position, code] : keys) table[usage(position)] = code;
    return table;
}
constexpr std::array<std::uint8_t, position_count> set1_table = make_set1_table();

bool is_modifier_or_lock(KeyPosition position) {
    switch (position) {
        case KeyPosition::lctrl:
        case KeyPosition::rctrl:
        case KeyPosition::lshift:
        case KeyPosition::rshift:
        case KeyPosition::lalt:
        case KeyPosition::ralt:
        case KeyPosition::lgui:
        case KeyPosition::rgui:
        case KeyPosition::mode:
        case KeyPosition::capslock:
        case KeyPosition::numlockclear:
        case KeyPosition::scrolllock:
            return true;
        default:
            return false;
    }
}

// The editing key a position stands for; the keypad's digits count only without NumLock (or
// with Shift, Ctrl or Alt, which take them as editing keys too).
const EditKeyCodes* edit_key(KeyPosition position, bool keypad_edits) {
    switch (position) {
        case KeyPosition::home:
            return &home_codes;
        case KeyPosition::up:
            return &up_codes;
        case KeyPosition::pageup:
            return &page_up_codes;
        case KeyPosition::left:
            return &left_codes;
        case KeyPosition::right:
            return &right_codes;
        case KeyPosition::end:
            return &end_codes;
        case KeyPosition::down:
            return &down_codes;
        case KeyPosition::pagedown:
            return &page_down_codes;
        case KeyPosition::insert:
            return &insert_codes;
        case KeyPosition::delete_key:
            return &delete_codes;
        default:
            break;
    }
    if (!keypad_edits) return nullptr;
    switch (position) {
        case KeyPosition::kp_7:
            return &home_codes;
        case KeyPosition::kp_8:
            return &up_codes;
        case KeyPosition::kp_9:
            return &page_up_codes;
        case KeyPosition::kp_4:
            return &left_codes;
        case KeyPosition::kp_5:
            return &centre_codes;
        case KeyPosition::kp_6:
            return &right_codes;
        case KeyPosition::kp_1:
            return &end_codes;
        case KeyPosition::kp_2:
            return &down_codes;
        case KeyPosition::kp_3:
            return &page_down_codes;
        case KeyPosition::kp_0:
            return &insert_codes;
        case KeyPosition::kp_period:
            return &delete_codes;
        default:
            return nullptr;
    }
}

// F1 ... F12 as 0 ... 11, or -1.
int function_key_index(KeyPosition position) {
    if (position >= KeyPosition::f1 && position <= KeyPosition::f12)
        return usage(position) - usage(KeyPosition::f1);
    return -1;
}

// Alt+1 ... Alt+0, Alt+-, Alt+= as 0 ... 11, or -1.
int top_row_index(KeyPosition position) {
    if (position >= KeyPosition::digit_1 && position <= KeyPosition::digit_0)
        return usage(position) - usage(KeyPosition::digit_1);
    if (position == KeyPosition::minus) return 10;
    if (position == KeyPosition::equals) return 11;
    return -1;
}

KeyPresses one(std::uint8_t char_code, std::uint8_t scan_code) {
    KeyPresses result;
    result.presses[0] = {char_code, scan_code};
    result.count = 1;
    return result;
}

KeyPresses extended(std::uint8_t code) { return one(0, code); }

// A key without a result of its own is given as its set-1 scan code, which poll_key drops; a few
// of those codes (the menu key's 93, the ISO key's 86 with Ctrl or Alt) are another key's result,
// so such a key gives nothing instead.
KeyPresses unlisted(std::uint8_t scan) {
    return scan == 0 || is_extended_result(scan) ? KeyPresses{} : extended(scan);
}

// Keys that give a character whatever the modifiers but Alt.
std::optional<KeyPresses> fixed_character_key(KeyPosition position, bool shift, bool ctrl, bool alt,
                                              std::uint8_t scan) {
    switch (position) {
        case KeyPosition::return_key:
        case KeyPosition::return2:
        case KeyPosition::kp_enter:
            if (alt) return extended(scan);
            return one(ctrl ? code_line_feed : code_enter, scan);
        case KeyPosition::escape:
            return alt ? extended(scan) : one(code_escape, scan);
        case KeyPosition::backspace:
            if (alt) return extended(scan);
            return one(ctrl ? code_delete : code_backspace, scan);
        case KeyPosition::tab:
            if (alt) return extended(alt_tab);
            if (ctrl) return extended(ctrl_tab);
            return shift ? extended(shift_tab) : one(code_tab, scan);
        default:
            return std::nullopt;
    }
}

// Ctrl with a key that gives a character: the control codes of the PC keyboard, from the letter
// the layout names the key (from its US place when the layout is not known). A key that is no
// letter a-z on the layout (Å, Ä, Ö, Ü) gives no control code; the brackets, the backslash and
// the minus go by the layout too; the digits 2 and 6 by their place in the top row.
KeyPresses ctrl_key(KeyPosition position, std::uint32_t layout_character, std::uint8_t scan) {
    if (layout_character == 0 && position >= KeyPosition::a && position <= KeyPosition::z)
        layout_character = 'a' + (usage(position) - usage(KeyPosition::a));
    if (layout_character == 0) {
        switch (position) {
            case KeyPosition::minus:
                layout_character = '-';
                break;
            case KeyPosition::leftbracket:
                layout_character = '[';
                break;
            case KeyPosition::backslash:
                layout_character = '\\';
                break;
            case KeyPosition::rightbracket:
                layout_character = ']';
                break;
            case KeyPosition::space:
                layout_character = ' ';
                break;
            default:
                break;
        }
    }
    if (layout_character >= 'a' && layout_character <= 'z')
        return one(static_cast<std::uint8_t>(code_ctrl_a + (layout_character - 'a')), scan);
    if (position == KeyPosition::digit_2) return extended(ctrl_2);
    if (position == KeyPosition::digit_6) return one(30, scan);
    switch (layout_character) {
        case '-':
            return one(31, scan);
        case '[':
            return one(27, scan);
        case '\\':
            return one(28, scan);
        case ']':
            return one(29, scan);
        case ' ':
            return one(code_space, scan);
        default:
            break;
    }
    return unlisted(scan);
}

KeyPresses characters(std::string_view text, std::uint8_t first_scan) {
    KeyPresses result;
    const std::string bytes = utf8_to_cp437(text);
    for (char byte : bytes) {
        // Byte 0 would read as a key without a character.
        if (byte == 0 || result.count == max_presses_per_event) continue;
        result.presses[result.count] = {static_cast<std::uint8_t>(byte),
                                        result.count == 0 ? first_scan : std::uint8_t{0}};
        ++result.count;
    }
    return result;
}

}  // namespace

std::uint8_t set1_scan_code(KeyPosition position) {
    if (static_cast<std::size_t>(usage(position)) >= position_count) return 0;
    return set1_table[usage(position)];
}

KeyPresses key_presses_for_key(KeyPosition position, KeyModifiers modifiers, bool names_character,
                               const char* text, std::uint32_t layout_character) {
    if (is_modifier_or_lock(position)) return {};
    const bool shift = modifiers.shift;
    const bool ctrl = modifiers.ctrl;
    // Right Alt with text is AltGr on most layouts: the text is what the user typed.
    const bool alt = modifiers.left_alt || (modifiers.right_alt && text == nullptr);
    const bool num_lock = modifiers.num_lock;
    const std::uint8_t scan = set1_scan_code(position);

    if (position == KeyPosition::pause) return ctrl ? extended(ctrl_break) : extended(scan);
    if (position == KeyPosition::printscreen)
        return ctrl ? extended(ctrl_print_screen) : extended(scan);
    if (const int f = function_key_index(position); f >= 0) {
        const FunctionKeyCodes& codes =
            f < function_keys_in_row ? f1_to_f10 : (f == function_keys_in_row ? f11 : f12);
        const int step = f < function_keys_in_row ? f : 0;
        const std::uint8_t base = alt     ? codes.alt
                                  : ctrl  ? codes.ctrl
                                  : shift ? codes.shift
                                          : codes.plain;
        return extended(static_cast<std::uint8_t>(base + step));
    }
    // Shift turns the keypad's digits back into editing keys under NumLock, as on a PC.
    if (const EditKeyCodes* edit = edit_key(position, !num_lock || shift || ctrl || alt)) {
        const std::uint8_t code = alt ? edit->alt : ctrl ? edit->ctrl : edit->plain;
        return code == 0 ? KeyPresses{} : extended(code);
    }
    if (auto fixed = fixed_character_key(position, shift, ctrl, alt, scan)) return *fixed;
    if (alt) {
        if (const int top = top_row_index(position); top >= 0)
            return extended(static_cast<std::uint8_t>(alt_top_row_first + top));
        if (position == KeyPosition::space) return one(code_space, scan);
        // Alt with the other letter-block keys: their scan codes, as the results list them.
        if (position >= KeyPosition::a && position <= KeyPosition::z) return extended(scan);
        return unlisted(scan);
    }
    if (ctrl) return ctrl_key(position, layout_character, scan);
    if (text != nullptr) return characters(text, scan);
    // A key that types a character but brought no text: its text, if any, comes on its own
    // (an input method), and makes the press then.
    if (names_character) return {};
    return unlisted(scan);
}

KeyPresses key_presses_for_text(std::string_view text) { return characters(text, 0); }

}  // namespace console
