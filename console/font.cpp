/*
 * Maps characters to glyph indices and back. The forward lookup tries the code page, the wide
 * glyphs and then Unifont, with 0 meaning no glyph. The reverse finds the index's range by testing
 * ascending bounds, and gives U+FFFD where an index names no glyph.
 */
#include "console/font.h"

#include <algorithm>

#include "console/code_page_437.h"

namespace console {

GlyphIndex unifont_glyph_of(char32_t character);  // unifont.cpp

namespace {

constexpr char32_t no_character = 0xFFFD;
constexpr char32_t first_non_ascii = 0x80;
constexpr char32_t unicode_end = 0x110000;

}  // namespace

std::span<const Glyph, 256> cp437_glyphs() { return all_glyphs().first<256>(); }

GlyphIndex glyph_of_character(char32_t character) {
    if (character == 0) return 0;
    if (character < first_non_ascii) {
        // The ASCII control characters stand for their bytes, which act instead of showing.
        return character < U' ' || character == 0x7F ? 0 : static_cast<GlyphIndex>(character);
    }
    if (const auto byte = unicode_to_cp437(character)) return *byte;
    if (const GlyphIndex wide = wide_glyph_of(character)) return wide;
    return unifont_glyph_of(character);
}

GlyphIndex wide_glyph_of(char32_t character) {
    const auto wide = wide_glyph_characters();
    // The empty test comes first because front() and back() need an element.
    if (wide.empty() || character < wide.front() || character > wide.back()) return 0;
    const auto found = std::lower_bound(wide.begin(), wide.end(), character);
    if (found == wide.end() || *found != character) return 0;
    // The position in the ascending list is the offset: the third character gets 256 + 2 = 258.
    return static_cast<GlyphIndex>(first_wide_glyph + (found - wide.begin()));
}

char32_t character_of_glyph(GlyphIndex glyph) {
    if (glyph < first_wide_glyph) return cp437_to_unicode(static_cast<std::uint8_t>(glyph));
    if (glyph < first_unifont_glyph) {
        const auto wide = wide_glyph_characters();
        const std::size_t at = glyph - first_wide_glyph;
        return at < wide.size() ? wide[at] : no_character;
    }
    if (glyph < first_missing_glyph) {
        if (!glyph_shape(glyph)) return no_character;
        // Both halves name the same character: 0x204E00 and 0x304E00 each give U+4E00.
        return glyph - (glyph >= first_right_half ? first_right_half : first_unifont_glyph);
    }
    if (glyph < first_marked_glyph) {
        const char32_t character = glyph - first_missing_glyph;
        // This index range is wider than Unicode: 0x510000 leaves 0x110000, one past the last code
        // point.
        return character < unicode_end ? character : no_character;
    }
    const std::u32string marked = characters_of_glyph(glyph);
    return marked.empty() ? no_character : marked.front();
}

}  // namespace console
