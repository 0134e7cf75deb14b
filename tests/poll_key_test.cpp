// poll_key: the result of every kind of key press, taking order, and the presses that give
// nothing.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "console/keys/key_queue.h"
#include "console/keys/keyboard.h"

namespace {

using console::KeyPress;

// Pushes key presses into a fresh KeyQueue for each case and compares what poll_key returns, call
// by call. One test checks named keys, one sweeps the codes that come with character 0, and one
// queues several presses to check order and skipping. The expected value for an extended key comes
// from extended(): a zero character followed by the code, two characters long. The braces build
// the string from a character list, so the leading zero doesn't end it.
std::string extended(int code) { return std::string{'\0', static_cast<char>(code)}; }

TEST(PollKey, ResultOfEachKind) {
    struct Case {
        const char* key;
        KeyPress press;
        std::string result;
    };
    // Each press is a character and a code. A nonzero character is itself the result, except 253;
    // with character 0 the code decides. So {9, 15} gives a tab, while {0, 15} gives the two
    // characters of extended(15). The literals "\0K" and "\0M" need their length of 2, as the
    // string would otherwise end at the zero; 'K' is 75, the code of Left.
    const Case cases[] = {
        {"a", {'a', 30}, "a"},
        {"space", {' ', 57}, " "},
        {"ENTER", {13, 28}, "\r"},
        {"ESC", {27, 1}, "\x1b"},
        {"TAB", {9, 15}, "\t"},
        {"BACKSPACE", {8, 14}, "\b"},
        {"Ctrl+C", {3, 46}, "\x03"},
        {"Ctrl+S", {19, 31}, "\x13"},
        {"a-umlaut", {132, 40}, "\x84"},
        {"typed text without a key", {255, 0}, "\xff"},
        {"F1", {0, 59}, extended(59)},
        {"F10", {0, 68}, extended(68)},
        {"F11", {0, 133}, extended(133)},
        {"F12", {0, 134}, extended(134)},
        {"Shift+F11", {0, 135}, extended(135)},
        {"Alt+F12", {0, 140}, extended(140)},
        {"Shift+F1", {0, 84}, extended(84)},
        {"Alt+F10", {0, 113}, extended(113)},
        {"Home", {0, 71}, extended(71)},
        {"Up", {0, 72}, extended(72)},
        {"PgUp", {0, 73}, extended(73)},
        {"Left", {0, 75}, std::string("\0K", 2)},
        {"Right", {0, 77}, std::string("\0M", 2)},
        {"End", {0, 79}, extended(79)},
        {"Down", {0, 80}, extended(80)},
        {"PgDn", {0, 81}, extended(81)},
        {"Ins", {0, 82}, extended(82)},
        {"Del", {0, 83}, extended(83)},
        {"Ctrl+Left", {0, 115}, extended(115)},
        {"Ctrl+Home", {0, 119}, extended(119)},
        {"Ctrl+PgUp", {0, 132}, extended(132)},
        {"Shift+TAB", {0, 15}, extended(15)},
        {"Alt+Q", {0, 16}, extended(16)},
        {"Alt+L", {0, 38}, extended(38)},
        {"Alt+Z", {0, 44}, extended(44)},
        {"Alt+M", {0, 50}, extended(50)},
        {"Alt+1", {0, 120}, extended(120)},
        {"Alt+=", {0, 131}, extended(131)},
        {"Ctrl+2", {0, 3}, extended(3)},
        {"Ctrl+PrtSc", {0, 114}, extended(114)},
        {"Ctrl+Up", {0, 141}, ""},
        {"keypad 5 without NumLock", {0, 76}, ""},
        {"Alt+;", {0, 39}, ""},
        {"Alt+ESC", {0, 1}, ""},
        {"reserved character 253", {253, 0}, ""},
    };
    for (const Case& c : cases) {
        console::KeyQueue queue;
        console::push_key(queue, c.press);
        EXPECT_EQ(console::poll_key(queue), c.result) << c.key;
        // A second call finds nothing, so a press gives its result once.
        EXPECT_EQ(console::poll_key(queue), "") << c.key << " was not taken";
    }
}

TEST(PollKey, ExactlyTheListedExtendedKeysGiveResults) {
    // Codes outside the ranges added below. 76 is absent, as keypad 5 gives no result.
    std::set<int> listed = {3, 15, 71, 72, 73, 75, 77, 79, 80, 81, 82, 83, 132, 133, 134};
    auto add = [&](int first, int last) {
        // Both ends are included: add(16, 25) lists ten codes.
        for (int code = first; code <= last; ++code) listed.insert(code);
    };
    add(16, 25), add(30, 38), add(44, 50);  // Alt with letters
    // 84 to 113 is thirty codes, three sets of ten: Shift+F1 is 84 and Alt+F10 is 113.
    add(59, 68), add(84, 113);              // F1-F10 and their Shift, Ctrl, Alt forms
    add(114, 119);                          // Ctrl with PrtSc, Left, Right, End, PgDn, Home
    add(120, 131), add(135, 140);           // Alt with the top row; F11, F12 with modifiers
    // Starts at 1 because {0, 0} is Ctrl-Break, which Sequences covers.
    for (int code = 1; code < 256; ++code) {
        console::KeyQueue queue;
        console::push_key(queue, {0, static_cast<std::uint8_t>(code)});
        EXPECT_EQ(console::poll_key(queue), listed.count(code) ? extended(code) : "") << code;
    }
}

TEST(PollKey, Sequences) {
    struct Case {
        const char* name;
        std::vector<KeyPress> presses;
        std::vector<std::string> results;  // one per call, then the queue is empty
    };
    const KeyPress enter{13, 28}, ctrl_break{0, 0}, ctrl_up{0, 141}, reserved{253, 0};
    // Two kinds of press give nothing, in different ways. Ctrl-Break is passed over within a call,
    // so with ENTER behind it the first call already returns "\r". A key without a result uses up
    // a call of its own: Ctrl+Up then ENTER gives "" first and "\r" on the second call.
    const Case cases[] = {
        {"nothing pressed", {}, {}},
        {"three keys in the order pressed",
         {{'a', 30}, {0, 75}, enter},
         {"a", std::string("\0K", 2), "\r"}},
        {"Ctrl-Break then ENTER in one call", {ctrl_break, enter}, {"\r"}},
        {"Ctrl-Breaks alone", {ctrl_break, ctrl_break}, {}},
        {"a key without a result, then ENTER", {ctrl_up, enter}, {"", "\r"}},
        {"reserved character, then ENTER", {reserved, enter}, {"", "\r"}},
        {"Ctrl-Break before a key without a result", {ctrl_break, ctrl_up, {'x', 45}}, {"", "x"}},
    };
    for (const Case& c : cases) {
        console::KeyQueue queue;
        for (const KeyPress& press : c.presses) console::push_key(queue, press);
        for (const std::string& result : c.results)
            EXPECT_EQ(console::poll_key(queue), result) << c.name;
        // For the Ctrl-Breaks alone this is the first call, and it has to clear both presses for
        // the count below to be 0.
        EXPECT_EQ(console::poll_key(queue), "") << c.name;
        // An empty result doesn't prove an empty queue, since a key without a result returns ""
        // too; the count settles it.
        EXPECT_EQ(keys_waiting(queue), 0u) << c.name;
    }
}

}  // namespace
