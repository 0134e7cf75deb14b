// The key translation over synthetic SDL events: which key presses each key gives, and what
// poll_key then returns for them, as the reader would see it.

#include "backends/sdl/sdl_keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keys/keyboard.h"

namespace {

using console::KeyPress;

constexpr Uint16 none = KMOD_NONE;
constexpr Uint16 shift = KMOD_LSHIFT;
constexpr Uint16 ctrl = KMOD_LCTRL;
constexpr Uint16 alt = KMOD_LALT;
// Right Alt is kept apart from left Alt because it decides what a paired text is worth: with left
// Alt the text is ignored (Alt+Q with "q" gives {0, 16}), while with right Alt it is typed ("@" on
// the 2 key gives {'@', 3}). Without text, right Alt acts as Alt.
constexpr Uint16 alt_gr = KMOD_RALT;
// A lock state rather than a held key. With it keypad 7 types '7'; without it the same block gives
// the arrows and the other editing keys.
constexpr Uint16 num = KMOD_NUM;

// One key press and what it must come to. scancode is the key's place on the keyboard and sym the
// name the layout gives it; the two disagree on purpose in some rows, as on a German layout, where
// the place of Y carries z.
struct KeyCase {
    const char* name;
    SDL_Scancode scancode;
    // With Ctrl and a letter, sym chooses the control code while the scan code still follows the
    // place: z at Y's place gives {26, 21}.
    SDL_Keycode sym;
    Uint16 mod;
    const char* text;  // the text event paired with the key, or nullptr
    // The expected presses in order. A char_code of 0 marks a key without a character, told by its
    // scan code; an empty list means that the key gives nothing at all, which is not the same as a
    // press of {0, 0}.
    std::vector<KeyPress> presses;
};

std::vector<KeyPress> translate(const KeyCase& c) {
    SDL_Keysym key{};
    key.scancode = c.scancode;
    key.sym = c.sym;
    key.mod = c.mod;
    const console::KeyPresses presses = backends::sdl::key_presses_for(key, c.text);
    // Copies the first count entries; what lies beyond them is no part of the result. The braces
    // hold two pointers, which do not convert to KeyPress, so the vector's range constructor is
    // chosen.
    return {presses.presses, presses.presses + presses.count};
}

// Each pair is {char_code, scan_code}, with characters as code page 437 bytes: a-umlaut is 132.
// When a text holds two characters, the first press carries the key's scan code and the next has
// 0, as in {171, 18}, {'e', 0}; that literal is split because an e right after \xbd would be read
// as another hex digit. The function keys run in series: F1 to F10 are 59 to 68 plain, and F1
// starts at 84 with Shift, 94 with Ctrl and 104 with Alt, so Ctrl+Alt+F5 is 104 + 4 = 108.
const std::vector<KeyCase> key_cases = {
    // Characters come from the text, scan codes from the key's place.
    {"a", SDL_SCANCODE_A, SDLK_a, none, "a", {{'a', 30}}},
    {"shift a", SDL_SCANCODE_A, SDLK_a, shift, "A", {{'A', 30}}},
    {"space", SDL_SCANCODE_SPACE, SDLK_SPACE, none, " ", {{' ', 57}}},
    {"digit", SDL_SCANCODE_1, SDLK_1, none, "1", {{'1', 2}}},
    {"a-umlaut key", SDL_SCANCODE_APOSTROPHE, 0xe4, none, "\xc3\xa4", {{132, 40}}},
    {"o-umlaut key", SDL_SCANCODE_SEMICOLON, 0xf6, shift, "\xc3\x96", {{153, 39}}},
    {"no code page 437 byte", SDL_SCANCODE_E, SDLK_e, alt_gr, "\xe2\x82\xac", {}},
    {"AltGr text", SDL_SCANCODE_2, SDLK_2, alt_gr, "@", {{'@', 3}}},
    {"two characters",
     SDL_SCANCODE_E,
     SDLK_e,
     none,
     "\xc2\xbd"
     "e",
     {{171, 18}, {'e', 0}}},
    {"printable key without text", SDL_SCANCODE_A, SDLK_a, none, nullptr, {}},
    {"keypad digit with NumLock", SDL_SCANCODE_KP_7, SDLK_KP_7, num, "7", {{'7', 71}}},
    // Keys whose character is their own.
    {"enter", SDL_SCANCODE_RETURN, SDLK_RETURN, none, nullptr, {{13, 28}}},
    {"keypad enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, none, nullptr, {{13, 28}}},
    {"ctrl enter", SDL_SCANCODE_RETURN, SDLK_RETURN, ctrl, nullptr, {{10, 28}}},
    {"escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, none, nullptr, {{27, 1}}},
    {"tab", SDL_SCANCODE_TAB, SDLK_TAB, none, "\t", {{9, 15}}},
    {"shift tab", SDL_SCANCODE_TAB, SDLK_TAB, shift, nullptr, {{0, 15}}},
    {"backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, none, nullptr, {{8, 14}}},
    {"ctrl backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, ctrl, nullptr, {{127, 14}}},
    // Ctrl: control codes from the key's place, whatever text came along.
    {"ctrl a", SDL_SCANCODE_A, SDLK_a, ctrl, nullptr, {{1, 30}}},
    {"ctrl shift z", SDL_SCANCODE_Z, SDLK_z, ctrl | shift, "Z", {{26, 44}}},
    {"ctrl c", SDL_SCANCODE_C, SDLK_c, ctrl, nullptr, {{3, 46}}},
    {"ctrl s", SDL_SCANCODE_S, SDLK_s, ctrl, nullptr, {{19, 31}}},
    {"ctrl 2", SDL_SCANCODE_2, SDLK_2, ctrl, nullptr, {{0, 3}}},
    {"ctrl left bracket", SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, ctrl, nullptr, {{27, 26}}},
    // Ctrl follows the layout: the letter the key names, wherever it lies (German: Z and Y
    // swapped); a key that is no letter a-z there (Finnish Å Ä Ö, German Ü) gives no code.
    {"ctrl z on german", SDL_SCANCODE_Y, SDLK_z, ctrl, nullptr, {{26, 21}}},
    {"ctrl y on german", SDL_SCANCODE_Z, SDLK_y, ctrl, nullptr, {{25, 44}}},
    {"ctrl a ring on finnish", SDL_SCANCODE_LEFTBRACKET, 0xe5, ctrl, nullptr, {{0, 26}}},
    {"ctrl a umlaut on finnish", SDL_SCANCODE_APOSTROPHE, 0xe4, ctrl, nullptr, {{0, 40}}},
    {"ctrl o umlaut on finnish", SDL_SCANCODE_SEMICOLON, 0xf6, ctrl, nullptr, {{0, 39}}},
    {"ctrl u umlaut on german", SDL_SCANCODE_LEFTBRACKET, 0xfc, ctrl, nullptr, {{0, 26}}},
    {"ctrl minus on finnish", SDL_SCANCODE_SLASH, SDLK_MINUS, ctrl, nullptr, {{31, 53}}},
    {"ctrl plus on finnish", SDL_SCANCODE_MINUS, SDLK_PLUS, ctrl, nullptr, {{0, 12}}},
    {"ctrl print screen", SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, ctrl, nullptr, {{0, 114}}},
    {"ctrl break", SDL_SCANCODE_PAUSE, SDLK_PAUSE, ctrl, nullptr, {{0, 0}}},
    {"pause alone", SDL_SCANCODE_PAUSE, SDLK_PAUSE, none, nullptr, {{0, 69}}},
    // Function keys and their modifiers, Alt before Ctrl before Shift.
    {"F1", SDL_SCANCODE_F1, SDLK_F1, none, nullptr, {{0, 59}}},
    {"F10", SDL_SCANCODE_F10, SDLK_F10, none, nullptr, {{0, 68}}},
    {"F11", SDL_SCANCODE_F11, SDLK_F11, none, nullptr, {{0, 133}}},
    {"F12", SDL_SCANCODE_F12, SDLK_F12, none, nullptr, {{0, 134}}},
    {"shift F1", SDL_SCANCODE_F1, SDLK_F1, shift, nullptr, {{0, 84}}},
    {"shift F10", SDL_SCANCODE_F10, SDLK_F10, shift, nullptr, {{0, 93}}},
    {"ctrl F1", SDL_SCANCODE_F1, SDLK_F1, ctrl, nullptr, {{0, 94}}},
    {"ctrl F10", SDL_SCANCODE_F10, SDLK_F10, ctrl, nullptr, {{0, 103}}},
    {"alt F1", SDL_SCANCODE_F1, SDLK_F1, alt, nullptr, {{0, 104}}},
    {"alt F10", SDL_SCANCODE_F10, SDLK_F10, alt, nullptr, {{0, 113}}},
    {"ctrl alt F5", SDL_SCANCODE_F5, SDLK_F5, ctrl | alt, nullptr, {{0, 108}}},
    {"shift F11", SDL_SCANCODE_F11, SDLK_F11, shift, nullptr, {{0, 135}}},
    {"shift F12", SDL_SCANCODE_F12, SDLK_F12, shift, nullptr, {{0, 136}}},
    {"ctrl F11", SDL_SCANCODE_F11, SDLK_F11, ctrl, nullptr, {{0, 137}}},
    {"ctrl F12", SDL_SCANCODE_F12, SDLK_F12, ctrl, nullptr, {{0, 138}}},
    {"alt F11", SDL_SCANCODE_F11, SDLK_F11, alt, nullptr, {{0, 139}}},
    {"alt F12", SDL_SCANCODE_F12, SDLK_F12, alt, nullptr, {{0, 140}}},
    // The editing keys, both blocks; the keypad only without NumLock.
    {"home", SDL_SCANCODE_HOME, SDLK_HOME, none, nullptr, {{0, 71}}},
    {"up", SDL_SCANCODE_UP, SDLK_UP, none, nullptr, {{0, 72}}},
    {"page up", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, none, nullptr, {{0, 73}}},
    {"left", SDL_SCANCODE_LEFT, SDLK_LEFT, none, nullptr, {{0, 75}}},
    {"right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, none, nullptr, {{0, 77}}},
    {"end", SDL_SCANCODE_END, SDLK_END, none, nullptr, {{0, 79}}},
    {"down", SDL_SCANCODE_DOWN, SDLK_DOWN, none, nullptr, {{0, 80}}},
    {"page down", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, none, nullptr, {{0, 81}}},
    {"insert", SDL_SCANCODE_INSERT, SDLK_INSERT, none, nullptr, {{0, 82}}},
    {"delete", SDL_SCANCODE_DELETE, SDLK_DELETE, none, nullptr, {{0, 83}}},
    {"shift left", SDL_SCANCODE_LEFT, SDLK_LEFT, shift, nullptr, {{0, 75}}},
    {"keypad 4", SDL_SCANCODE_KP_4, SDLK_KP_4, none, nullptr, {{0, 75}}},
    {"keypad 6", SDL_SCANCODE_KP_6, SDLK_KP_6, none, nullptr, {{0, 77}}},
    {"keypad period", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, none, nullptr, {{0, 83}}},
    {"keypad 5", SDL_SCANCODE_KP_5, SDLK_KP_5, none, nullptr, {{0, 76}}},
    // Under NumLock Shift gives the keypad's editing keys back, as on a PC.
    {"shift keypad 7 under num lock",
     SDL_SCANCODE_KP_7,
     SDLK_KP_7,
     num | shift,
     nullptr,
     {{0, 71}}},
    {"shift keypad 2 under num lock",
     SDL_SCANCODE_KP_2,
     SDLK_KP_2,
     num | shift,
     nullptr,
     {{0, 80}}},
    {"shift keypad period under num lock",
     SDL_SCANCODE_KP_PERIOD,
     SDLK_KP_PERIOD,
     num | shift,
     nullptr,
     {{0, 83}}},
    {"ctrl left", SDL_SCANCODE_LEFT, SDLK_LEFT, ctrl, nullptr, {{0, 115}}},
    {"ctrl right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, ctrl, nullptr, {{0, 116}}},
    {"ctrl end", SDL_SCANCODE_END, SDLK_END, ctrl, nullptr, {{0, 117}}},
    {"ctrl page down", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, ctrl, nullptr, {{0, 118}}},
    {"ctrl home", SDL_SCANCODE_HOME, SDLK_HOME, ctrl, nullptr, {{0, 119}}},
    {"ctrl page up", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, ctrl, nullptr, {{0, 132}}},
    {"ctrl up", SDL_SCANCODE_UP, SDLK_UP, ctrl, nullptr, {{0, 141}}},
    {"alt left", SDL_SCANCODE_LEFT, SDLK_LEFT, alt, nullptr, {{0, 155}}},
    // Alt with letters and the top row; the text that came along does not count.
    {"alt q", SDL_SCANCODE_Q, SDLK_q, alt, "q", {{0, 16}}},
    {"alt p", SDL_SCANCODE_P, SDLK_p, alt, "p", {{0, 25}}},
    {"alt a", SDL_SCANCODE_A, SDLK_a, alt, "a", {{0, 30}}},
    {"alt l", SDL_SCANCODE_L, SDLK_l, alt, nullptr, {{0, 38}}},
    {"alt z", SDL_SCANCODE_Z, SDLK_z, alt, nullptr, {{0, 44}}},
    {"alt m", SDL_SCANCODE_M, SDLK_m, alt, nullptr, {{0, 50}}},
    {"right alt x without text", SDL_SCANCODE_X, SDLK_x, alt_gr, nullptr, {{0, 45}}},
    {"alt 1", SDL_SCANCODE_1, SDLK_1, alt, "1", {{0, 120}}},
    {"alt 0", SDL_SCANCODE_0, SDLK_0, alt, nullptr, {{0, 129}}},
    {"alt minus", SDL_SCANCODE_MINUS, SDLK_MINUS, alt, nullptr, {{0, 130}}},
    {"alt equals", SDL_SCANCODE_EQUALS, SDLK_EQUALS, alt, nullptr, {{0, 131}}},
    {"alt tab", SDL_SCANCODE_TAB, SDLK_TAB, alt, nullptr, {{0, 165}}},
    // Lone modifiers and locks give nothing; keys the PC lacks give nothing.
    {"left shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, shift, nullptr, {}},
    {"right ctrl", SDL_SCANCODE_RCTRL, SDLK_RCTRL, ctrl, nullptr, {}},
    {"left alt", SDL_SCANCODE_LALT, SDLK_LALT, alt, nullptr, {}},
    {"caps lock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, none, nullptr, {}},
    {"num lock", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, none, nullptr, {}},
    {"windows key", SDL_SCANCODE_LGUI, SDLK_LGUI, none, nullptr, {}},
    {"mute", SDL_SCANCODE_MUTE, SDLK_MUTE, none, nullptr, {}},
    {"scroll lock", SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, none, nullptr, {}},
    // Keys without a result of their own give their scan code, unless it is another key's
    // result (the menu key's 93 is Shift+F10's, the ISO key's 86 Shift+F3's).
    {"print screen", SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, none, nullptr, {{0, 55}}},
    {"ctrl 1", SDL_SCANCODE_1, SDLK_1, ctrl, nullptr, {{0, 2}}},
    {"alt semicolon", SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, alt, nullptr, {{0, 39}}},
    {"menu key", SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, none, nullptr, {}},
    {"alt ISO key", SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, alt, "<", {}},
    {"ctrl ISO key", SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, ctrl, nullptr, {}},
};

TEST(SdlKeyboard, EachKeyGivesItsPresses) {
    for (const KeyCase& c : key_cases) {
        const std::vector<KeyPress> got = translate(c);
        // The sizes must agree before the presses are indexed. ASSERT leaves the test, so the rows
        // after a wrong count are not run; a wrong code below is reported and the loop goes on.
        ASSERT_EQ(got.size(), c.presses.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].char_code, c.presses[i].char_code) << c.name << " press " << i;
            EXPECT_EQ(got[i].scan_code, c.presses[i].scan_code) << c.name << " press " << i;
        }
    }
}

// Here text arrives with no key behind it, so there is no place on the keyboard to take a scan
// code from. It goes through the console's own function, without an SDL key.
TEST(SdlKeyboard, TextWithoutAKeyGivesScanCodeZero) {
    struct TextCase {
        const char* text;
        std::vector<KeyPress> presses;
    };
    // A character outside code page 437 and a malformed byte give no press, and neither does the
    // empty text. Nine digits give eight presses: the ninth is dropped.
    const std::vector<TextCase> cases = {
        {"x", {{'x', 0}}},
        {"\xc3\xa9", {{130, 0}}},  // e-acute
        {"ab", {{'a', 0}, {'b', 0}}},
        {"\xe2\x82\xac", {}},  // euro sign: not in code page 437
        {"\xff", {}},          // malformed
        {"", {}},
        {"123456789",
         {{'1', 0},
          {'2', 0},
          {'3', 0},
          {'4', 0},
          {'5', 0},
          {'6', 0},
          {'7', 0},
          {'8', 0}}},  // an event's presses are capped
    };
    for (const TextCase& c : cases) {
        const console::KeyPresses got = console::key_presses_for_text(c.text);
        ASSERT_EQ(got.count, c.presses.size()) << c.text;
        for (std::size_t i = 0; i < got.count; ++i) EXPECT_EQ(got.presses[i], c.presses[i]);
    }
}

TEST(SdlKeyboard, AltEnterTogglesFullScreenOnly) {
    struct ToggleCase {
        SDL_Scancode scancode;
        Uint16 mod;
        bool toggles;
    };
    // Both halves of the condition are tried alone: Enter with no modifier or with Ctrl does not
    // toggle, and neither does Alt with another key. Either Alt works with the main Enter, and the
    // keypad's Enter counts too.
    const ToggleCase cases[] = {
        {SDL_SCANCODE_RETURN, alt, true},   {SDL_SCANCODE_RETURN, KMOD_RALT, true},
        {SDL_SCANCODE_KP_ENTER, alt, true}, {SDL_SCANCODE_RETURN, none, false},
        {SDL_SCANCODE_RETURN, ctrl, false}, {SDL_SCANCODE_X, alt, false},
    };
    for (const ToggleCase& c : cases) {
        // sym stays 0, so the answer has to come from the key's place and the modifiers.
        SDL_Keysym key{};
        key.scancode = c.scancode;
        key.mod = c.mod;
        EXPECT_EQ(backends::sdl::is_full_screen_toggle(key), c.toggles)
            << c.scancode << " " << c.mod;
    }
}

// What the reader's keys come to through poll_key, the two halves of the keyboard together.
TEST(SdlKeyboard, PollKeyResultsOfTranslatedKeys) {
    // result is what poll_key returns: one byte for a character, or a zero byte and then the scan
    // code for a key without one. Left is scan code 75, the letter K, and right is 77, the letter
    // M.
    struct ResultCase {
        const char* name;
        SDL_Scancode scancode;
        Uint16 mod;
        const char* text;
        std::string result;
    };
    // A literal that begins with a zero byte needs its length given, or std::string would stop at
    // once and the row would expect an empty result. Ctrl+Up, Alt+Left and Pause do give presses
    // in key_cases (141, 155 and 69), yet poll_key returns nothing for them; the menu key gives no
    // press to begin with.
    const std::vector<ResultCase> cases = {
        {"enter", SDL_SCANCODE_RETURN, none, nullptr, "\r"},
        {"escape", SDL_SCANCODE_ESCAPE, none, nullptr, "\x1b"},
        {"space", SDL_SCANCODE_SPACE, none, " ", " "},
        {"left", SDL_SCANCODE_LEFT, none, nullptr, std::string("\0K", 2)},
        {"right", SDL_SCANCODE_RIGHT, none, nullptr, std::string("\0M", 2)},
        {"keypad left", SDL_SCANCODE_KP_4, none, nullptr, std::string("\0K", 2)},
        {"ctrl up: no result", SDL_SCANCODE_UP, ctrl, nullptr, ""},
        {"alt left: no result", SDL_SCANCODE_LEFT, alt, nullptr, ""},
        {"pause: no result", SDL_SCANCODE_PAUSE, none, nullptr, ""},
        {"menu key: no result", SDL_SCANCODE_APPLICATION, none, nullptr, ""},
    };
    for (const ResultCase& c : cases) {
        // A new queue for each row, so no press left by one key is read as the result of the next.
        console::KeyQueue queue;
        SDL_Keysym key{};
        key.scancode = c.scancode;
        // The layout's name is derived from the place. For the arrows this is the SDLK_ value
        // itself, but for Enter, Escape and Space SDL uses the character as the key code, so those
        // rows show that the scancode and the text are enough.
        key.sym = SDL_SCANCODE_TO_KEYCODE(c.scancode);
        key.mod = c.mod;
        const console::KeyPresses presses = backends::sdl::key_presses_for(key, c.text);
        for (std::size_t i = 0; i < presses.count; ++i)
            console::push_key(queue, presses.presses[i]);
        EXPECT_EQ(console::poll_key(queue), c.result) << c.name;
        // The second poll must come back empty: the two bytes of an arrow key are one result, not
        // spread over two polls.
        EXPECT_EQ(console::poll_key(queue), "") << c.name << ": one result per key";
    }
}

// Ctrl+Break gives a press of {0, 0}, which yields no text. If poll_key stopped at it and returned
// an empty string, the Enter queued behind it would wait for another poll.
TEST(SdlKeyboard, CtrlBreakIsSkippedWithinTheSamePoll) {
    console::KeyQueue queue;
    SDL_Keysym brk{};
    brk.scancode = SDL_SCANCODE_PAUSE;
    brk.mod = ctrl;
    SDL_Keysym enter{};
    enter.scancode = SDL_SCANCODE_RETURN;
    for (const SDL_Keysym& key : {brk, enter}) {
        const console::KeyPresses presses = backends::sdl::key_presses_for(key, nullptr);
        // Shows that the break does enter the queue; were it dropped in translation, the test
        // would pass with nothing to skip. It also makes presses[0] valid to read.
        ASSERT_EQ(presses.count, 1u);
        console::push_key(queue, presses.presses[0]);
    }
    EXPECT_EQ(console::poll_key(queue), "\r");
}

}  // namespace
