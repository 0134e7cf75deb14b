#pragma once
// The 8x16 glyphs, embedded at build time (see font/generate_font.cpp). Glyphs 0-255 are the
// 256 code page 437 bytes, the glyphs from first_wide_glyph on the letters of the alphabets
// that code page 437 lacks (Latin-1, Latin Extended-A and -B, Greek, Cyrillic, Latin Extended
// Additional, as far as the console fonts draw them), in the order of their characters. The rest
// of the Basic Multilingual Plane is GNU Unifont's (unifont.cpp), named by code point: a 16x16
// glyph takes two cells, its left and its right half. A glyph can also stand for a character no
// glyph draws (it shows `?`, and keeps the character for captions), or be another glyph with
// combining marks drawn over it. Each glyph is 16 rows from the top; in a row the highest bit is
// the leftmost pixel. Readable from any thread; the marked glyphs are made while decoding.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace console {

inline constexpr int glyph_rows = 16;
using Glyph = std::array<std::uint8_t, glyph_rows>;
// Which glyph a text screen cell shows.
using GlyphIndex = std::uint32_t;
inline constexpr GlyphIndex first_wide_glyph = 256;
// Unifont's glyph of a character, by code point from here on: the left half of a 16x16 one.
inline constexpr GlyphIndex first_unifont_glyph = 0x200000;
// The right halves of Unifont's 16x16 glyphs, by code point.
inline constexpr GlyphIndex first_right_half = 0x300000;
// A character no glyph draws, by code point (the whole of Unicode).
inline constexpr GlyphIndex first_missing_glyph = 0x400000;
// Glyphs with combining marks drawn over them, in the order they were made.
inline constexpr GlyphIndex first_marked_glyph = 0x600000;
inline constexpr GlyphIndex glyph_index_end = 0x1000000;

// The console fonts' glyphs, indexed by GlyphIndex below first_unifont_glyph.
std::span<const Glyph> all_glyphs();
// The character of each glyph from first_wide_glyph on, ascending.
std::span<const char32_t> wide_glyph_characters();

// The 256 code page 437 glyphs.
std::span<const Glyph, 256> cp437_glyphs();
// The glyph that shows a character: its code page 437 byte where it has one (bytes 1-31 and 127
// by their graphic symbols only), else its console glyph, else Unifont's (the left half of a
// two-cell one); 0 when it has none.
GlyphIndex glyph_of_character(char32_t character);
// The glyph from first_wide_glyph on that shows a character; 0 when none does.
GlyphIndex wide_glyph_of(char32_t character);
// The character a glyph shows (code page 437's for 0-255, the base of a marked glyph, the
// character of a missing glyph); U+FFFD for a glyph that is none.
char32_t character_of_glyph(GlyphIndex glyph);
// The characters a glyph stands for in a text: none for the right half of a two-cell glyph, a
// base and its marks for a marked one.
std::u32string characters_of_glyph(GlyphIndex glyph);

// The picture of a glyph; nullptr for an index that is no glyph. A missing glyph shows `?`.
const Glyph* glyph_shape(GlyphIndex glyph);
// The right half that follows a glyph when it takes two cells; 0 when it takes one.
GlyphIndex right_half_of(GlyphIndex glyph);
// Whether a glyph is the right half of a two-cell one (a marked one counts by its base).
bool is_right_half(GlyphIndex glyph);
// The glyph standing for a character without one.
GlyphIndex missing_glyph(char32_t character);
// Whether Unifont draws a combining character over the glyph before it.
bool draws_over_previous(char32_t character);
// `base` with the glyph `mark` (a combining character's, or one half of it) drawn over it, the
// same one for the same pair; `character` is the mark's in the text (0 for the second half of
// a two-cell one). 0 when there is no room for more.
GlyphIndex marked_glyph(GlyphIndex base, GlyphIndex mark, char32_t character);
// The one-cell glyph `shown` standing in for `character`: the console fonts' plain spelling of
// a character they lack (`-` for a dash), or a letter's joined or mirrored form. The picture is
// the glyph's, the text the character's; a spelling's later cells stand for no character
// (`character` 0). 0 when there is no room, or `shown` takes two cells.
GlyphIndex stand_in_glyph(GlyphIndex shown, char32_t character);

// Unifont's glyphs as the build packed them (unifont_pack.h), deflated; empty in a build that
// fetches them from a file (the page).
std::string_view unifont_packed();
std::size_t unifont_unpacked_size();
// A build without the packed glyphs takes them, already inflated, from this file when a text
// first needs one; without it, those characters have no glyph.
inline constexpr const char* unifont_file = "/glyphs/unifont.bin";

}  // namespace console
