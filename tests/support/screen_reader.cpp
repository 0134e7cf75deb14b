/*
 * Reads text back out of a painted picture, so tests can compare what is seen with what was meant.
 * A cell's lit dots are gathered into a glyph shape and looked up in a table built from the CP437
 * glyphs, while cell_colour first weeds out cells that have several colours or lie off the screen.
 * The functions that take a whole TextScreen also hold the pixels against the glyph numbers in its
 * cells, so a disagreement between the two shows. Rows and columns count from 1.
 */
#include "support/screen_reader.h"

#include <algorithm>
#include <map>

#include "console/font.h"

namespace test_support {
namespace {

using console::cell_height;
using console::cell_width;
using console::Glyph;
using console::Picture;

bool on_screen(int row, int column) {
    return row >= 1 && row <= console::text_rows && column >= 1 && column <= console::text_columns;
}

// The caller must have checked the cell with on_screen. Row 3, column 10 starts at x 72, y 32.
std::uint8_t pixel(const Picture& picture, int row, int column, int line, int dot) {
    const int x = (column - 1) * cell_width + dot;
    const int y = (row - 1) * cell_height + line;
    return picture[static_cast<std::size_t>(y) * console::picture_width + x];
}

// Glyph shape -> byte. Printable ASCII first, so that a shape two bytes share reads as the
// plain letter.
const std::map<Glyph, char>& byte_of_glyph() {
    static const std::map<Glyph, char> table = [] {
        constexpr int first_ascii = 33, last_ascii = 126;
        std::map<Glyph, char> shapes;
        const auto& glyphs = console::cp437_glyphs();
        // emplace keeps the entry that is already there, so the second pass only adds shapes the
        // first didn't have.
        for (int byte = first_ascii; byte <= last_ascii; ++byte)
            shapes.emplace(glyphs[byte], static_cast<char>(byte));
        for (int byte = 1; byte < 256; ++byte)
            shapes.emplace(glyphs[byte], static_cast<char>(byte));
        // Assigned rather than emplaced, so the empty shape reads as a space whichever byte the
        // passes gave it.
        shapes[Glyph{}] = ' ';
        return shapes;
    }();
    return table;
}

}  // namespace

// Colour 0 is the background and doesn't count: the result is blank_cell with no lit pixel, the
// colour when all lit pixels share one, and otherwise mixed_cell.
int cell_colour(const Picture& picture, int row, int column) {
    if (!on_screen(row, column)) return mixed_cell;
    int colour = blank_cell;
    for (int line = 0; line < cell_height; ++line) {
        for (int dot = 0; dot < cell_width; ++dot) {
            const int value = pixel(picture, row, column, line, dot);
            if (value == 0) continue;
            if (colour == blank_cell)
                colour = value;
            else if (colour != value)
                return mixed_cell;
        }
    }
    return colour;
}

// A cell off the screen counts as mixed, so it is not blank.
bool cell_is_blank(const Picture& picture, int row, int column) {
    return cell_colour(picture, row, column) == blank_cell;
}

std::string text_at(const Picture& picture, int row, int column, int length) {
    std::string text;
    for (int i = 0; i < length; ++i) {
        const int at = column + i;
        // This also catches cells off the screen, which keeps the pixel reads below within the
        // picture.
        if (cell_colour(picture, row, at) == mixed_cell) {
            text.push_back('?');
            continue;
        }
        // One byte for each line, leftmost dot in the highest bit: dot 2 sets 0x20.
        Glyph shape{};
        for (int line = 0; line < cell_height; ++line) {
            constexpr int leftmost_bit = 0x80;
            for (int dot = 0; dot < cell_width; ++dot)
                if (pixel(picture, row, at, line, dot) != 0) shape[line] |= leftmost_bit >> dot;
        }
        const auto found = byte_of_glyph().find(shape);
        // A question mark can therefore mean a real one, an unknown shape or an unreadable cell.
        text.push_back(found == byte_of_glyph().end() ? '?' : found->second);
    }
    return text;
}

std::string row_text(const Picture& picture, int row) {
    std::string text = text_at(picture, row, 1, console::text_columns);
    // In a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

bool cell_shows(const Picture& picture, int row, int column, console::GlyphIndex glyph,
                int colour) {
    const Glyph* found = console::glyph_shape(glyph);
    if (!on_screen(row, column) || !found) return false;
    const Glyph& shape = *found;
    for (int line = 0; line < cell_height; ++line) {
        for (int dot = 0; dot < cell_width; ++dot) {
            const bool lit = (shape[line] & (0x80 >> dot)) != 0;
            // Unlit dots are checked as well, so stray pixels around the right glyph fail.
            if (pixel(picture, row, column, line, dot) != (lit ? colour : 0)) return false;
        }
    }
    return true;
}

bool row_shows(const console::TextScreen& screen, int row, int column,
               std::u32string_view characters, int colour) {
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const int at = column + static_cast<int>(i);
        const console::GlyphIndex glyph = console::glyph_of_character(characters[i]);
        // Must come before the cell lookup: it fails for a position off the screen, so the index
        // below stays in range even when the text runs past the last column.
        if (!cell_shows(screen.picture, row, at, glyph, colour)) return false;
        // Glyphs can share a shape, so matching pixels alone don't prove that the right glyph is
        // stored.
        if (screen.cells[static_cast<std::size_t>((row - 1) * console::text_columns + at - 1)] !=
            glyph)
            return false;
    }
    return true;
}

// Goes by the stored glyph numbers alone and never looks at the pixels. The row must be on the
// screen.
std::u32string cell_characters(const console::Cells& cells, int row) {
    std::u32string text;
    for (int column = 1; column <= console::text_columns; ++column) {
        const console::GlyphIndex glyph =
            cells[static_cast<std::size_t>((row - 1) * console::text_columns + column - 1)];
        text += glyph == 0 ? U" " : console::characters_of_glyph(glyph);
    }
    text.erase(text.find_last_not_of(U' ') + 1);
    return text;
}

std::u32string row_characters(const console::TextScreen& screen, int row) {
    constexpr char32_t no_character = 0xFFFD;
    constexpr console::GlyphIndex no_break_space = 255;
    std::u32string text;
    for (int column = 1; column <= console::text_columns; ++column) {
        const int colour = cell_colour(screen.picture, row, column);
        const console::GlyphIndex glyph =
            screen.cells[static_cast<std::size_t>((row - 1) * console::text_columns + column - 1)];
        if (colour == blank_cell) {
            // A cell without lit pixels reads as a space only if its stored glyph is a blank one;
            // a visible glyph that was never painted gives the replacement character.
            const bool blank_glyph = glyph == 0 || glyph == ' ' || glyph == no_break_space;
            // Half of a wide glyph may be blank (the right of an ideographic comma).
            const Glyph* shape = console::glyph_shape(glyph);
            const bool blank_shape = shape && std::all_of(shape->begin(), shape->end(),
                                                          [](auto row) { return row == 0; });
            if (blank_glyph)
                text += U' ';
            else if (blank_shape)
                text += console::characters_of_glyph(glyph);
            else
                text += no_character;
        } else if (colour == mixed_cell ||
                   !cell_shows(screen.picture, row, column, glyph, colour)) {
            text += no_character;
        } else {
            text += console::characters_of_glyph(glyph);
        }
    }
    text.erase(text.find_last_not_of(U' ') + 1);
    return text;
}

std::u32string utf8_characters(std::string_view text) {
    std::u32string characters;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // The lead byte tells the length, and the shifted mask strips its length bits. For C3 A9
        // the length is 2, the lead keeps 3, and 3 * 64 + 0x29 gives 0xE9. The text is taken to be
        // well-formed.
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t value = length == 1 ? lead : lead & (0x7F >> length);
        for (int i = 1; i < length && at + i < text.size(); ++i)
            value = (value << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
        characters += value;
        at += static_cast<std::size_t>(length);
    }
    return characters;
}

}  // namespace test_support
