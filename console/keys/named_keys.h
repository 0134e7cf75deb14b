#pragma once
// The keys the presenter gives a meaning to, under the names a key script writes them with: for
// each, the press the keyboard delivers and the key result poll_key gives for it. The key
// scripts read and write these names (--keys, --record), the clocks press ENTER for a prompt
// that waits no longer (--page-wait, the renderer), the presenter compares its key results with
// them, and the page's buttons, taps and swipes press them by name.

#include <array>
#include <string_view>

#include "console/keys/key_queue.h"

namespace console {

// As the keyboard delivers them.
inline constexpr KeyPress left_press{0, 75};
inline constexpr KeyPress right_press{0, 77};
inline constexpr KeyPress space_press{32, 57};
inline constexpr KeyPress return_press{13, 28};
inline constexpr KeyPress escape_press{27, 1};
// A key the presenter takes but has no use for, which ends a pause as any key does: F1.
inline constexpr KeyPress other_press{0, 59};
// The controls of a person's presentation (presenter/controls.h); the classic run gives them
// no meaning. Pause has no key result of its own on a PC: it is the scan code it shares with
// Num Lock, which poll_key passes only when asked to.
inline constexpr KeyPress page_down_press{0, 81};
inline constexpr KeyPress page_up_press{0, 73};
inline constexpr KeyPress home_press{0, 71};
inline constexpr KeyPress end_press{0, 79};
inline constexpr KeyPress black_press{'b', 48};
inline constexpr KeyPress period_press{'.', 52};
inline constexpr KeyPress hold_press{'p', 25};
inline constexpr KeyPress pause_press{0, 69};

// The key results the presenter acts on, as poll_key gives them: ENTER and ESC at the prompts
// and in the typist, the arrows and SPACE in the typist only. Extended keys are character 0,
// then the scan code (75 left, 77 right).
inline constexpr std::string_view enter_key{"\r", 1};
inline constexpr std::string_view esc_key{"\x1b", 1};
inline constexpr std::string_view space_key{" ", 1};
inline constexpr std::string_view left_arrow{"\0K", 2};
inline constexpr std::string_view right_arrow{"\0M", 2};
inline constexpr std::string_view page_down_key{"\0Q", 2};
inline constexpr std::string_view page_up_key{"\0I", 2};
inline constexpr std::string_view home_key{"\0G", 2};
inline constexpr std::string_view end_key{"\0O", 2};
inline constexpr std::string_view pause_key{"\0E", 2};

struct NamedKey {
    std::string_view name;
    KeyPress press;
};

// Other stands for every key the presenter takes but has no use for. The digits are the keys of
// the top row (scan codes 2 to 11).
inline constexpr std::array<NamedKey, 25> named_keys{{
    {"Left", left_press},
    {"Right", right_press},
    {"space", space_press},
    {"Return", return_press},
    {"Escape", escape_press},
    {"Other", other_press},
    {"PageDown", page_down_press},
    {"PageUp", page_up_press},
    {"Home", home_press},
    {"End", end_press},
    {"b", black_press},
    {"period", period_press},
    {"p", hold_press},
    {"Pause", pause_press},
    {"0", {'0', 11}},
    {"1", {'1', 2}},
    {"2", {'2', 3}},
    {"3", {'3', 4}},
    {"4", {'4', 5}},
    {"5", {'5', 6}},
    {"6", {'6', 7}},
    {"7", {'7', 8}},
    {"8", {'8', 9}},
    {"9", {'9', 10}},
}};
inline constexpr std::string_view other_name = "Other";

// An ESC of a key script at a moment inside a sleep from `now` to `deadline` was no key a person
// pressed: the presenter takes keys only as its sleeps end, so a recording writes them at such
// an end. It is a talk's end (a closed window, a signal) in the midst of a character, and ends
// the talk at that very moment, as it ended live, rather than with the character.
constexpr bool ends_talk_inside(const ScriptedKey& key, std::chrono::nanoseconds now,
                                std::chrono::nanoseconds deadline) {
    return key.press == escape_press && key.at > now && key.at < deadline;
}

// The named key called `name` (case matters); nullptr when there is none.
constexpr const NamedKey* find_named_key(std::string_view name) {
    for (const NamedKey& key : named_keys) {
        if (key.name == name) return &key;
    }
    return nullptr;
}

}  // namespace console
