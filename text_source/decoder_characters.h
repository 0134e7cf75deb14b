#pragma once
// Which character of a Unicode text becomes which bytes of screen text: its glyph's byte, a
// wide glyph's mark, a plain spelling, or `?`; and the bytes the screen acts on instead of
// showing them. The decoder's own, for its files (text_decoder.cpp, decoder_lines.cpp); pure.

#include <array>
#include <cstdint>
#include <string>

#include "console/font.h"
#include "text_source/decoder_lines.h"
#include "text_source/text_bytes.h"
#include "text_source/text_decoder.h"

namespace text_source {

inline constexpr char32_t byte_order_mark = 0xFEFF;
inline constexpr char32_t replacement = 0xFFFD;

// Every character that code page 437 shows lies below this.
inline constexpr char32_t glyph_table_end = 0x2670;

// Bytes whose glyphs cannot stand in a text: the reader ends a line or the text at them, or
// the screen acts on them (bell, tab, line feed, home, form feed, carriage return, cursor moves)
// instead of showing them.
inline constexpr int bell = 7;
inline constexpr int first_cursor_move = 28;
inline constexpr int last_cursor_move = 31;
constexpr bool acts_instead_of_showing(int byte) {
    return byte == bell || (byte >= tab && byte <= carriage_return) || byte == end_mark ||
           (byte >= first_cursor_move && byte <= last_cursor_move);
}

// The byte of each character that has a glyph of its own; 0 for none. Byte 27 marks a glyph in
// screen text, so its own glyph is written as a wide one.
extern const std::array<std::uint8_t, glyph_table_end> glyph_byte_of;

// A glyph beyond code page 437 (or glyph 27): its mark takes one column of the line.
void put_wide_glyph(TextDecoder& decoder, console::GlyphIndex glyph, std::string& out);

// A character from U+0080 on: the glyph of the same character, else its nearest plain
// spelling, else `?`. A combining mark is composed with the letter before it; a default-
// ignorable character shows as nothing.
void put_non_ascii(TextDecoder& decoder, char32_t character, std::string& out);

// One character of a Unicode text.
void put_character(TextDecoder& decoder, char32_t character, std::string& out);

}  // namespace text_source
