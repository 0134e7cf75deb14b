// The browser's key events (DOM code, key and modifiers) as the presenter's key presses, and
// what poll_key then returns for the keys the presenter knows.

#include "backends/web/web_keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/keys/keyboard.h"

namespace {

using console::KeyModifiers;
using console::KeyPress;

constexpr KeyModifiers none{};
constexpr KeyModifiers shift{.shift = true};
constexpr KeyModifiers ctrl{.ctrl = true};
constexpr KeyModifiers alt{.left_alt = true};
constexpr KeyModifiers alt_gr{.right_alt = true};
constexpr KeyModifiers num_lock{.num_lock = true};

// One browser event and the presses it must turn into. The name only labels the test, so it has to
// stay distinct from the others once punctuation is replaced.
struct DomKeyCase {
    const char* name;
    // The place of the key on the keyboard, whatever the layout types there: "Quote" gives scan
    // code 40 even when the key types an a-umlaut.
    const char* code;
    // The text typed, in UTF-8, or a key name such as "Enter" or "Dead" when the event carries no
    // text.
    const char* key;
    KeyModifiers modifiers;
    // Each press is a code page 437 byte, then a scan code. An empty list means the event must
    // give no press at all.
    std::vector<KeyPress> presses;
};

// The byte is 0 where a key has only its scan code, as with arrows and function keys. Ctrl turns a
// letter into its control code: 's' is 115, and 115 - 96 = 19. Numpad7 keeps scan code 71 either
// way; the key text decides whether '7' comes with it.
const std::vector<DomKeyCase> dom_key_cases = {
    {"letter", "KeyA", "a", none, {{'a', 30}}},
    {"shifted letter", "KeyA", "A", shift, {{'A', 30}}},
    {"space", "Space", " ", none, {{' ', 57}}},
    {"a-umlaut key", "Quote", "\xc3\xa4", none, {{132, 40}}},
    {"o-umlaut key", "Semicolon", "\xc3\x96", shift, {{153, 39}}},
    {"AltGr sign", "Digit2", "@", alt_gr, {{'@', 3}}},
    {"no code page 437 byte", "KeyE", "\xe2\x82\xac", alt_gr, {}},
    {"enter", "Enter", "Enter", none, {{13, 28}}},
    {"keypad enter", "NumpadEnter", "Enter", none, {{13, 28}}},
    {"escape", "Escape", "Escape", none, {{27, 1}}},
    {"backspace", "Backspace", "Backspace", none, {{8, 14}}},
    {"right arrow", "ArrowRight", "ArrowRight", none, {{0, 77}}},
    {"left arrow", "ArrowLeft", "ArrowLeft", none, {{0, 75}}},
    {"ctrl letter", "KeyS", "s", ctrl, {{19, 31}}},
    {"alt digit", "Digit1", "1", alt, {{0, 120}}},
    {"f1", "F1", "F1", none, {{0, 59}}},
    {"shift f1", "F1", "F1", shift, {{0, 84}}},
    {"keypad digit with NumLock", "Numpad7", "7", num_lock, {{'7', 71}}},
    {"keypad digit without NumLock", "Numpad7", "Home", none, {{0, 71}}},
    {"dead key", "BracketRight", "Dead", none, {}},
    {"modifier alone", "ShiftLeft", "Shift", shift, {}},
    {"a place the PC lacks, typing", "Lang1", "x", none, {{'x', 0}}},
    {"a place the PC lacks, no text", "AudioVolumeUp", "AudioVolumeUp", none, {}},
};

class DomKeys : public testing::TestWithParam<DomKeyCase> {};

TEST_P(DomKeys, GiveThePressesOfThePcKeyboard) {
    const DomKeyCase& c = GetParam();
    const console::KeyPresses got = backends::web::key_presses_for_dom(c.code, c.key, c.modifiers);
    // Only the first count entries are compared, so a missing or surplus press fails as well as a
    // wrong one.
    EXPECT_EQ(std::vector<KeyPress>(got.presses, got.presses + got.count), c.presses);
}

INSTANTIATE_TEST_SUITE_P(Keys, DomKeys, testing::ValuesIn(dom_key_cases),
                         [](const testing::TestParamInfo<DomKeyCase>& info) {
                             std::string name = info.param.name;
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "shift f1" becomes "shift_f1".
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// The keys the presenter acts on read as it expects them, through the queue and poll_key.
TEST(DomKeys, ReachThePresenterAsItsKeyResults) {
    struct Case {
        const char* code;
        const char* key;
        std::string result;
    };
    // The arrows read as a zero byte and then the scan code as a character: 75 is 'K', 77 is 'M'.
    // The explicit length 2 keeps the string from ending at that zero.
    const Case cases[] = {{"Enter", "Enter", "\r"},
                          {"Escape", "Escape", "\x1b"},
                          {"Space", " ", " "},
                          {"ArrowLeft", "ArrowLeft", std::string("\0K", 2)},
                          {"ArrowRight", "ArrowRight", std::string("\0M", 2)}};
    for (const Case& c : cases) {
        // A new queue for each case, so no key left over from one can answer the next.
        console::KeyQueue queue;
        const console::KeyPresses presses = backends::web::key_presses_for_dom(c.code, c.key, none);
        // Stops the test here, because presses[0] is read next and means nothing when the count is
        // 0.
        ASSERT_EQ(presses.count, 1u) << c.code;
        console::push_key(queue, presses.presses[0]);
        EXPECT_EQ(console::poll_key(queue), c.result) << c.code;
    }
}

}  // namespace
