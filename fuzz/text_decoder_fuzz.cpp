// Fuzz target: the decoder of a person's own text over arbitrary bytes. The same bytes fed in
// chunks of any size must give the same verdict and the same text as fed whole, and the text
// must be what the classic reader expects: lines ended by CR LF and at most 79 columns, no NUL,
// the end mark only at the very end, and no byte the screen would act on. A glyph beyond code
// page 437 (byte 27 and two bytes naming it) is one column, and names a glyph the font has.
// Nothing is lost: an eight-bit text keeps every byte that is not blank or a line end, in order,
// and every text keeps the ASCII letters and digits of its input in order. The decoder of a
// file whose beginning alone was sniffed (its first chunk) keeps the same rules.
//
// Input: [chunk size] contents...   chunk size: (value & 63) + 1 bytes a feed.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/font.h"
#include "console/screen/screen_text.h"
#include "text_source/nordic_letters.h"
#include "text_source/text_decoder.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// The bytes the screen acts on instead of showing them (bell, tab to form feed, cursor moves).
bool screen_acts_on(unsigned char byte) {
    return byte == 7 || byte == 9 || byte == 11 || byte == 12 || (byte >= 28 && byte <= 31);
}

void check_text(std::string_view text) {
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
            check(glyphs.size() == 1 && console::glyph_shape(glyphs[0]) != nullptr);
            check(glyphs[0] >= console::first_wide_glyph || glyphs[0] == 27);
            i += console::wide_glyph_length - 1;
            check(++column <= text_source::wrap_width);
        } else {
            check(byte != '\n');
            check(!screen_acts_on(byte));
            check(++column <= text_source::wrap_width);
        }
    }
}

constexpr unsigned first_combining_mark = 0x0300;
constexpr unsigned last_combining_mark = 0x036F;

bool is_letter_or_digit(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The input's characters below 128 up to its end mark, as far as the encoding shows them.
std::string ascii_of(std::string_view input, text_source::TextEncoding encoding) {
    std::string out;
    const bool utf16 = encoding == text_source::TextEncoding::utf16le ||
                       encoding == text_source::TextEncoding::utf16be;
    // A letter that a combining mark follows may become one precomposed letter with it.
    // (The marks composition knows, U+0300-U+036F, and any other that is drawn over its letter.)
    bool letter_last = false;
    const auto put = [&](unsigned character) {
        if ((character >= first_combining_mark && character <= last_combining_mark) ||
            console::draws_over_previous(character)) {
            if (letter_last) out.pop_back();
            letter_last = false;
        } else if (character != 0 && character < 128) {  // a NUL vanishes
            out += static_cast<char>(character);
            letter_last = is_letter_or_digit(static_cast<unsigned char>(character));
        }  // the decoder may drop what lies between (a joiner), so a letter stays the last
    };
    // An eight-bit beginning may turn out UTF-8 later, so its marks count too.
    if (!utf16) {
        for (std::size_t at = 0; at < input.size(); ++at) {
            const auto byte = static_cast<unsigned char>(input[at]);
            if (byte == 26) break;
            if (byte < 128) {
                put(byte);
                continue;
            }
            // A whole UTF-8 sequence: its character may be a mark drawn over the letter.
            const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
            if (length == 0 || byte > 0xF4 || at + length > input.size()) continue;
            unsigned character = byte & (0x7Fu >> length);
            bool whole = true;
            for (std::size_t next = 1; next < length && whole; ++next) {
                const auto follower = static_cast<unsigned char>(input[at + next]);
                whole = (follower & 0xC0) == 0x80;
                character = (character << 6) | (follower & 0x3Fu);
            }
            // An overlong form, a surrogate or a number past Unicode is no character: the decoder
            // shows `?`.
            constexpr unsigned least[] = {0, 0, 0x80, 0x800, 0x10000};
            if (!whole || character < least[length] || character > 0x10FFFF ||
                (character >= 0xD800 && character <= 0xDFFF))
                continue;
            put(character);
            at += length - 1;
        }
        return out;
    }
    const bool big_endian = encoding == text_source::TextEncoding::utf16be;
    for (std::size_t at = 2; at + 1 < input.size(); at += 2) {
        const auto first = static_cast<unsigned char>(input[at]);
        const auto second = static_cast<unsigned char>(input[at + 1]);
        const unsigned unit = big_endian ? (first << 8) | second : (second << 8) | first;
        if (unit == 26) break;
        put(unit);
    }
    return out;
}

std::string letters_and_digits(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (is_letter_or_digit(static_cast<unsigned char>(c))) out += c;
    }
    return out;
}

// Every letter and digit of the input stands in the text, in order (a plain spelling may add
// more).
void check_nothing_lost(std::string_view input, text_source::TextEncoding encoding,
                        std::string_view text) {
    const std::string shown = letters_and_digits(text);
    std::size_t at = 0;
    for (const char c : letters_and_digits(ascii_of(input, encoding))) {
        at = shown.find(c, at);
        check(at != std::string::npos);
        ++at;
    }
}

// An eight-bit text keeps every byte but the blanks and line ends: as itself, as its screen
// byte (the six Nordic letters), or as `?` (a byte the screen acts on).
void check_eight_bit_kept(std::string_view input, std::string_view text) {
    std::string kept;
    for (const console::GlyphIndex glyph : console::screen_text_glyphs(text)) {
        if (glyph != ' ' && glyph != '\r' && glyph != '\n' && glyph != 26)
            kept += static_cast<char>(glyph);
    }
    std::string expected;
    for (const char c : input) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 26) break;
        if (byte == 0 || byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n') continue;
        expected += screen_acts_on(byte)
                        ? '?'
                        : static_cast<char>(text_source::nordic_letter_conversion[byte]);
    }
    check(kept == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t chunk = (data[0] & 63u) + 1;
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);

    const text_source::TextEncoding encoding = text_source::detect_text_encoding(input);
    const std::string whole = text_source::decode_whole_text(input);
    check_text(whole);
    check_nothing_lost(input, encoding, whole);
    if (encoding == text_source::TextEncoding::eight_bit) check_eight_bit_kept(input, whole);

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

    // Only the first chunk sniffed, as a file's beginning.
    text_source::TextEncodingSniffer beginning;
    text_source::sniff_text(beginning, input.substr(0, chunk));
    const bool whole_file = input.size() <= chunk;
    text_source::TextDecoder late = text_source::make_text_decoder(beginning, whole_file);
    const text_source::TextEncoding first_verdict = late.encoding;
    std::string decided_late;
    for (std::size_t at = 0; at < input.size(); at += chunk)
        text_source::decode_text(late, input.substr(at, chunk), decided_late);
    text_source::finish_text(late, decided_late);
    check_text(decided_late);
    check_nothing_lost(input, first_verdict, decided_late);
    return 0;
}
