/*
 * Turns a key-down or a piece of typed text into presses made of a character code and a scan code.
 * key_presses_for looks up the key's set-1 code, then tries a chain of cases in which the first to
 * claim the key decides: modifiers, Pause and PrintScreen, function keys, editing keys, fixed
 * characters, Alt, Ctrl and last the text. A result with count 0 means that the event gives the
 * program no key. Text goes through characters, with or without a key behind it. The caller has to
 * ask is_full_screen_toggle first, because key_presses_for would give Alt+Enter an extended code
 * like that of other keys.
 */
#include "console/backend/sdl_keyboard.h"

#include <array>
#include <string>
#include <utility>

#include "console/code_page_437.h"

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

// For f1_to_f10 these are the codes of the first key in a row of ten; for F11 and F12 they are the
// key's own codes.
struct FunctionKeyCodes {
    std::uint8_t plain, shift, ctrl, alt;
};
constexpr FunctionKeyCodes f1_to_f10 = {59, 84, 94, 104};  // F1's codes; F2 ... F10 follow
// F11 and F12 need sets of their own because their codes do not run on from F10's: plain F10 is 59
// + 9 = 68, but plain F11 is 133.
constexpr FunctionKeyCodes f11 = {133, 135, 137, 139};
constexpr FunctionKeyCodes f12 = {134, 136, 138, 140};
constexpr int function_keys_in_row = 10;

