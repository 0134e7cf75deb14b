/*
 * Turns glyph indexes into a text of bytes and back, with a wide glyph held as a mark and two
 * payload bytes. Encoder, decoder and prefix counter share this layout and depend on the mark's
 * length covering both payload bytes.
 */
#include "console/screen_text.h"

#include <algorithm>

namespace console {
namespace {

// Each of the two bytes after the mark holds seven bits of the glyph, kept within 64-191.
constexpr unsigned payload_base = 0x40;
constexpr unsigned payload_bits = 7;
constexpr unsigned payload_mask = (1u << payload_bits) - 1;
constexpr GlyphIndex unknown_glyph = '?';

}  // namespace

void append_glyph(std::string& text, GlyphIndex glyph) {
    if (glyph < first_wide_glyph && glyph != static_cast<unsigned char>(wide_glyph_mark)) {
        text += static_cast<char>(glyph);
        return;
    }
    text += wide_glyph_mark;
    // Glyph 300 splits into 2 and 44 and is written as 66 and 108. The high part is not masked, so
    // the byte stays within 64-191 only for glyphs below 16384.
    text += static_cast<char>(payload_base + (glyph >> payload_bits));
    text += static_cast<char>(payload_base + (glyph & payload_mask));
}

std::vector<GlyphIndex> screen_text_glyphs(std::string_view text) {
    std::vector<GlyphIndex> glyphs;
    glyphs.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (text[at] != wide_glyph_mark) {
            glyphs.push_back(byte);
            continue;
        }
        // Tested before the payload is read, so the reads below stay inside the text. What is left
        // of a cut mark gives a single `?`.
        if (text.size() - at < wide_glyph_length) {
            glyphs.push_back(unknown_glyph);
            break;
        }
        const unsigned high = static_cast<unsigned char>(text[at + 1]) - payload_base;
        const unsigned low = static_cast<unsigned char>(text[at + 2]) - payload_base;
        glyphs.push_back(static_cast<GlyphIndex>((high << payload_bits) | (low & payload_mask)));
        at += wide_glyph_length - 1;
    }
    return glyphs;
}

std::size_t screen_text_prefix(std::string_view text, std::size_t glyphs) {
    std::size_t at = 0;
    for (; at < text.size() && glyphs > 0; --glyphs)
        at += text[at] == wide_glyph_mark ? wide_glyph_length : 1;
    // A cut mark can carry the position past the end.
    return std::min(at, text.size());
}

}  // namespace console
