#pragma once
// The keys the presenter gives a meaning to, under the names a key script writes them with: for
// each, the press the keyboard delivers and the key result poll_key gives for it. The key
// scripts read and write these names (--keys, --record), the clocks press ENTER for a prompt
// that waits no longer (--page-wait, the renderer), the presenter compares its key results with
// them, and the page's buttons, taps and swipes press them by name.

#include <array>
#include <string_view>

#include "console/key_queue.h"

namespace console {

// As the keyboard delivers them.
inline constexpr KeyPress left_press{0, 75};
inline constexpr KeyPress right_press{0, 77};
inline constexpr KeyPress space_press{32, 57};
inline constexpr KeyPress return_press{13, 28};
inline constexpr KeyPress escape_press{27, 1};
// A key the presenter takes but has no use for, which ends a pause as any key does: F1.
inline constexpr KeyPress other_press{0, 59};

// The key results the presenter acts on, as poll_key gives them: ENTER and ESC at the prompts
// and in the typist, the arrows and SPACE in the typist only. Extended keys are character 0,
// then the scan code (75 left, 77 right).
inline constexpr std::string_view enter_key{"\r", 1};
inline constexpr std::string_view esc_key{"\x1b", 1};
inline constexpr std::string_view space_key{" ", 1};
inline constexpr std::string_view left_arrow{"\0K", 2};
inline constexpr std::string_view right_arrow{"\0M", 2};

struct NamedKey {
    std::string_view name;
    KeyPress press;
};

// Other stands for every key the presenter takes but has no use for.
inline constexpr std::array<NamedKey, 6> named_keys{{
    {"Left", left_press},
    {"Right", right_press},
    {"space", space_press},
    {"Return", return_press},
    {"Escape", escape_press},
    {"Other", other_press},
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
