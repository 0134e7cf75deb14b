/*
 * Draws text into a picture of colour numbers and keeps beside it the glyph of each cell and the
 * region of pixels a display has still to fetch. Printing goes through print_units, which either
 * draws a whole text in one run or takes it unit by unit, with wrapping, scrolling and control
 * bytes. Drawing and scrolling record what they touched in the changed region. A display then
 * calls take_changes, which copies just those pixels and starts the record afresh. The cursor and
 * colour steer the next print and are no part of what the display copies.
 */
#include "console/screen/text_screen.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>
#include <vector>

#include "common/program_error.h"
#include "console/font.h"
#include "console/screen/colours.h"
#include "console/screen/picture_writer.h"
#include "console/tones/tones.h"

namespace console {
namespace {

constexpr int last_scrolling_row = 29;
constexpr int bottom_row = text_rows;
constexpr int row_full_column = text_columns + 1;
constexpr int tab_stop = 8;
constexpr std::size_t always_new_line_length = 256;
constexpr int opening_colour = white;
constexpr std::size_t row_pixels = static_cast<std::size_t>(picture_width) * cell_height;

constexpr std::uint8_t bell = 7;
constexpr std::uint8_t tab = 9;
constexpr std::uint8_t line_feed = 10;
constexpr std::uint8_t home = 11;
constexpr std::uint8_t form_feed = 12;
constexpr std::uint8_t carriage_return = 13;
constexpr std::uint8_t cursor_right = 28;
constexpr std::uint8_t cursor_left = 29;
constexpr std::uint8_t cursor_up = 30;
constexpr std::uint8_t cursor_down = 31;
constexpr std::uint8_t first_non_control = 32;

constexpr bool is_control(std::uint8_t byte) {
    // Other values below 32, such as 0, 8 or 27, are not controls here and print as glyphs.
    return byte == bell || (byte >= tab && byte <= carriage_return) ||
           (byte >= cursor_right && byte <= cursor_down);
}

// For each glyph row (8 bits, leftmost pixel highest) the 8 pixels as bytes of 0xFF or 0.
constexpr std::array<std::uint64_t, 256> row_masks = [] {
    std::array<std::uint64_t, 256> masks{};
    for (int bits = 0; bits < 256; ++bits) {
        std::array<std::uint8_t, cell_width> pixels{};
        for (int dot = 0; dot < cell_width; ++dot) pixels[dot] = (bits & (0x80 >> dot)) ? 0xFF : 0;
        // The cast keeps memory order, so the leftmost pixel is the first byte in memory whatever
        // the machine's byte order. Row 0xC0 gives two bytes of 0xFF and then six of 0.
        masks[bits] = std::bit_cast<std::uint64_t>(pixels);
    }
    return masks;
}();
static_assert(cell_width == sizeof(std::uint64_t), "one cell row is one 64-bit word");

constexpr std::uint64_t repeated(std::uint8_t colour) {
    // Each byte of the product is the colour itself with no carry into the next: 0x0F gives
    // 0x0F0F0F0F0F0F0F0F.
    return static_cast<std::uint64_t>(colour) * 0x0101010101010101ULL;
}

bool cell_on_screen(int row, int column) {
    return row >= 1 && row <= text_rows && column >= 1 && column <= text_columns;
}

// Every glyph line as its 8 pixels: bytes of 0xFF or 0 in memory order, so that drawing a cell
// line is one AND with the colour repeated eight times and one store.
using GlyphMask = std::array<std::uint64_t, cell_height>;
const std::vector<GlyphMask>& glyph_masks() {
    // Built once, at the first drawing, and indexed exactly as all_glyphs is.
    static const std::vector<GlyphMask> masks = [] {
        const std::span<const Glyph> glyphs = all_glyphs();
        std::vector<GlyphMask> all(glyphs.size());
        for (std::size_t glyph = 0; glyph < glyphs.size(); ++glyph)
            for (int line = 0; line < cell_height; ++line)
                all[glyph][line] = row_masks[glyphs[glyph][line]];
        return all;
    }();
    return masks;
}

// The glyph of one unit of a text: a byte, or a glyph index (one that is no glyph shows `?`).
inline GlyphIndex glyph_of_unit(char byte) { return static_cast<std::uint8_t>(byte); }
inline GlyphIndex glyph_of_unit(GlyphIndex glyph) { return glyph; }
constexpr GlyphIndex unknown_glyph = '?';

// Repaints whole cells from row, column on, one per unit, all on that row; the caller keeps
// them on the grid. Only the cells that come out different join the changed region: the typist
// prints the whole typed part again for every character, of which two cells are new.
template <typename Unit>
void draw_run(TextScreen& screen, int row, int column, std::span<const Unit> units, int colour) {
    const std::vector<GlyphMask>& masks = glyph_masks();
    const std::uint64_t ink = repeated(colour_of(static_cast<std::uint8_t>(colour)));
    // Rows and columns count from 1, the picture from 0: row 2, column 3 starts at byte 1 * 10240
    // + 2 * 8 = 10256.
    std::uint8_t* cell = screen.picture.data() + (row - 1) * row_pixels + (column - 1) * cell_width;
    GlyphIndex* shown = screen.cells.data() + (row - 1) * text_columns + (column - 1);
    ChangedRegion::Span& span = screen.changed.rows[static_cast<std::size_t>(row - 1)];
    int x = (column - 1) * cell_width;
    for (const Unit unit : units) {
        GlyphIndex index = glyph_of_unit(unit);
        // The console fonts' glyphs are ready as masks; Unifont's and the marked ones, far
        // more of them, are turned into masks as they are drawn.
        GlyphMask made;
        const GlyphMask* mask = index < masks.size() ? &masks[index] : nullptr;
        if (!mask) {
            if (const Glyph* shape = glyph_shape(index)) {
                for (int line = 0; line < cell_height; ++line)
                    made[line] = row_masks[(*shape)[line]];
                mask = &made;
            } else {
                // The cell then records `?` as well, so the cells name what is really shown and
                // not the index that was asked for.
                index = unknown_glyph;
                mask = &masks[index];
            }
        }
        *shown++ = index;
        const GlyphMask& glyph = *mask;
        std::uint8_t* at = cell;
        bool differs = false;
        for (int line = 0; line < cell_height; ++line, at += picture_width) {
            // Unlit pixels come out as 0, so the old background of the cell is overwritten with
            // black.
            const std::uint64_t pixels = glyph[line] & ink;
            std::uint64_t before = 0;
            // The old pixels have to be read before the store below, or nothing would ever count
            // as changed. memcpy also spares the picture any need for 8-byte alignment.
            std::memcpy(&before, at, sizeof before);
            differs |= before != pixels;
            std::memcpy(at, &pixels, sizeof pixels);
        }
        if (differs) {
            span.left = std::min(span.left, x);
            span.right = std::max(span.right, x + cell_width);
        }
        cell += cell_width;
        x += cell_width;
    }
    // By now `shown` stands one past the run, so stepping back by its length gives the port the
    // glyphs as recorded, with `?` already put in.
    screen.port.text_drawn(row, column,
                           std::span<const GlyphIndex>(shown - units.size(), units.size()));
}

// Repaints one whole cell; a cell off the grid is left alone.
void draw_cell(TextScreen& screen, int row, int column, GlyphIndex glyph, int colour) {
    if (!cell_on_screen(row, column)) return;
    draw_run(screen, row, column, std::span<const GlyphIndex>(&glyph, 1), colour);
}

// The caller holds the picture's lock, directly or through a PictureWriter, and sets the cursor
// itself. The whole picture is marked without comparing pixels.
void clear_picture(TextScreen& screen) {
    screen.picture.fill(0);
    screen.cells.fill(0);
    mark_changed(screen.changed, 0, 0, picture_width, picture_height);
}

void line_end(TextScreen& screen, PictureWriter& writer) {
    screen.cursor_column = 1;
    // Row 30 is first treated as row 29, so from either row the block scrolls and the cursor ends
    // on row 29. From row 28 it just moves down, with no scroll.
    if (screen.cursor_row >= bottom_row) screen.cursor_row = last_scrolling_row;
    if (screen.cursor_row == last_scrolling_row) {
        Picture& picture = writer.change().picture;
        // Rows 2-29 move onto rows 1-28. The two ranges overlap, which memmove allows and memcpy
        // does not.
        std::memmove(picture.data(), picture.data() + row_pixels,
                     (last_scrolling_row - 1) * row_pixels);
        std::fill_n(picture.data() + (last_scrolling_row - 1) * row_pixels, row_pixels, 0);
        // The cells make the same move as the pixels, or they would name glyphs that are now one
        // row higher. Copying forwards is sound here because the target starts before the source.
        std::copy(screen.cells.begin() + text_columns,
                  screen.cells.begin() + last_scrolling_row * text_columns, screen.cells.begin());
        std::fill_n(screen.cells.begin() + (last_scrolling_row - 1) * text_columns, text_columns,
                    0);
        mark_changed(screen.changed, 0, 0, picture_width, last_scrolling_row * cell_height);
    } else {
        screen.cursor_row = std::max(screen.cursor_row, 0) + 1;
    }
}

// A glyph drawn, wrapping first when the row is full.
void print_glyph(TextScreen& screen, PictureWriter& writer, GlyphIndex glyph) {
    // The wrap waits for the next glyph: after column 80 the cursor stands at 81. A row filled
    // exactly and then ended therefore moves down one row, not two.
    if (screen.cursor_column >= row_full_column) line_end(screen, writer);
    draw_cell(writer.change(), screen.cursor_row, screen.cursor_column, glyph, screen.colour);
    ++screen.cursor_column;
}

void ring_bell(TextScreen& screen, PictureWriter& writer) {
    // What was printed before the bell shows while the bell waits.
    writer.publish();
    screen.port.presenter_waits();
    if (screen.tones) wait_until_silent(*screen.tones);
    screen.port.beep();
}

void control_action(TextScreen& screen, PictureWriter& writer, std::uint8_t byte) {
    int& row = screen.cursor_row;
    int& column = screen.cursor_column;
    switch (byte) {
        case bell:
            ring_bell(screen, writer);
            break;
        case tab:
            // Tab prints real spaces and so wipes the cells it passes. It prints at least one:
            // from column 1 it goes to 9, and from 9, already a stop, to 17.
            do {
                print_glyph(screen, writer, ' ');
            } while ((column - 1) % tab_stop != 0);
            break;
        case line_feed:
        // Each of the two bytes is a full line end, so a carriage return followed by a line feed
        // makes two.
        case carriage_return:
            line_end(screen, writer);
            break;
        case home:
            row = 1, column = 1;
            break;
        case form_feed:
            clear_picture(writer.change());
            row = 1, column = 1;
            break;
        case cursor_right:
            // Past the last column the cursor goes to the start of the next row, but on rows 29
            // and 30 it stays where it is; this byte does not scroll.
            if (column < text_columns)
                ++column;
            else if (row < last_scrolling_row)
                ++row, column = 1;
            break;
        case cursor_left:
            // From column 1 the cursor goes to column 80 of the row above, except on row 1 and on
            // row 30.
            if (column > 1)
                --column;
            else if (row > 1 && row < bottom_row)
                --row, column = text_columns;
            break;
        case cursor_up:
            // Row 30 stands apart from the cursor bytes: this one does not leave it, and
            // cursor_down stops at row 29.
            if (row > 1 && row < bottom_row) --row;
            break;
        case cursor_down:
            if (row < last_scrolling_row) ++row;
            break;
        default:
            break;
    }
}

// The common case of the typist: no control byte, and the whole text fits on the row.
template <typename Unit>
bool fits_plainly(const TextScreen& screen, std::span<const Unit> text) {
    // This test comes first because it also makes the subtraction below at least 1; a negative
    // result would turn into a huge size.
    if (!cell_on_screen(screen.cursor_row, screen.cursor_column)) return false;
    if (text.size() > static_cast<std::size_t>(row_full_column - screen.cursor_column))
        return false;
    // A unit below 32 that is no control also fails here. It merely takes the slower path and is
    // drawn the same way.
    return std::none_of(text.begin(), text.end(),
                        [](Unit unit) { return glyph_of_unit(unit) < first_non_control; });
}

// Printing a text of bytes or of glyphs: the units below 256 act as the bytes do.
template <typename Unit>
void print_units(TextScreen& screen, std::span<const Unit> text, bool end_line) {
    PictureWriter writer(screen);
    const std::size_t room =
        static_cast<std::size_t>(std::max(row_full_column - screen.cursor_column, 0));
    // The fit rule: a text too long for the rest of the row starts on a new one, unless the cursor
    // is already at column 1. At column 71 there is room for 10 units, so a text of 11 moves down
    // first. Control bytes count towards the length.
    if (screen.cursor_column > 1 && (text.size() > room || text.size() >= always_new_line_length))
        line_end(screen, writer);

    if (fits_plainly(screen, text)) {
        if (!text.empty()) {
            draw_run(writer.change(), screen.cursor_row, screen.cursor_column, text, screen.colour);
            screen.cursor_column += static_cast<int>(text.size());
        }
    } else {
        for (const Unit unit : text) {
            const GlyphIndex glyph = glyph_of_unit(unit);
            // The range is tested before the narrowing: glyph 263 cut to a byte would be 7 and
            // ring the bell.
            if (glyph < first_non_control && is_control(static_cast<std::uint8_t>(glyph)))
                control_action(screen, writer, static_cast<std::uint8_t>(glyph));
            else
                print_glyph(screen, writer, glyph);
        }
    }
    if (end_line) line_end(screen, writer);
}

}  // namespace

void open_screen(TextScreen& screen, int mode) {
    // The mode is checked before is_open, so a wrong mode fails even on an open screen.
    if (mode != graphics_mode) common::fail(common::illegal_function_call);
    if (screen.is_open) return;
    if (!screen.port.provide_screen()) common::fail(common::illegal_function_call);
    {
        // The block releases the lock before picture_changed is called, so a display that answers
        // by taking the changes does not find it held.
        std::lock_guard lock(screen.picture_mutex);
        clear_picture(screen);
    }
    screen.cursor_row = 1;
    screen.cursor_column = 1;
    screen.colour = opening_colour;
    screen.is_open = true;
    screen.port.picture_changed();
}

void clear_screen(TextScreen& screen) {
    if (!screen.is_open) {
        screen.port.clear_terminal();
        return;
    }
    {
        PictureWriter writer(screen);
        clear_picture(writer.change());
    }
    screen.cursor_row = 1;
    screen.cursor_column = 1;
}

void show_picture(TextScreen& screen, const Picture& picture, const Cells& cells) {
    PictureWriter writer(screen);
    TextScreen& changed = writer.change();
    changed.picture = picture;
    changed.cells = cells;
    // The region has to cover the whole picture, since the new pixels are not compared with the
    // old ones.
    mark_changed(changed.changed, 0, 0, picture_width, picture_height);
}

void set_colour(TextScreen& screen, int colour) {
    if (colour < 0 || colour >= colour_count) common::fail(common::illegal_function_call);
    // Only later drawing uses the new colour; cells already drawn keep theirs.
    screen.colour = colour;
}

void locate(TextScreen& screen, int row, int column) {
    if (!cell_on_screen(row, column)) common::fail(common::illegal_function_call);
    screen.cursor_row = row;
    screen.cursor_column = column;
}

void print_text(TextScreen& screen, std::string_view text, bool end_line) {
    print_units(screen, std::span<const char>(text.data(), text.size()), end_line);
}

void print_glyphs(TextScreen& screen, std::span<const GlyphIndex> text, bool end_line) {
    print_units(screen, text, end_line);
}

void print_number(TextScreen& screen, float value) {
    // The trailing space counts for the fit rule: " 1" needs three cells, so at column 79, with
    // room for two, it starts on the next row.
    print_text(screen, format_number(value) + ' ', true);
}

void new_line(TextScreen& screen) {
    PictureWriter writer(screen);
    line_end(screen, writer);
}

void put_glyph(TextScreen& screen, GlyphIndex glyph) {
    if (!cell_on_screen(screen.cursor_row, screen.cursor_column)) return;
    PictureWriter writer(screen);
    // Drawn directly, without print_units: a glyph such as 7 shows its shape here and does not act
    // as a control.
    draw_cell(writer.change(), screen.cursor_row, screen.cursor_column, glyph, screen.colour);
}

void mark_changed(ChangedRegion& region, int left, int top, int right, int bottom) {
    left = std::max(left, 0);
    right = std::min(right, picture_width);
    top = std::max(top, 0);
    bottom = std::min(bottom, picture_height);
    if (left >= right || top >= bottom) return;
    for (int row = top / cell_height; row <= (bottom - 1) / cell_height; ++row) {
        ChangedRegion::Span& span = region.rows[static_cast<std::size_t>(row)];
        span.left = std::min(span.left, left);
        span.right = std::max(span.right, right);
    }
}

bool region_is_empty(const ChangedRegion& region) {
    return std::all_of(region.rows.begin(), region.rows.end(),
                       [](const ChangedRegion::Span& span) { return span.left >= span.right; });
}

ChangedRegion take_changes(TextScreen& screen, Picture& copy) {
    std::lock_guard lock(screen.picture_mutex);
    // Record and pixels are taken under one lock, so a change made afterwards falls to the next
    // take. `copy` has to be the picture that received the earlier takes, because pixels outside
    // the spans are not refreshed.
    const ChangedRegion taken = screen.changed;
    screen.changed = ChangedRegion{};
    for (int row = 0; row < text_rows; ++row) {
        const ChangedRegion::Span& span = taken.rows[static_cast<std::size_t>(row)];
        if (span.left >= span.right) continue;
        for (int y = row * cell_height; y < (row + 1) * cell_height; ++y) {
            const std::size_t at = static_cast<std::size_t>(y * picture_width + span.left);
            std::memcpy(copy.data() + at, screen.picture.data() + at,
                        static_cast<std::size_t>(span.right - span.left));
        }
    }
    return taken;
}

void close_screen(TextScreen& screen) {
    if (!screen.is_open) return;
    // The flag goes down first, so a second call returns early and the display is given back once
    // for each opening.
    screen.is_open = false;
    screen.port.give_back_screen();
}

}  // namespace console
