/*
 * Packs glyph indexes into a byte string and unpacks them again. The encoder writes a glyph as its
 * own byte or as a mark with a payload of fixed length; the decoder and the prefix counter walk
 * the same format, stepping over the payload when they meet a mark. A change to the format has to
 * be made in the three functions together.
 */
#include "console/screen/screen_text.h"

#include <algorithm>

namespace console {
namespace {

// Each of the four bytes after the mark holds six bits of the glyph, kept within 64-127.
constexpr unsigned payload_base = 0x40;
constexpr unsigned payload_bits = 6;
constexpr int payload_bytes = static_cast<int>(wide_glyph_length) - 1;
constexpr unsigned payload_mask = (1u << payload_bits) - 1;
constexpr GlyphIndex unknown_glyph = '?';

}  // namespace

void append_glyph(std::string& text, GlyphIndex glyph) {
    if (glyph < first_wide_glyph && glyph != static_cast<unsigned char>(wide_glyph_mark)) {
        text += static_cast<char>(glyph);
        return;
    }
    text += wide_glyph_mark;
    // The highest six bits go first, as the decoder shifts them in. Glyph 27 becomes the mark,
    // then 64, 64, 64 and 91.
    for (int shift = (payload_bytes - 1) * payload_bits; shift >= 0; shift -= payload_bits)
        text += static_cast<char>(payload_base + ((glyph >> shift) & payload_mask));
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
        if (text.size() - at < wide_glyph_length) {
            glyphs.push_back(unknown_glyph);
            break;
        }
        GlyphIndex glyph = 0;
        for (std::size_t i = 1; i < wide_glyph_length; ++i)
            glyph = (glyph << payload_bits) |
                    ((static_cast<unsigned char>(text[at + i]) - payload_base) & payload_mask);
        glyphs.push_back(glyph);
        at += wide_glyph_length - 1;
    }
    return glyphs;
}

std::size_t screen_text_prefix(std::string_view text, std::size_t glyphs) {
    std::size_t at = 0;
    for (; at < text.size() && glyphs > 0; --glyphs)
        at += text[at] == wide_glyph_mark ? wide_glyph_length : 1;
    // A mark cut short by the end steps past it; the clamp keeps the result a valid length.
    return std::min(at, text.size());
}

}  // namespace console
