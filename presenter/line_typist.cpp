#include "presenter/line_typist.h"

#include <array>
#include <cstddef>
#include <string>

#include "console/colours.h"
#include "console/keyboard.h"
#include "console/text_screen.h"
#include "console/tones.h"
#include "presenter/delay.h"
#include "presenter/error_routing.h"
#include "presenter/key_texts.h"
#include "presenter/page_header.h"
#include "text_source/nordic_letters.h"

namespace presenter {

namespace {

constexpr int typed_colour = console::red;    // the part typed so far
constexpr int next_colour = console::yellow;  // the character about to be typed
constexpr float speed_step = 100.0f;
constexpr float lowest_speed = 50.0f;
constexpr float highest_speed = 2560.0f;
constexpr std::string_view click_music = "mbo4t255l64g";
constexpr char space = ' ';

void click(Presenter& presenter) { console::play_music(presenter.tones, click_music); }

void show(console::TextScreen& screen, int row, int column, int colour, std::string_view text,
          bool end_line) {
    console::locate(screen, row, column);
    console::set_colour(screen, colour);
    console::print_text(screen, text, end_line);
}

// Acts on the key of one pass; true when ENTER asks to finish the line at once.
bool act_on_key(Presenter& presenter, std::string_view key) {
    PresenterState& state = presenter.state;
    if (key == left_arrow) {
        state.speed -= speed_step;
    } else if (key == right_arrow) {
        state.speed += speed_step;
    } else if (key == esc_key) {
        end_program(presenter);
    } else if (key == enter_key) {
        return true;
    } else if (key == space_key) {
        state.sound_on = clicks_are_on(state) ? clicks_off_value : clicks_on_value;
    }
    return false;
}

void keep_speed_in_range(PresenterState& state) {
    if (state.speed < lowest_speed) state.speed = lowest_speed;
    if (state.speed > highest_speed) state.speed = highest_speed;
}

// previous_speed starts at 0, so the first pass of the run always draws the gauge.
void follow_speed(Presenter& presenter) {
    PresenterState& state = presenter.state;
    if (state.speed != state.previous_speed) draw_speed_gauge(presenter);
    state.previous_speed = state.speed;
}

}  // namespace

std::uint8_t to_code_page_437(std::uint8_t byte) {
    return text_source::nordic_letter_conversion[byte];
}

void type_line(Presenter& presenter, std::string_view text, int row, int column) {
    presenter.section = page_loop_section;
    std::string line(text);
    if (!presenter.text_is_screen_bytes) {
        for (char& ch : line) {
            ch = static_cast<char>(to_code_page_437(static_cast<std::uint8_t>(ch)));
        }
    }
    const std::string_view whole(line);
    const std::size_t length = whole.size();
    console::TextScreen& screen = presenter.screen;
    if (length == 0) return;
    if (presenter.typing_log) presenter.typing_log->line_started(whole, presenter.clock.now());
    if (length == 1) {
        show(screen, row, column, next_colour, whole, true);
        show(screen, row, column, typed_colour, whole, true);
        return;
    }

    bool finish_now = false;
    for (std::size_t typed = 1; typed < length; ++typed) {
        char_delay(presenter);
        if (act_on_key(presenter, take_key(presenter))) {
            finish_now = true;
            break;
        }
        keep_speed_in_range(presenter.state);
        follow_speed(presenter);

        const std::string_view prefix = whole.substr(0, typed);
        const std::string_view next = whole.substr(typed, 1);
        // Two clicks make a longer tap for a letter; before a space one will do.
        if (clicks_are_on(presenter.state)) click(presenter);
        if (clicks_are_on(presenter.state) && next.front() != space) click(presenter);

        const int next_column = column + static_cast<int>(typed);
        show(screen, row, next_column, next_colour, next, true);
        show(screen, row, column, typed_colour, prefix, false);
        console::set_colour(screen, next_colour);
        console::print_text(screen, next, true);
    }
    if (!finish_now) {
        const int last_column = column + static_cast<int>(length) - 1;
        show(screen, row, column, typed_colour, whole.substr(0, length - 1), true);
        show(screen, row, last_column, next_colour, whole.substr(length - 1), true);
        char_delay(presenter);
    }

    presenter.section = finish_and_pause_section;
    show(screen, row, column, typed_colour, whole, true);
    presenter.section = page_loop_section;  // back in the page loop
}

}  // namespace presenter