// The ten keys of the editing block (and the keypad without NumLock): alone or with Shift, with
// Ctrl, with Alt.
struct EditKeyCodes {
    // A code of 0 means that this combination gives no press; key_presses_for tests for it.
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

constexpr std::size_t scancode_count = 232;  // SDL scancodes of real keys lie below this

// Scancodes not listed here keep the 0 of the value-initialised array, which set1_scan_code hands
// out as "no such key". Several scancodes may share one code, as both ENTER keys share 28, so the
// table cannot be turned round to find the SDL key.
constexpr std::array<std::uint8_t, scancode_count> make_set1_table() {
    std::array<std::uint8_t, scancode_count> table{};
    const std::pair<SDL_Scancode, std::uint8_t> keys[] = {
        {SDL_SCANCODE_ESCAPE, 1},
        {SDL_SCANCODE_1, 2},
        {SDL_SCANCODE_2, 3},
        {SDL_SCANCODE_3, 4},
        {SDL_SCANCODE_4, 5},
        {SDL_SCANCODE_5, 6},
        {SDL_SCANCODE_6, 7},
        {SDL_SCANCODE_7, 8},
        {SDL_SCANCODE_8, 9},
        {SDL_SCANCODE_9, 10},
        {SDL_SCANCODE_0, 11},
        {SDL_SCANCODE_MINUS, 12},
        {SDL_SCANCODE_EQUALS, 13},
        {SDL_SCANCODE_BACKSPACE, 14},
        {SDL_SCANCODE_TAB, 15},
        {SDL_SCANCODE_Q, 16},
        {SDL_SCANCODE_W, 17},
        {SDL_SCANCODE_E, 18},
        {SDL_SCANCODE_R, 19},
        {SDL_SCANCODE_T, 20},
        {SDL_SCANCODE_Y, 21},
        {SDL_SCANCODE_U, 22},
        {SDL_SCANCODE_I, 23},
        {SDL_SCANCODE_O, 24},
        {SDL_SCANCODE_P, 25},
        {SDL_SCANCODE_LEFTBRACKET, 26},
        {SDL_SCANCODE_RIGHTBRACKET, 27},
        {SDL_SCANCODE_RETURN, 28},
        {SDL_SCANCODE_RETURN2, 28},
        {SDL_SCANCODE_LCTRL, 29},
        {SDL_SCANCODE_A, 30},
        {SDL_SCANCODE_S, 31},
        {SDL_SCANCODE_D, 32},
        {SDL_SCANCODE_F, 33},
        {SDL_SCANCODE_G, 34},
        {SDL_SCANCODE_H, 35},
        {SDL_SCANCODE_J, 36},
        {SDL_SCANCODE_K, 37},
        {SDL_SCANCODE_L, 38},
        {SDL_SCANCODE_SEMICOLON, 39},
        {SDL_SCANCODE_APOSTROPHE, 40},
        {SDL_SCANCODE_GRAVE, 41},
        {SDL_SCANCODE_LSHIFT, 42},
        {SDL_SCANCODE_BACKSLASH, 43},
        {SDL_SCANCODE_NONUSHASH, 43},
        {SDL_SCANCODE_Z, 44},
        {SDL_SCANCODE_X, 45},
        {SDL_SCANCODE_C, 46},
        {SDL_SCANCODE_V, 47},
        {SDL_SCANCODE_B, 48},
        {SDL_SCANCODE_N, 49},
        {SDL_SCANCODE_M, 50},
        {SDL_SCANCODE_COMMA, 51},
        {SDL_SCANCODE_PERIOD, 52},
        {SDL_SCANCODE_SLASH, 53},
        {SDL_SCANCODE_RSHIFT, 54},
        {SDL_SCANCODE_KP_MULTIPLY, 55},
        {SDL_SCANCODE_PRINTSCREEN, 55},
        {SDL_SCANCODE_LALT, 56},
        {SDL_SCANCODE_RALT, 56},
        {SDL_SCANCODE_SPACE, 57},
        {SDL_SCANCODE_CAPSLOCK, 58},
        {SDL_SCANCODE_F1, 59},
        {SDL_SCANCODE_F2, 60},
        {SDL_SCANCODE_F3, 61},
        {SDL_SCANCODE_F4, 62},
        {SDL_SCANCODE_F5, 63},
        {SDL_SCANCODE_F6, 64},
        {SDL_SCANCODE_F7, 65},
        {SDL_SCANCODE_F8, 66},
        {SDL_SCANCODE_F9, 67},
        {SDL_SCANCODE_F10, 68},
        {SDL_SCANCODE_NUMLOCKCLEAR, 69},
        {SDL_SCANCODE_PAUSE, 69},
        {SDL_SCANCODE_SCROLLLOCK, 70},
        {SDL_SCANCODE_KP_7, 71},
        {SDL_SCANCODE_HOME, 71},
        {SDL_SCANCODE_KP_8, 72},
        {SDL_SCANCODE_UP, 72},
        {SDL_SCANCODE_KP_9, 73},
        {SDL_SCANCODE_PAGEUP, 73},
        {SDL_SCANCODE_KP_MINUS, 74},
        {SDL_SCANCODE_KP_4, 75},
        {SDL_SCANCODE_LEFT, 75},
        {SDL_SCANCODE_KP_5, 76},
        {SDL_SCANCODE_KP_6, 77},
        {SDL_SCANCODE_RIGHT, 77},
        {SDL_SCANCODE_KP_PLUS, 78},
        {SDL_SCANCODE_KP_1, 79},
        {SDL_SCANCODE_END, 79},
        {SDL_SCANCODE_KP_2, 80},
        {SDL_SCANCODE_DOWN, 80},
        {SDL_SCANCODE_KP_3, 81},
        {SDL_SCANCODE_PAGEDOWN, 81},
        {SDL_SCANCODE_KP_0, 82},
        {SDL_SCANCODE_INSERT, 82},
        {SDL_SCANCODE_KP_PERIOD, 83},
        {SDL_SCANCODE_DELETE, 83},
        {SDL_SCANCODE_NONUSBACKSLASH, 86},
        {SDL_SCANCODE_F11, 87},
        {SDL_SCANCODE_F12, 88},
        {SDL_SCANCODE_KP_ENTER, 28},
        {SDL_SCANCODE_RCTRL, 29},
        {SDL_SCANCODE_KP_DIVIDE, 53},
        {SDL_SCANCODE_LGUI, 91},
        {SDL_SCANCODE_RGUI, 92},
        {SDL_SCANCODE_APPLICATION, 93},
    };
    for (const auto& [scancode, code] : keys) table[scancode] = code;
    return table;
}
// Being constexpr, the table is built at compile time, so a listed scancode of scancode_count or
// more stops the build instead of writing past the array.
constexpr std::array<std::uint8_t, scancode_count> set1_table = make_set1_table();

// key_presses_for asks this before anything else. Without it a lone left Ctrl, whose code 29 is
// not a listed result, would come out of unlisted as a press 0, 29.
bool is_modifier_or_lock(SDL_Scancode scancode) {
    switch (scancode) {
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL:
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT:
        case SDL_SCANCODE_LALT:
        case SDL_SCANCODE_RALT:
        case SDL_SCANCODE_LGUI:
        case SDL_SCANCODE_RGUI:
        case SDL_SCANCODE_MODE:
        case SDL_SCANCODE_CAPSLOCK:
        case SDL_SCANCODE_NUMLOCKCLEAR:
        case SDL_SCANCODE_SCROLLLOCK:
            return true;
        default:
            return false;
    }
}

// The editing key a scancode stands for; the keypad's digits count only without NumLock (or
// with Ctrl, which takes them as editing keys too).
const EditKeyCodes* edit_key(SDL_Scancode scancode, bool keypad_edits) {
    // The separate editing keys are matched first because NumLock does not change them.
    switch (scancode) {
        case SDL_SCANCODE_HOME:
            return &home_codes;
        case SDL_SCANCODE_UP:
            return &up_codes;
        case SDL_SCANCODE_PAGEUP:
            return &page_up_codes;
        case SDL_SCANCODE_LEFT:
            return &left_codes;
        case SDL_SCANCODE_RIGHT:
            return &right_codes;
        case SDL_SCANCODE_END:
            return &end_codes;
        case SDL_SCANCODE_DOWN:
            return &down_codes;
        case SDL_SCANCODE_PAGEDOWN:
            return &page_down_codes;
        case SDL_SCANCODE_INSERT:
            return &insert_codes;
        case SDL_SCANCODE_DELETE:
            return &delete_codes;
        default:
            break;
    }
    // With nullptr the digit goes on to the later cases: keypad 7 with NumLock on and text "7"
    // ends in characters as 55, 71, the digit's character code and the key's scan code.
    if (!keypad_edits) return nullptr;
    switch (scancode) {
        case SDL_SCANCODE_KP_7:
            return &home_codes;
        case SDL_SCANCODE_KP_8:
            return &up_codes;
        case SDL_SCANCODE_KP_9:
            return &page_up_codes;
        case SDL_SCANCODE_KP_4:
            return &left_codes;
        case SDL_SCANCODE_KP_5:
            return &centre_codes;
        case SDL_SCANCODE_KP_6:
            return &right_codes;
        case SDL_SCANCODE_KP_1:
            return &end_codes;
        case SDL_SCANCODE_KP_2:
            return &down_codes;
        case SDL_SCANCODE_KP_3:
            return &page_down_codes;
        case SDL_SCANCODE_KP_0:
            return &insert_codes;
        case SDL_SCANCODE_KP_PERIOD:
            return &delete_codes;
        default:
            return nullptr;
    }
}

// F1 ... F12 as 0 ... 11, or -1.
int function_key_index(SDL_Scancode scancode) {
    // Relies on SDL numbering F1 to F12 without a gap.
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return scancode - SDL_SCANCODE_F1;
    return -1;
}

// Alt+1 ... Alt+0, Alt+-, Alt+= as 0 ... 11, or -1.
int top_row_index(SDL_Scancode scancode) {
    // SDL places 0 after 9, so the subtraction gives 0 for the 1 key and 9 for the 0 key; Alt+0
    // becomes 120 + 9 = 129.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) return scancode - SDL_SCANCODE_1;
    if (scancode == SDL_SCANCODE_MINUS) return 10;
    if (scancode == SDL_SCANCODE_EQUALS) return 11;
    return -1;
}

KeyPresses one(std::uint8_t char_code, std::uint8_t scan_code) {
    KeyPresses result;
    result.presses[0] = {char_code, scan_code};
    result.count = 1;
    return result;
}

KeyPresses extended(std::uint8_t code) { return one(0, code); }

// The extended codes that mean a key to the program. A key without a result of its own is given
// as its set-1 scan code, which poll_key drops; a few of those codes (the menu key's 93, the ISO
// key's 86 with Ctrl or Alt) are another key's result, so such a key gives nothing instead.
bool is_listed_result(std::uint8_t code) {
    // The ISO key's 86 is also Shift+F3 (84 + 2), and the menu key's 93 is also Shift+F10 (84 +
    // 9), so both must count as taken. The semicolon's 39 falls between the ranges and is free. A
    // new extended code given out elsewhere in this file belongs here too if it can equal some
    // key's scan code.
    return code == ctrl_2 || code == shift_tab || (code >= 16 && code <= 25) ||
           (code >= 30 && code <= 38) || (code >= 44 && code <= 50) || (code >= 59 && code <= 68) ||
           (code >= 71 && code <= 73) || code == 75 || code == 77 || (code >= 79 && code <= 140);
}

KeyPresses unlisted(std::uint8_t scan) {
    // The || binds tighter than the ?:, so either condition gives the empty result. Scan 0 has to
    // be caught here, since extended(0) is the press for Ctrl+Break.
    return scan == 0 || is_listed_result(scan) ? KeyPresses{} : extended(scan);
}

// Keys that give a character whatever the modifiers but Alt.
std::optional<KeyPresses> fixed_character_key(SDL_Scancode scancode, bool shift, bool ctrl,
                                              bool alt, std::uint8_t scan) {
    // std::nullopt means "not one of these keys, try the next case", which differs from an empty
    // KeyPresses, "handled, but no press".
    switch (scancode) {
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_RETURN2:
        case SDL_SCANCODE_KP_ENTER:
            // The window takes Alt with RETURN or KP_ENTER for the full-screen switch before it
            // asks for presses; RETURN2 is not part of that test and does arrive here with Alt.
            if (alt) return extended(scan);
            return one(ctrl ? code_line_feed : code_enter, scan);
        case SDL_SCANCODE_ESCAPE:
            return alt ? extended(scan) : one(code_escape, scan);
        case SDL_SCANCODE_BACKSPACE:
            if (alt) return extended(scan);
            return one(ctrl ? code_delete : code_backspace, scan);
        case SDL_SCANCODE_TAB:
            // The order settles combinations: Alt wins over Ctrl, and Ctrl over Shift, so
            // Ctrl+Shift+TAB gives 148.
            if (alt) return extended(alt_tab);
            if (ctrl) return extended(ctrl_tab);
            return shift ? extended(shift_tab) : one(code_tab, scan);
        default:
            return std::nullopt;
    }
}

// Ctrl with a key that gives a character: the control codes of the PC keyboard.
KeyPresses ctrl_key(SDL_Scancode scancode, std::uint8_t scan) {
    // Counts by key position, not by the letter printed on the key: C is two places after A and
    // gives 1 + 2 = 3, while the A key of a French layout sits at SDL's Q and gives 17.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return one(static_cast<std::uint8_t>(code_ctrl_a + (scancode - SDL_SCANCODE_A)), scan);
    switch (scancode) {
        case SDL_SCANCODE_2:
            return extended(ctrl_2);
        case SDL_SCANCODE_6:
            // From here to the right bracket the first argument is a character code, not a scan
            // code: these five keys give 27 to 31, going on from the 26 of Ctrl+Z.
            return one(30, scan);
        case SDL_SCANCODE_MINUS:
            return one(31, scan);
        case SDL_SCANCODE_LEFTBRACKET:
            return one(27, scan);
        case SDL_SCANCODE_BACKSLASH:
            return one(28, scan);
        case SDL_SCANCODE_RIGHTBRACKET:
            return one(29, scan);
        case SDL_SCANCODE_SPACE:
            return one(code_space, scan);
        default:
            break;
    }
    return unlisted(scan);
}

// Only the first press kept carries first_scan: "ab" with scan 30 gives 97, 30 and then 98, 0.
// Text that converts to no bytes gives count 0.
KeyPresses characters(std::string_view text, std::uint8_t first_scan) {
    KeyPresses result;
    const std::string bytes = utf8_to_cp437(text);
    for (char byte : bytes) {
        // Byte 0 would read as a key without a character.
        if (byte == 0 || result.count == max_presses_per_event) continue;
        // Testing result.count, not the position in the text, leaves the scan code to the first
        // byte that is kept, even after a skipped one. The cast is needed because char may be
        // signed, and codes from 128 up would then be negative.
        result.presses[result.count] = {static_cast<std::uint8_t>(byte),
                                        result.count == 0 ? first_scan : std::uint8_t{0}};
        ++result.count;
    }
    return result;
}

}  // namespace

