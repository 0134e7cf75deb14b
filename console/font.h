#pragma once
// The 8x16 glyphs, embedded at build time from the console fonts (see font/generate_font.cpp):
// glyphs 0-255 are the 256 code page 437 bytes, the glyphs from first_wide_glyph on the letters
// of the alphabets that code page 437 lacks (Latin-1, Latin Extended-A and -B, Greek, Cyrillic,
// Latin Extended Additional, as far as the fonts draw them), in the order of their characters.
// Each glyph is 16 rows from the top; in a row the highest bit is the leftmost pixel. Constant
// data, readable from any thread.

#include <array>
#include <cstdint>
#include <span>

namespace console {

inline constexpr int glyph_rows = 16;
using Glyph = std::array<std::uint8_t, glyph_rows>;
// Which glyph a text screen cell shows.
using GlyphIndex = std::uint16_t;
inline constexpr GlyphIndex first_wide_glyph = 256;

// Every glyph, indexed by GlyphIndex.
std::span<const Glyph> all_glyphs();
// The character of each glyph from first_wide_glyph on, ascending.
std::span<const char32_t> wide_glyph_characters();

// The 256 code page 437 glyphs.
std::span<const Glyph, 256> cp437_glyphs();
// The glyph that shows a character: its code page 437 byte where it has one (bytes 1-31 and 127
// by their graphic symbols only), else its wide glyph; 0 when it has none.
GlyphIndex glyph_of_character(char32_t character);
// The glyph from first_wide_glyph on that shows a character; 0 when none does.
GlyphIndex wide_glyph_of(char32_t character);
// The character a glyph shows (code page 437's for 0-255); U+FFFD past the last glyph.
char32_t character_of_glyph(GlyphIndex glyph);

}  // namespace console
