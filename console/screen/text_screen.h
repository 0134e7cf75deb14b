#pragma once
// The 640x480, 16-colour text screen: the picture of colour numbers, the cursor, the current
// colour, and the operations that print on it. Called on the presenter thread; the window
// thread reads the picture under `picture_mutex`.

#include <array>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "console/font.h"
#include "console/screen/screen_port.h"

namespace console {

struct ToneService;

inline constexpr int picture_width = 640;
inline constexpr int picture_height = 480;
inline constexpr int text_columns = 80;
inline constexpr int text_rows = 30;
inline constexpr int cell_width = 8;
inline constexpr int cell_height = 16;
inline constexpr int graphics_mode = 12;

using Picture = std::array<std::uint8_t, picture_width * picture_height>;  // colour numbers
// The glyph each text cell shows, row by row from the top left; 0 for a blank cell.
using Cells = std::array<GlyphIndex, text_columns * text_rows>;

struct Rgb {
    std::uint8_t red, green, blue;
};
// The 16 colours, 0 black ... 15 white, in 0-255 levels.
extern const std::array<Rgb, 16> colour_table;

// The part of the picture changed since the display last took it: for each text row (a band of
// cell_height pixel lines), the span of pixel columns written in it, [left, right); empty when
// left >= right. Only pixels that took a new colour count.
struct ChangedRegion {
    struct Span {
        int left = picture_width;
        int right = 0;
    };
    std::array<Span, text_rows> rows{};
};

struct TextScreen {
    // The display is made first and the screen on it; a display that shows this screen's
    // picture may be given a reference to the screen before the screen is made, as long as it
    // does not look at it before.
    explicit TextScreen(ScreenPort& display) : port(display) {}

    // Written by the presenter thread while it holds `picture_mutex`; read (and `changed` taken)
    // by the window thread while it holds it. Everything else belongs to the presenter thread.
    Picture picture{};
    ChangedRegion changed;
    // The glyph last printed in each cell, moved by the scroll and emptied by a clear; the
    // figures draw only on the picture, so a cell under a figure still names its glyph.
    Cells cells{};

    int cursor_row = 1;     // 1-30
    int cursor_column = 1;  // 1-81; 81: the row is full, the next printable byte wraps first
    int colour = 15;        // 0-15
    bool is_open = false;

    ScreenPort& port;              // the display backend
    ToneService* tones = nullptr;  // byte 7 waits for it to fall silent; none: no wait

private:
    // Taken only by the screen's own procedures: the presenter thread's PictureWriter and
    // open_screen, the display thread's take_changes and read_picture.
    std::mutex picture_mutex;

    friend class PictureWriter;
    friend void open_screen(TextScreen&, int);
    friend ChangedRegion take_changes(TextScreen&, Picture&);
    template <typename Read>
    friend void read_picture(TextScreen&, Read);
};

// Each operation raises common::ProgramError 5 for an argument out of range, changing nothing.
// Before open_screen (or after close_screen) printing still draws on the picture, which nobody
// sees; the presenter never does it.

// Mode 12 only. A second call while open changes nothing; port.provide_screen() false: error 5.
void open_screen(TextScreen& screen, int mode);
// Open: the picture black, the cursor at 1,1, the colour kept. Not open: port.clear_terminal().
void clear_screen(TextScreen& screen);
void set_colour(TextScreen& screen, int colour);       // 0-15
void locate(TextScreen& screen, int row, int column);  // rows 1-30, columns 1-80
// Prints the bytes at the cursor: the fit rule, wrapping in front of a printable byte, the
// control bytes 7, 9-13 and 28-31; then a line end when `end_line`. Byte 7 waits for `tones`
// to fall silent, then beeps.
void print_text(TextScreen& screen, std::string_view text, bool end_line);
// The same for a text of glyphs (font.h), one cell each: glyphs 0-255 act as the bytes do,
// glyphs from first_wide_glyph on are letters beyond code page 437.
void print_glyphs(TextScreen& screen, std::span<const GlyphIndex> text, bool end_line);
// format_number and one space, then a line end.
void print_number(TextScreen& screen, float value);
// Column 1 of the next row; from row 29 or 30 the rows 1-29 scroll up and row 30 stays.
void new_line(TextScreen& screen);
// Repaints the cell at the cursor whole in `colour` on black; the cursor does not move. At
// column 81 (a full row) there is no cell and nothing is drawn.
void put_glyph(TextScreen& screen, GlyphIndex glyph);
// Puts back a picture and its cells as they were taken from this screen (a black screen ended);
// the cursor and colour are the caller's.
void show_picture(TextScreen& screen, const Picture& picture, const Cells& cells);
// The screen's shutdown step (gives the display back); harmless when it was never opened.
void close_screen(TextScreen& screen);

// The display's thread: copies the pixels that changed since the last take into `copy` (the
// display's own picture) and empties the record of changes; returns which they were. The
// picture's lock is held for the copy only, so a print never waits for the painting.
ChangedRegion take_changes(TextScreen& screen, Picture& copy);
// The display's thread: `read(picture)` runs under the picture's lock; it should be brief.
template <typename Read>
void read_picture(TextScreen& screen, Read read) {
    std::lock_guard lock(screen.picture_mutex);
    read(static_cast<const Picture&>(screen.picture));
}

// Adds the pixels x in [left, right), y in [top, bottom) to the region (clipped to the picture).
void mark_changed(ChangedRegion& region, int left, int top, int right, int bottom);
bool region_is_empty(const ChangedRegion& region);

// The console's text of a single-precision value, e.g. " 1", "-3", " .5", " 1.234568E+07".
std::string format_number(float value);

}  // namespace console
