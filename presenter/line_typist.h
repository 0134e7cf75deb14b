#pragma once
// The line step of the page loop: types one line onto its row, one character per delay unit, and
// is the one place where the reader's keys change the speed and the clicks. Presenter thread.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "console/font.h"
#include "presenter/presenter.h"

namespace presenter {

// The glyphs of a line as the reader gave it: the screen text's when it reads through the
// decoding layer, else each byte's code page 437 glyph, the file's Nordic letters converted.
std::vector<console::GlyphIndex> line_glyphs(const Presenter& presenter, std::string_view text);

// Shows the glyphs of `line` on `row` from `column`; returns with a non-empty line whole in red and
// the cursor at column 1 of the next row, an empty line printing nothing. May end the program
// (ESC). The line must fit on its row (the page loop cuts it to 79 characters and starts at column
// 1); one that does not would make `locate` raise error 5 part of the way along. Sets the report's
// section to 9 for the finishing print and back to 5, the page loop's, on return.
void type_line(Presenter& presenter, std::span<const console::GlyphIndex> line, int row,
               int column);

// The file may spell the six Nordic letters in ISO 8859-1; on screen they are code page 437.
// Every other byte passes unchanged.
std::uint8_t to_code_page_437(std::uint8_t byte);

}  // namespace presenter
