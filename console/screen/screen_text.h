#pragma once
// Screen text: a text of glyphs (font.h) carried in a string of bytes, so that a decoded file
// travels through the text reader's lines like any other text. Every byte is the glyph of its
// own code page 437 byte, but byte 27 (wide_glyph_mark) and the four bytes after it, which name
// a glyph beyond the 256, or glyph 27 itself. None of those five bytes is one the reader ends
// a line or the text at, or drops. Made by the decoder, read by the typist; pure functions,
// callable from any thread.

#include <string>
#include <string_view>
#include <vector>

#include "console/font.h"

namespace console {

inline constexpr char wide_glyph_mark = 27;
inline constexpr std::size_t wide_glyph_length = 5;  // the mark and its four bytes

// Appends one glyph to a screen text.
void append_glyph(std::string& text, GlyphIndex glyph);
// The glyphs of a screen text, one per cell. A mark cut short by the text's end shows as `?`.
std::vector<GlyphIndex> screen_text_glyphs(std::string_view text);
// How many bytes of a screen text its first `glyphs` glyphs take.
std::size_t screen_text_prefix(std::string_view text, std::size_t glyphs);

}  // namespace console
