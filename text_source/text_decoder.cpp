#include "text_source/text_decoder.h"

#include <algorithm>
#include <span>

#include "console/font.h"
#include "console/screen/screen_text.h"
#include "text_source/decoder_characters.h"
#include "text_source/decoder_lines.h"
#include "text_source/nordic_letters.h"
#include "text_source/text_bytes.h"

namespace text_source {
namespace {

constexpr char32_t first_low_surrogate = 0xDC00;
constexpr char32_t first_supplementary = 0x10000;

// --- The encodings ----------------------------------------------------------------------------

// Printable ASCII, the bulk of most texts, straight into the line while it has room; returns
// where the run stopped.
inline const unsigned char* take_ascii_run(TextDecoder& decoder, const unsigned char* at,
                                           const unsigned char* end) {
    char* const line = decoder.line.data() + decoder.line_length;
    const auto room = static_cast<std::ptrdiff_t>(wrap_width - decoder.line_length);
    const unsigned char* const stop = end - at > room ? at + room : end;
    const unsigned char* const start = at;
    // One unsigned comparison for the printable range 32-126.
    while (at != stop && static_cast<unsigned char>(*at - ' ') < delete_byte - ' ') {
        line[at - start] = static_cast<char>(*at);
        ++at;
    }
    decoder.line_length += static_cast<std::size_t>(at - start);
    if (at != start) decoder.after_carriage_return = false;
    return at;
}

// A character from U+0080 on, the common one (a glyph) inline.
inline void put_unicode(TextDecoder& decoder, char32_t character, std::string& out) {
    if (character < glyph_table_end) {
        if (const std::uint8_t byte = glyph_byte_of[character]; byte != 0) {
            decoder.after_carriage_return = false;
            put_byte(decoder, static_cast<char>(byte), out);
            return;
        }
    }
    put_non_ascii(decoder, character, out);
}

// A UTF-8 character cut between two chunks, finished byte by byte.
void continue_utf8(TextDecoder& decoder, const unsigned char*& at, std::string& out) {
    const unsigned char byte = *at;
    if (!is_continuation(byte)) {
        decoder.partial_length = 0;  // the cut sequence is one unknown character
        put_character(decoder, replacement, out);
        return;  // the byte starts anew
    }
    decoder.partial[decoder.partial_length++] = byte;
    ++at;
    const Lead lead = utf8_lead(decoder.partial[0]);
    if (decoder.partial_length < lead.length) return;
    std::uint32_t value = lead.bits;
    for (int i = 1; i < lead.length; ++i) value = (value << 6) | (decoder.partial[i] & 0x3Fu);
    decoder.partial_length = 0;
    put_character(decoder, is_scalar(value, lead.length) ? value : replacement, out);
}

void decode_utf8(TextDecoder& decoder, std::string_view bytes, std::string& out) {
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = at + bytes.size();
    while (at != end && !decoder.ended) {
        if (decoder.partial_length > 0) {
            continue_utf8(decoder, at, out);
            continue;
        }
        at = take_ascii_run(decoder, at, end);
        if (at == end) break;
        const unsigned char byte = *at;
        const Lead lead = utf8_lead(byte);
        if (lead.length <= 1) {  // a control byte, a full line, or no UTF-8 at all
            ++at;
            put_character(decoder, lead.length == 1 ? byte : replacement, out);
            continue;
        }
        if (end - at < lead.length) {  // cut by the chunk's end
            decoder.partial[0] = byte;
            decoder.partial_length = 1;
            ++at;
            continue;
        }
        std::uint32_t value = lead.bits;
        int taken = 1;
        while (taken < lead.length && is_continuation(at[taken]))
            value = (value << 6) | (at[taken++] & 0x3Fu);
        at += taken;
        if (taken == lead.length && is_scalar(value, lead.length)) {
            put_unicode(decoder, value, out);
        } else {
            put_character(decoder, replacement, out);  // the byte that broke it starts anew
        }
    }
}

void put_utf16_unit(TextDecoder& decoder, char16_t unit, std::string& out) {
    if (decoder.high_surrogate != 0) {
        const char16_t high = decoder.high_surrogate;
        decoder.high_surrogate = 0;
        if (unit >= first_low_surrogate && unit <= last_surrogate) {
            put_character(decoder,
                          first_supplementary + ((high - first_surrogate) << 10) +
                              (unit - first_low_surrogate),
                          out);
            return;
        }
        put_character(decoder, replacement, out);
    }
    if (unit >= ' ' && unit < delete_byte && decoder.line_length < wrap_width) {
        decoder.line[decoder.line_length++] = static_cast<char>(unit);  // the common case
        decoder.after_carriage_return = false;
    } else if (unit >= first_surrogate && unit < first_low_surrogate) {
        decoder.high_surrogate = unit;
    } else if (unit >= first_low_surrogate && unit <= last_surrogate) {
        put_character(decoder, replacement, out);
    } else {
        put_character(decoder, unit, out);
    }
}

void decode_utf16(TextDecoder& decoder, std::string_view bytes, std::string& out, bool big_endian) {
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = at + bytes.size();
    const auto unit_of = [big_endian](unsigned first, unsigned second) {
        return static_cast<char16_t>(big_endian ? (first << 8) | second : (second << 8) | first);
    };
    if (at != end && decoder.partial_length == 1 && !decoder.ended) {
        decoder.partial_length = 0;
        put_utf16_unit(decoder, unit_of(decoder.partial[0], *at++), out);
    }
    for (; end - at >= 2 && !decoder.ended; at += 2)
        put_utf16_unit(decoder, unit_of(at[0], at[1]), out);
    if (at != end && !decoder.ended) {
        decoder.partial[0] = *at;
        decoder.partial_length = 1;
    }
}

// The bytes the plain run below stops at: line ends, the end mark, NUL, and every byte the
// screen would act on instead of showing it (a tab among them).
constexpr std::array<bool, 256> eight_bit_specials = [] {
    std::array<bool, 256> table{};
    table[nul] = true;
    for (int byte = 1; byte < 256; ++byte) table[byte] = acts_instead_of_showing(byte);
    table[static_cast<unsigned char>(console::wide_glyph_mark)] = true;
    return table;
}();

// Plain ASCII and the bytes above: the fast run of a file that may still turn out UTF-8 stops
// at the first byte from 128 on.
constexpr std::array<bool, 256> plain_ascii_specials = [] {
    std::array<bool, 256> table = eight_bit_specials;
    for (std::size_t byte = first_non_ascii; byte < table.size(); ++byte) table[byte] = true;
    return table;
}();

// Whether the bytes from `at` on start a UTF-8 character of two bytes or more, as far as the
// chunk shows it: a sequence cut by the chunk's end counts when its bytes so far fit.
bool starts_utf8_sequence(const unsigned char* at, const unsigned char* end) {
    const Lead lead = utf8_lead(*at);
    if (lead.length < 2) return false;
    const std::ptrdiff_t available = std::min<std::ptrdiff_t>(lead.length, end - at);
    std::uint32_t value = lead.bits;
    for (std::ptrdiff_t i = 1; i < available; ++i) {
        if (!is_continuation(at[i])) return false;
        value = (value << 6) | (at[i] & 0x3Fu);
    }
    return available < lead.length || is_scalar(value, lead.length);
}

// Bytes as the classic run reads them; only the line ends are today's, and the lines wrap. A
// tab is spaces up to its stop and a byte the screen acts on shows as `?`, as in Unicode text,
// so that the decoded columns are the screen's columns.
void decode_eight_bit(TextDecoder& decoder, std::string_view bytes, std::string& out) {
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = at + bytes.size();
    char* line = decoder.line.data();
    while (at != end && !decoder.ended) {
        // Plain bytes straight into the line while it has room.
        const auto room = static_cast<std::ptrdiff_t>(wrap_width - decoder.line_length);
        const unsigned char* const stop = end - at > room ? at + room : end;
        const unsigned char* const start = at;
        char* const into = line + decoder.line_length;
        const auto& specials = decoder.may_turn_utf8 ? plain_ascii_specials : eight_bit_specials;
        while (at != stop && !specials[*at]) {
            into[at - start] = static_cast<char>(nordic_letter_conversion[*at]);
            ++at;
        }
        decoder.line_length += static_cast<std::size_t>(at - start);
        if (at != start) decoder.after_carriage_return = false;
        if (at == end) break;
        if (*at >= first_non_ascii && decoder.may_turn_utf8) {
            decoder.may_turn_utf8 = false;
            if (starts_utf8_sequence(at, end)) {
                decoder.encoding = TextEncoding::utf8;
                decode_utf8(decoder,
                            {reinterpret_cast<const char*>(at), static_cast<std::size_t>(end - at)},
                            out);
                return;
            }
        }
        const unsigned char byte = *at++;
        if (take_control(decoder, byte, out)) continue;
        if (byte == static_cast<unsigned char>(console::wide_glyph_mark)) {
            put_wide_glyph(decoder, byte, out);
        } else if (byte == tab) {
            put_tab(decoder, out);
        } else if (acts_instead_of_showing(byte)) {
            count_no_glyph(decoder);
            put_byte(decoder, unknown, out);
        } else {
            put_byte(decoder, static_cast<char>(nordic_letter_conversion[byte]), out);
        }
    }
}

}  // namespace

TextDecoder make_text_decoder(TextEncoding encoding) {
    TextDecoder decoder;
    decoder.encoding = encoding;
    return decoder;
}

TextDecoder make_text_decoder(const TextEncodingSniffer& sniffer, bool whole_file) {
    TextDecoder decoder = make_text_decoder(sniffed_encoding(sniffer, whole_file));
    decoder.may_turn_utf8 = !whole_file && !sniffer.decided && !sniffer.not_utf8 &&
                            !sniffer.saw_multi_byte && sniffer.continuation_left == 0;
    return decoder;
}

namespace {

void decode_all(TextDecoder& decoder, std::string_view bytes, std::string& out) {
    switch (decoder.encoding) {
        case TextEncoding::utf8:
            decode_utf8(decoder, bytes, out);
            break;
        case TextEncoding::utf16le:
            decode_utf16(decoder, bytes, out, false);
            break;
        case TextEncoding::utf16be:
            decode_utf16(decoder, bytes, out, true);
            break;
        case TextEncoding::eight_bit:
            decode_eight_bit(decoder, bytes, out);
            break;
    }
}

// The marks given out since `from` become their glyphs' five bytes; the marks still in the
// line keep theirs.
void give_out_wide_glyphs(TextDecoder& decoder, std::string& out, std::size_t from) {
    if (decoder.wide_glyphs.empty()) return;
    const auto given = static_cast<std::size_t>(std::count(
        out.begin() + static_cast<std::ptrdiff_t>(from), out.end(), console::wide_glyph_mark));
    if (given == 0) return;
    std::string text;
    text.reserve(out.size() - from + given * (console::wide_glyph_length - 1));
    std::size_t next = 0;
    for (std::size_t at = from; at < out.size(); ++at) {
        if (out[at] == console::wide_glyph_mark)
            console::append_glyph(text, decoder.wide_glyphs[next++]);
        else
            text += out[at];
    }
    out.resize(from);
    out += text;
    decoder.wide_glyphs.erase(decoder.wide_glyphs.begin(),
                              decoder.wide_glyphs.begin() + static_cast<std::ptrdiff_t>(next));
}

}  // namespace

void decode_text(TextDecoder& decoder, std::string_view bytes, std::string& out) {
    const std::size_t from = out.size();
    decode_all(decoder, bytes, out);
    give_out_wide_glyphs(decoder, out, from);
}

void finish_text(TextDecoder& decoder, std::string& out) {
    if (decoder.ended) return;
    const std::size_t from = out.size();
    if (decoder.partial_length > 0 || decoder.high_surrogate != 0) {
        decoder.partial_length = 0;
        decoder.high_surrogate = 0;
        put_character(decoder, replacement, out);
    }
    keep_text_from_pausing(decoder);
    out.append(decoder.line.data(), decoder.line_length);
    decoder.line_length = 0;
    give_out_wide_glyphs(decoder, out, from);
}

std::string decode_whole_text(std::string_view bytes) {
    TextDecoder decoder = make_text_decoder(detect_text_encoding(bytes));
    std::string out;
    decode_text(decoder, bytes, out);
    finish_text(decoder, out);
    return out;
}

}  // namespace text_source
