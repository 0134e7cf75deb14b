// The page header and the speed gauge. The gauge's bar ends are single-precision values that
// the figures round halves to even; that rounding is what leaves column 509 untouched at speed
// 150 (docs/quirks.md), so the arithmetic stays in float on purpose.

#include "presenter/page_header.h"

#include <string_view>

#include "console/screen/colours.h"
#include "console/screen/figures.h"
#include "console/screen/screen_text.h"

namespace presenter {
namespace {

// A text cell as console::locate takes it, row first; the gauge constants further down are pixels,
// x before y.
struct Place {
    int row;
    int column;
};
constexpr Place speed_label_place{1, 65};
constexpr Place title_place{1, 5};
constexpr Place author_place{2, 10};
constexpr Place clicks_place{1, 45};
constexpr Place page_place{2, 40};

// Gauge geometry in pixels: the bar grows one pixel per twenty units of speed from its left end.
constexpr float speed_per_pixel = 20.0f;
constexpr float bar_end_base = 501.0f;
// One pixel right of bar_end_base, so for whole pixel counts the black box starts right beside the
// red one: speed 200 gives 10, red up to 511 and black from 512.
constexpr float clearing_start_base = 502.0f;
constexpr std::int16_t bar_left = 501;
// The inside of the frame: 501 to 629 across and 21 to 29 down, one pixel clear of each frame
// edge. The typist's top speed of 2560 gives 128 pixels, which ends the bar exactly here.
constexpr std::int16_t bar_right_limit = 629;
constexpr std::int16_t bar_top = 21;
constexpr std::int16_t bar_bottom = 29;
constexpr std::int16_t frame_left = 500;
constexpr std::int16_t frame_top = 20;
constexpr std::int16_t frame_right = 630;
constexpr std::int16_t frame_bottom = 30;
constexpr std::int16_t separator_row = 40;
constexpr std::int16_t separator_left = 0;
constexpr std::int16_t separator_right = 640;

// With end_line false the cursor stays behind the text, so that a second piece can follow it on
// the same row.
void print_at(console::TextScreen& screen, int colour, Place place, std::string_view text,
              bool end_line) {
    console::set_colour(screen, colour);
    console::locate(screen, place.row, place.column);
    print_run_text(screen, text, end_line);
}

// Needs no cleared gauge: when the speed drops from 300 to 200, the black box from 512 on wipes
// the old red up to 516. At speed 150 the ends are 508.5 and 509.5, rounded to 508 and 510. Leaves
// the colour black.
void draw_bars(console::TextScreen& screen, float speed) {
    float pixels = speed / speed_per_pixel;
    console::set_colour(screen, console::red);
    console::fill_box(screen, console::integer_point(bar_left, bar_top),
                      console::fractional_point(pixels + bar_end_base, bar_bottom));
    console::set_colour(screen, console::black);
    console::fill_box(screen, console::fractional_point(pixels + clearing_start_base, bar_top),
                      console::integer_point(bar_right_limit, bar_bottom));
}

// Draws in the current colour, so callers set light green after draw_bars.
void draw_frame(console::TextScreen& screen) {
    console::draw_box(screen, console::integer_point(frame_left, frame_top),
                      console::integer_point(frame_right, frame_bottom));
}

}  // namespace

// Sets neither colour nor position; both must be in place before the call.
void print_run_text(console::TextScreen& screen, std::string_view text, bool end_line) {
    console::print_glyphs(screen, console::screen_text_glyphs(text), end_line);
}

void draw_header(Presenter& presenter) {
    console::TextScreen& screen = presenter.screen;
    const ScreenTexts& texts = presenter.texts;
    print_at(screen, console::light_green, speed_label_place, texts.speed_label, true);
    draw_bars(screen, presenter.state.speed);
    // draw_bars left black behind; without this the separator and the frame would vanish into the
    // background.
    console::set_colour(screen, console::light_green);
    console::draw_line(screen, console::integer_point(separator_left, separator_row),
                       console::integer_point(separator_right, separator_row));
    draw_frame(screen);
    print_at(screen, console::light_green, title_place, texts.title, true);
    print_at(screen, console::red, author_place, texts.author_credit, true);
    print_at(screen, console::light_green, clicks_place, texts.clicks_label, false);
    // Carries on where the clicks label ended, in its colour.
    print_run_text(screen, clicks_are_on(presenter.state) ? texts.clicks_on : texts.clicks_off,
                   true);
    print_at(screen, console::yellow, page_place, texts.page_label, false);
    // The page loop adds one to the page before it draws the header, so a restart from 0 shows 1.
    console::print_number(screen, presenter.state.page);
}

// Run by the typist in the middle of a line whenever the speed changed. It moves the colour but
// not the text, and the typist sets its own colour before it prints again.
void draw_speed_gauge(Presenter& presenter) {
    draw_bars(presenter.screen, presenter.state.speed);
    console::set_colour(presenter.screen, console::light_green);
    draw_frame(presenter.screen);
}

}  // namespace presenter
