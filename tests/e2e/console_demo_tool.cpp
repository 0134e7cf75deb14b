// A tiny program on the real SDL backend, for the window's end-to-end test: it opens the screen,
// prints a few coloured lines, then prints every poll_key result in hex on the next row
// (from row 6 on, back to row 6 after row 29): "61" for a, "00 4B" for the left arrow, "none"
// for a press that gives no result. ESC ends it (exit 0); without a display it exits 1.
// The same threads as the program, started and ended the same way: main thread for SDL, a
// presenter thread, quit signals.

#include <cstdio>
#include <string>

#include "backends/posix/system_clock.h"
#include "backends/sdl/sdl_program_threads.h"
#include "backends/sdl/sdl_window.h"
#include "common/program_error.h"
#include "console/keys/key_queue.h"
#include "console/keys/keyboard.h"
#include "console/screen/text_screen.h"

namespace {

constexpr int first_result_row = 6;
constexpr int last_result_row = 29;
constexpr int colour_yellow = 14;
constexpr int colour_red = 4;
constexpr int colour_light_green = 10;
constexpr int colour_white = 15;
const std::string escape_result = "\x1b";

std::string hex_of(const std::string& result) {
    if (result.empty()) return "none";
    std::string text;
    for (unsigned char byte : result) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02X", byte);
        if (!text.empty()) text += ' ';
        text += digits;
    }
    return text;
}

// The presenter thread's part; returns the exit status.
int demo(console::TextScreen& screen, console::KeyQueue& keys, console::Clock& clock) {
    try {
        console::open_screen(screen, console::graphics_mode);
    } catch (const common::ProgramError&) {
        std::fputs("console_demo_tool: no screen\n", stderr);
        return 1;
    }
    console::set_colour(screen, colour_yellow);
    console::locate(screen, 1, 1);
    console::print_text(screen, "Console demo", true);
    console::set_colour(screen, colour_red);
    console::print_text(screen, "Red text", true);
    console::set_colour(screen, colour_light_green);
    console::print_text(screen, "Light green text", true);
    console::set_colour(screen, colour_white);
    console::locate(screen, 4, 1);
    console::print_text(screen, "Keys:", true);
    int row = first_result_row;
    try {
        for (;;) {
            clock.wait_for_key();
            const std::string result = console::poll_key(keys);
            console::locate(screen, row, 1);
            console::print_text(screen, hex_of(result) + "     ", false);
            row = row == last_result_row ? first_result_row : row + 1;
            if (result == escape_result) break;
        }
    } catch (const console::QuitRequested&) {
    }
    console::close_screen(screen);
    return 0;
}

// The window is made first and the screen on it; the window looks at the screen only once it
// runs.
struct WindowScreen {
    console::KeyQueue& keys;
    backends::sdl::SdlWindow window{screen, keys};
    console::TextScreen screen{window};
};

}  // namespace

int main() {
    backends::sdl::prepare_for_threads();
    console::KeyQueue keys;
    WindowScreen display{keys};
    backends::sdl::SdlWindow& window = display.window;
    console::TextScreen& screen = display.screen;
    backends::posix::SystemClock clock(keys);
    const backends::sdl::ProgramEnd end = backends::sdl::run_program_threads({
        .keys = keys,
        .window = window,
        .presenter = [&] { return demo(screen, keys, clock); },
        .last_words = nullptr,
    });
    return end.status;
}
