#pragma once
// A whole presenter session in virtual time, for tests: a temporary directory holding the given
// teksti.txt (or none), the headless display, tones and clock, a fake terminal, scripted keys.
// run() plays the program until it ends or the key script runs out; the test then reads the
// picture. Single-threaded: everything runs on the test's thread.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "backends/headless/headless_clock.h"
#include "backends/headless/headless_display.h"
#include "backends/headless/headless_tones.h"
#include "console/keys/key_queue.h"
#include "console/screen/text_screen.h"
#include "console/terminal_port.h"
#include "presenter/presenter.h"
#include "presenter/records.h"

namespace test_support {

// The presses of the keys the presenter knows, as the keyboard delivers them.
namespace keys {
inline constexpr console::KeyPress enter{13, 28};
inline constexpr console::KeyPress esc{27, 1};
inline constexpr console::KeyPress space{32, 57};
inline constexpr console::KeyPress left{0, 75};
inline constexpr console::KeyPress right{0, 77};
inline constexpr console::KeyPress letter_a{'a', 30};
inline constexpr console::KeyPress f1{0, 59};
}  // namespace keys

// The standard output and the terminal of the process, as a test sees them.
class FakeTerminal final : public console::TerminalPort {
public:
    std::string output;      // everything written, in order
    bool terminals = false;  // what input_and_output_are_terminals answers
    int discards = 0;
    int key_waits = 0;
    bool silent = false;        // between begin_silent_input and end_silent_input
    int silent_key_waits = 0;   // key waits made while silent
    std::string silent_output;  // what was written while silent

    void begin_silent_input() override { silent = true; }
    void end_silent_input() override { silent = false; }

    void write_output(std::string_view text) override {
        output += text;
        if (silent) silent_output += text;
    }
    bool input_and_output_are_terminals() override { return terminals; }
    void discard_typed_keys() override { ++discards; }
    void wait_for_terminal_key() override {
        ++key_waits;
        if (silent) ++silent_key_waits;
    }
};

struct SessionEnd {
    bool ended = false;    // false: the key script ran out while the program was still running
    int exit_status = -1;  // run_presenter's result when ended
};

// The records (presenter::Records: keys, tones, screen, reader, decoding) are open for the test
// to inspect or adjust before run(), as are the headless backends below.
class Session : public presenter::Records {
public:
    // `text`: the bytes of teksti.txt; std::nullopt: the directory holds no such file.
    explicit Session(std::optional<std::string_view> text);
    // Writes the picture as a PNG when the running test has failed; removes the directory.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // A press arriving at a virtual time since the start.
    void key_at(std::chrono::milliseconds at, console::KeyPress press);
    // A press given when the program next waits for a key with none queued (a prompt).
    void key_on_wait(console::KeyPress press);
    // Plays the program until run_presenter returns or the script runs out. Once per session.
    SessionEnd run();

    // The text file between runs or from a hook: replaced, or removed.
    void write_text(std::string_view bytes);
    void remove_text();
    const std::filesystem::path& directory() const { return directory_; }

    const console::Picture& picture() const { return screen.picture; }
    // The bytes shown on `row` (trailing blanks dropped) or in `length` cells from `column`.
    std::string row(int row) const;
    std::string text(int row, int column, int length) const;
    // The colour of a cell's lit pixels (test_support::blank_cell when it shows nothing).
    int colour(int row, int column) const;
    std::chrono::milliseconds elapsed();

    // The headless backends and the presenter on them.
    backends::headless::HeadlessDisplay display;
    backends::headless::VirtualClock clock{keys};
    backends::headless::HeadlessTones tone_output{tones, clock};
    FakeTerminal terminal;
    presenter::Presenter presenter;

private:
    std::filesystem::path directory_;
};

}  // namespace test_support
