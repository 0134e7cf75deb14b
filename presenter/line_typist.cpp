#include "presenter/line_typist.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "console/keys/keyboard.h"
#include "console/keys/named_keys.h"
#include "console/screen/colours.h"
#include "console/screen/screen_text.h"
#include "console/screen/text_screen.h"
#include "console/tones/tones.h"
#include "presenter/controls.h"
#include "presenter/delay.h"
#include "presenter/error_routing.h"
#include "presenter/page_header.h"
#include "presenter/right_to_left.h"
#include "text_source/nordic_letters.h"
#include "text_source/text_reader.h"

namespace presenter {

namespace {

constexpr int typed_colour = console::red;    // the part typed so far
constexpr int next_colour = console::yellow;  // the character about to be typed
constexpr float speed_step = 100.0f;
constexpr float lowest_speed = 50.0f;
constexpr float highest_speed = 2560.0f;
constexpr std::string_view click_music = "mbo4t255l64g";
constexpr console::GlyphIndex space = ' ';

void click(Presenter& presenter) { console::play_music(presenter.tones, click_music); }

using Glyphs = std::span<const console::GlyphIndex>;

void show(console::TextScreen& screen, int row, int column, int colour, Glyphs text,
          bool end_line) {
    console::locate(screen, row, column);
    console::set_colour(screen, colour);
    console::print_glyphs(screen, text, end_line);
}

constexpr int line_cells = 79;  // a row's text, as the page loop cuts it
constexpr console::GlyphIndex blank[] = {space};

// A row typing a line that holds right-to-left letters. At each step it shows the part typed so
// far laid out as that part alone would be, ending at the right edge when it reads right to
// left, so the letters come in from the right as they are written.
struct LaidOutRow {
    int row;
    int column;          // where a line reading left to right starts
    int drawn_from = 0;  // the columns the last step drew, from and one past
    int drawn_to = 0;
};

// Shows the first `end` glyphs of `line` laid out, those from `next_from` on in the colour of the
// next character, the others in the typed colour.
void show_laid_out(console::TextScreen& screen, LaidOutRow& shown, Glyphs line, std::size_t end,
                   std::size_t next_from) {
    const LaidOutLine laid = lay_out(line.first(end));
    const Glyphs glyphs(laid.glyphs);
    const int width = static_cast<int>(glyphs.size());
    const int from = laid.right_to_left ? std::max(shown.column, shown.column + line_cells - width)
                                        : shown.column;
    // The part may have turned, or moved its start: what it no longer covers is blanked.
    for (int at = shown.drawn_from; at < shown.drawn_to; ++at)
        if (at < from || at >= from + width)
            show(screen, shown.row, at, typed_colour, blank, false);
    shown.drawn_from = from;
    shown.drawn_to = from + width;
    const auto next = std::find_if(laid.written_at.begin(), laid.written_at.end(),
                                   [&](std::size_t at) { return at >= next_from; });
    if (next == laid.written_at.end()) {
        show(screen, shown.row, from, typed_colour, glyphs, true);
        return;
    }
    // The next character's cells lie together: one written glyph, or both halves of one.
    const auto first = static_cast<std::size_t>(next - laid.written_at.begin());
    std::size_t cells = 1;
    while (first + cells < laid.written_at.size() && laid.written_at[first + cells] >= next_from)
        ++cells;
    show(screen, shown.row, from, typed_colour, glyphs, false);
    show(screen, shown.row, from + static_cast<int>(first), next_colour,
         glyphs.subspan(first, cells), true);
}

// Acts on the key of one pass; true when ENTER asks to finish the line at once.
bool act_on_key(Presenter& presenter, std::string_view key) {
    PresenterState& state = presenter.state;
    if (key == console::left_arrow) {
        state.speed -= speed_step;
    } else if (key == console::right_arrow) {
        state.speed += speed_step;
    } else if (key == console::esc_key) {
        end_program(presenter);
    } else if (key == console::enter_key) {
        return true;
    } else if (key == console::space_key) {
        state.sound_on = clicks_are_on(state) ? clicks_off_value : clicks_on_value;
    }
    return false;
}

// Runs after the key and before the gauge and the next delay, which divides by the speed. At 100 a
// left arrow gives 0, raised here to 50; at 2500 a right arrow gives 2600, cut to 2560.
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

void tell_speaker(Presenter& presenter, int row, std::size_t typed) {
    if (presenter.speaker) presenter.speaker->typing(row, typed, presenter.state.speed);
}

}  // namespace

std::uint8_t to_code_page_437(std::uint8_t byte) {
    return text_source::nordic_letter_conversion[byte];
}

std::vector<console::GlyphIndex> line_glyphs(const Presenter& presenter, std::string_view text) {
    if (text_source::reads_screen_bytes(presenter.reader)) return console::screen_text_glyphs(text);
    std::vector<console::GlyphIndex> line;
    line.reserve(text.size());
    for (char ch : text) line.push_back(to_code_page_437(static_cast<std::uint8_t>(ch)));
    return line;
}

void type_line(Presenter& presenter, Glyphs line, int row, int column) {
    presenter.section = page_loop_section;
    const Glyphs whole = line;
    // One character a step: the right half of a two-cell glyph comes with its left.
    std::vector<std::size_t> starts;
    starts.reserve(line.size() + 1);
    for (std::size_t at = 0; at < line.size(); ++at)
        if (at == 0 || !console::is_right_half(line[at])) starts.push_back(at);
    starts.push_back(line.size());
    const std::size_t length = starts.size() - 1;
    console::TextScreen& screen = presenter.screen;
    if (length == 0) return;
    if (presenter.typing_log) presenter.typing_log->line_started(whole, presenter.clock.now());
    // A line with right-to-left letters is seen laid out; any other as written, as it always was.
    const bool laid_out = !presenter.written_order && needs_layout(whole);
    LaidOutRow laid_row{row, column};
    const auto show_whole = [&](int colour) {
        if (laid_out)
            show_laid_out(screen, laid_row, whole, whole.size(),
                          colour == typed_colour ? whole.size() : 0);
        else
            show(screen, row, column, colour, whole, true);
    };
    if (presenter.book.whole) {
        // As a typed line ends: the whole line in red, nothing typed.
        presenter.section = finish_and_pause_section;
        show_whole(typed_colour);
        presenter.section = page_loop_section;
        tell_speaker(presenter, row, length);
        return;
    }
    if (length == 1) {
        show_whole(next_colour);
        show_whole(typed_colour);
        tell_speaker(presenter, row, length);
        return;
    }

    bool finish_now = false;
    for (std::size_t typed = 1; typed < length; ++typed) {
        char_delay(presenter);
        if (act_on_key(presenter, typing_control(presenter, take_key(presenter)))) {
            finish_now = true;
            break;
        }
        keep_speed_in_range(presenter.state);
        follow_speed(presenter);
        tell_speaker(presenter, row, typed);

        const Glyphs prefix = whole.first(starts[typed]);
        const Glyphs next = whole.subspan(starts[typed], starts[typed + 1] - starts[typed]);
        // Two clicks make a longer tap for a letter; before a space one will do.
        if (clicks_are_on(presenter.state)) click(presenter);
        if (clicks_are_on(presenter.state) && next.front() != space) click(presenter);

        if (presenter.whole_lines) {
            if (typed == 1) show_whole(typed_colour);
            continue;
        }
        if (laid_out) {
            show_laid_out(screen, laid_row, whole, starts[typed + 1], starts[typed]);
            continue;
        }
        const int next_column = column + static_cast<int>(starts[typed]);
        show(screen, row, next_column, next_colour, next, true);
        show(screen, row, column, typed_colour, prefix, false);
        console::set_colour(screen, next_colour);
        console::print_glyphs(screen, next, true);
    }
    if (!finish_now) {
        if (laid_out && !presenter.whole_lines) {
            show_laid_out(screen, laid_row, whole, whole.size(), starts[length - 1]);
        } else if (!presenter.whole_lines) {
            const std::size_t last = starts[length - 1];
            const int last_column = column + static_cast<int>(last);
            show(screen, row, column, typed_colour, whole.first(last), true);
            show(screen, row, last_column, next_colour, whole.subspan(last), true);
        }
        char_delay(presenter);
    }

    presenter.section = finish_and_pause_section;
    show_whole(typed_colour);
    presenter.section = page_loop_section;  // back in the page loop
    tell_speaker(presenter, row, length);
}

}  // namespace presenter
