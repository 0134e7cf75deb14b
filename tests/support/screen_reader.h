#pragma once
// Reads text back off a picture, cell by cell, by the embedded font: what a test of anything that
// prints needs to say "row 2 shows 'Sivu: 1' in light green". Pure functions of a Picture; call
// them inside read_picture (the screen's picture lock held) when another thread may be drawing.

#include <string>
#include <string_view>

#include "console/screen/text_screen.h"

namespace test_support {

// The bytes shown in `length` cells from row, column (both from 1) onwards, along the row. A cell
// is read as the byte whose glyph it shows exactly, in any one colour on black; a blank cell
// reads as a space, a cell that shows no glyph (a figure, two colours, a cell off the screen)
// as '?'. Letters are code page 437 bytes: "\x84" is a-umlaut.
std::string text_at(const console::Picture& picture, int row, int column, int length);

// The whole row, trailing blanks removed.
std::string row_text(const console::Picture& picture, int row);

inline constexpr int blank_cell = -1;
inline constexpr int mixed_cell = -2;  // lit pixels of more than one colour, or off the screen

// The colour of a cell's lit pixels; blank_cell when all are black, mixed_cell otherwise.
int cell_colour(const console::Picture& picture, int row, int column);

bool cell_is_blank(const console::Picture& picture, int row, int column);

// Whether the cell's pixels are exactly `glyph` (font.h) in `colour` on black.
bool cell_shows(const console::Picture& picture, int row, int column, console::GlyphIndex glyph,
                int colour);
// Whether `length` cells from row, column on show the glyphs of `characters` in `colour`, pixel
// for pixel, and the screen's cells name those glyphs.
bool row_shows(const console::TextScreen& screen, int row, int column,
               std::u32string_view characters, int colour);

// The characters of the glyphs the screen's cells name on a row, trailing blanks removed; a
// blank cell reads as a space.
std::u32string cell_characters(const console::Cells& cells, int row);
// The characters a row shows: each cell read as the glyph the screen's cells name for it, which
// its pixels must show in one colour (else U+FFFD); a blank cell, and the no-break space, read
// as a space; trailing blanks removed.
std::u32string row_characters(const console::TextScreen& screen, int row);

// The characters of a UTF-8 text (well-formed, as a test writes it).
std::u32string utf8_characters(std::string_view text);

}  // namespace test_support