std::uint8_t set1_scan_code(SDL_Scancode scancode) {
    // SDL has scancodes beyond the table, SDL_SCANCODE_MODE among them, so the range check must
    // come before the lookup.
    if (scancode < 0 || static_cast<std::size_t>(scancode) >= scancode_count) return 0;
    return set1_table[scancode];
}

bool is_full_screen_toggle(const SDL_Keysym& key) {
    // KMOD_ALT covers both Alt keys, so right Alt counts here even when text came with the key,
    // unlike in key_presses_for.
    return (key.mod & KMOD_ALT) != 0 &&
           (key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER);
}

KeyPresses key_presses_for(const SDL_Keysym& key, const char* text) {
    const SDL_Scancode scancode = key.scancode;
    if (is_modifier_or_lock(scancode)) return {};
    const bool shift = (key.mod & KMOD_SHIFT) != 0;
    const bool ctrl = (key.mod & KMOD_CTRL) != 0;
    // Right Alt with text is AltGr on most layouts: the text is what the user typed.
    const bool alt = (key.mod & KMOD_LALT) != 0 || ((key.mod & KMOD_RALT) != 0 && text == nullptr);
    const bool num_lock = (key.mod & KMOD_NUM) != 0;
    const std::uint8_t scan = set1_scan_code(scancode);

    // Answered before the general cases because Pause shares code 69 with NumLock and Ctrl gives
    // it a code of its own.
    if (scancode == SDL_SCANCODE_PAUSE) return ctrl ? extended(ctrl_break) : extended(scan);
    if (scancode == SDL_SCANCODE_PRINTSCREEN)
        return ctrl ? extended(ctrl_print_screen) : extended(scan);
    if (const int f = function_key_index(scancode); f >= 0) {
        const FunctionKeyCodes& codes =
            f < function_keys_in_row ? f1_to_f10 : (f == function_keys_in_row ? f11 : f12);
        // Only the first ten keys count up from a shared base. Ctrl+F3 has f = 2 and gives 94 + 2
        // = 96; Ctrl+F12 has f = 11, takes the f12 set with step 0 and gives 138.
        const int step = f < function_keys_in_row ? f : 0;
        const std::uint8_t base = alt     ? codes.alt
                                  : ctrl  ? codes.ctrl
                                  : shift ? codes.shift
                                          : codes.plain;
        return extended(static_cast<std::uint8_t>(base + step));
    }
    // Ctrl or Alt makes the keypad edit even with NumLock on: Ctrl with keypad 7 gives 119, the
    // same as Ctrl+HOME.
    if (const EditKeyCodes* edit = edit_key(scancode, !num_lock || ctrl || alt)) {
        const std::uint8_t code = alt ? edit->alt : ctrl ? edit->ctrl : edit->plain;
        // Alt with keypad 5 has code 0; passed to extended it would reach the program as
        // Ctrl+Break.
        return code == 0 ? KeyPresses{} : extended(code);
    }
    // Has to come before the text, Ctrl and Alt cases, which would otherwise give these keys other
    // results, such as no press at all for Alt+TAB, whose scan code 15 is a listed result.
    if (auto fixed = fixed_character_key(scancode, shift, ctrl, alt, scan)) return *fixed;
    // Alt is tested before Ctrl, so it wins when both are held, and text that came with a left Alt
    // combination is not used.
    if (alt) {
        if (const int top = top_row_index(scancode); top >= 0)
            return extended(static_cast<std::uint8_t>(alt_top_row_first + top));
        if (scancode == SDL_SCANCODE_SPACE) return one(code_space, scan);
        // Alt with the other letter-block keys: their scan codes, as the results list them.
        if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return extended(scan);
        return unlisted(scan);
    }
    // Comes before the text so that a Ctrl combination gets its control code even if text came
    // with it.
    if (ctrl) return ctrl_key(scancode, scan);
    if (text != nullptr) return characters(text, scan);
    // A key that types a character but brought no text: its text, if any, comes on its own
    // (an input method), and makes the press then.
    if ((key.sym & SDLK_SCANCODE_MASK) == 0) return {};
    // Keys whose SDL key code is made from the scancode end here. The menu key gives nothing, as
    // 93 is taken; Alt and Ctrl combinations have already returned above.
    return unlisted(scan);
}

// No key is known for such text, so even the first press gets scan code 0.
KeyPresses key_presses_for_text(std::string_view text) { return characters(text, 0); }

}  // namespace console
