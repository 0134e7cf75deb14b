// Fuzz target: the decoder of a person's own text over arbitrary bytes. The same bytes fed in
// chunks of any size must give the same verdict and the same text as fed whole, and the text
// must be what the classic reader expects: lines ended by CR LF and at most 79 columns, no NUL,
// the end mark only at the very end, and in a Unicode text no byte the screen would act on. A
// glyph beyond code page 437 (byte 27 and two bytes naming it) is one column, and names a glyph
// the font has.
//
// Input: [chunk size] contents...   chunk size: (value & 63) + 1 bytes a feed.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/font.h"
#include "console/screen_text.h"
#include "text_source/text_decoder.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// The bytes the screen acts on instead of showing them (bell, tab to form feed, cursor moves).
bool screen_acts_on(unsigned char byte) {
    return byte == 7 || byte == 9 || byte == 11 || byte == 12 || (byte >= 28 && byte <= 31);
}

void check_text(std::string_view text, text_source::TextEncoding encoding) {
    std::size_t column = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        check(byte != 0);
        if (byte == 26) {
            check(i + 1 == text.size());
        } else if (byte == '\r') {
            check(i + 1 < text.size() && text[i + 1] == '\n');
            ++i;
            column = 0;
        } else if (text[i] == console::wide_glyph_mark) {
            check(i + console::wide_glyph_length <= text.size());
            const auto glyphs =
                console::screen_text_glyphs(text.substr(i, console::wide_glyph_length));
            check(glyphs.size() == 1 && glyphs[0] < console::all_glyphs().size());
            check(glyphs[0] >= console::first_wide_glyph || glyphs[0] == 27);
            i += console::wide_glyph_length - 1;
            check(++column <= text_source::wrap_width);
        } else {
            check(byte != '\n');
            if (encoding != text_source::TextEncoding::eight_bit) check(!screen_acts_on(byte));
            check(++column <= text_source::wrap_width);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t chunk = (data[0] & 63u) + 1;
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);

    const text_source::TextEncoding encoding = text_source::detect_text_encoding(input);
    const std::string whole = text_source::decode_whole_text(input);
    check_text(whole, encoding);

    text_source::TextEncodingSniffer sniffer;
    for (std::size_t at = 0; at < input.size(); at += chunk)
        text_source::sniff_text(sniffer, input.substr(at, chunk));
    check(text_source::sniffed_encoding(sniffer) == encoding);

    text_source::TextDecoder decoder = text_source::make_text_decoder(encoding);
    std::string pieces;
    for (std::size_t at = 0; at < input.size(); at += chunk)
        text_source::decode_text(decoder, input.substr(at, chunk), pieces);
    text_source::finish_text(decoder, pieces);
    check(pieces == whole);
    return 0;
}
