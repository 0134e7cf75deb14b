#include "text_source/text_decoder.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "console/code_page_437.h"
#include "console/font.h"
#include "console/screen_text.h"
#include "text_source/composition.h"
#include "text_source/nordic_letters.h"
#include "text_source/text_bytes.h"

namespace text_source {
namespace {

// The bytes that end a line, end the text or vanish, in the classic reader and here alike.
constexpr unsigned char nul = 0;
constexpr unsigned char tab = 9;
constexpr unsigned char line_feed = 10;
constexpr unsigned char carriage_return = 13;
constexpr unsigned char delete_byte = 127;
constexpr char space = ' ';
constexpr char unknown = '?';
constexpr std::string_view line_end = "\r\n";
constexpr std::string_view pause_marker = "TAUKO";

constexpr char32_t byte_order_mark = 0xFEFF;
constexpr char32_t replacement = 0xFFFD;
constexpr char32_t first_low_surrogate = 0xDC00;
constexpr char32_t first_supplementary = 0x10000;

// --- Which character becomes which bytes -------------------------------------------------

// Every character that code page 437 shows lies below this.
constexpr char32_t glyph_table_end = 0x2670;

// Bytes whose glyphs cannot stand in a text: the reader ends a line or the text at them, or
// the screen acts on them (bell, tab, line feed, home, form feed, carriage return, cursor moves)
// instead of showing them.
constexpr int bell = 7;
constexpr int first_cursor_move = 28;
constexpr int last_cursor_move = 31;
constexpr bool acts_instead_of_showing(int byte) {
    return byte == bell || (byte >= tab && byte <= carriage_return) || byte == end_mark ||
           (byte >= first_cursor_move && byte <= last_cursor_move);
}

// The byte of each character that has a glyph of its own; 0 for none. Byte 27 marks a glyph in
// screen text, so its own glyph is written as a wide one.
const std::array<std::uint8_t, glyph_table_end> glyph_byte_of = [] {
    std::array<std::uint8_t, glyph_table_end> bytes{};
    for (int byte = 1; byte < 256; ++byte) {
        if (acts_instead_of_showing(byte) || byte == console::wide_glyph_mark) continue;
        const char32_t character = console::cp437_to_unicode(static_cast<std::uint8_t>(byte));
        if (character >= first_non_ascii && character < glyph_table_end)
            bytes[character] = static_cast<std::uint8_t>(byte);
    }
    return bytes;
}();

// The plain letter of each accented Latin letter from U+00C0 to U+017F, one per character;
// the few that want two letters are in `plain_spellings`.
constexpr std::string_view plain_latin_letters =
    "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty"
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlLlLlNnNnNnnNnOoOoOoOo"
    "RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
constexpr char32_t first_plain_latin = 0xC0;
constexpr char32_t last_plain_latin = 0x180;  // the first one after
static_assert(plain_latin_letters.size() == last_plain_latin - first_plain_latin);

struct PlainSpelling {
    char32_t character;
    std::string_view text;
};
// Characters without a glyph and their nearest plain spelling; an empty one drops the
// character (it is invisible, or a mark on the letter before it).
constexpr PlainSpelling plain_spellings[] = {
    {0x00A9, "(c)"}, {0x00AD, ""},    {0x00AE, "(R)"},  {0x00B3, "3"},   {0x00B4, "'"},
    {0x00B9, "1"},   {0x00BE, "3/4"}, {0x00C6, "AE"},   {0x00DE, "Th"},  {0x00E6, "ae"},
    {0x00FE, "th"},  {0x0132, "IJ"},  {0x0133, "ij"},   {0x0152, "OE"},  {0x0153, "oe"},
    {0x02BC, "'"},   {0x02C6, "^"},   {0x02DC, "~"},    {0x2010, "-"},   {0x2011, "-"},
    {0x2012, "-"},   {0x2013, "-"},   {0x2014, "-"},    {0x2015, "-"},   {0x2018, "'"},
    {0x2019, "'"},   {0x201A, "'"},   {0x201B, "'"},    {0x201C, "\""},  {0x201D, "\""},
    {0x201E, "\""},  {0x201F, "\""},  {0x2022, "\xF9"}, {0x2026, "..."}, {0x2032, "'"},
    {0x2033, "\""},  {0x2039, "<"},   {0x203A, ">"},    {0x2044, "/"},   {0x20AC, "EUR"},
    {0x2122, "TM"},  {0x2192, "->"},  {0x2194, "<->"},  {0x2212, "-"},   {0x25B2, "^"},
    {0x25BC, "v"},   {0x25CB, "o"},
};
static_assert(std::is_sorted(std::begin(plain_spellings), std::end(plain_spellings),
                             [](const PlainSpelling& a, const PlainSpelling& b) {
                                 return a.character < b.character;
                             }));

const PlainSpelling* find_spelling(char32_t character) {
    const auto found = std::lower_bound(
        std::begin(plain_spellings), std::end(plain_spellings), character,
        [](const PlainSpelling& p, char32_t wanted) { return p.character < wanted; });
    if (found == std::end(plain_spellings) || found->character != character) return nullptr;
    return found;
}

constexpr char32_t left_arrow = 0x2190;  // the glyph of byte 27, the mark of screen text
constexpr char32_t first_wide_space = 0x2000;
constexpr char32_t last_wide_space = 0x200A;
constexpr char32_t first_full_width = 0xFF01;
constexpr char32_t last_full_width = 0xFF5E;
constexpr char32_t full_width_offset = 0xFEE0;

// --- Lines ----------------------------------------------------------------------------------

void end_line(TextDecoder& decoder, std::string& out) {
    out.append(decoder.line.data(), decoder.line_length);
    out += line_end;
    decoder.line_length = 0;
}

// The rest of a wrapped line must not turn into a pause marker: the reader's exact "TAUKO"
// gets the space back that the wrap took.
// So does a line that only reads "TAUKO" once a character was dropped from it or changed.
void keep_text_from_pausing(TextDecoder& decoder) {
    if ((decoder.wrapped || decoder.line_altered) &&
        std::string_view(decoder.line.data(), decoder.line_length) == pause_marker)
        decoder.line[decoder.line_length++] = space;
    decoder.wrapped = false;
    decoder.line_altered = false;
}

// A line end of the file's own. A wrap that took the line's last space has ended it already.
void close_line(TextDecoder& decoder, std::string& out) {
    if (decoder.wrapped && decoder.line_length == 0) {
        decoder.wrapped = false;
        return;
    }
    keep_text_from_pausing(decoder);
    end_line(decoder, out);
}

// The line is full and one more byte comes: it breaks at its last space, which is dropped, or
// when it has none within, right here, inside the word.
void wrap_line(TextDecoder& decoder, char byte, std::string& out) {
    char* line = decoder.line.data();
    if (byte == space) {
        end_line(decoder, out);
        decoder.wrapped = true;
        return;
    }
    // A space at the very start would leave an empty line and the word still too long.
    std::size_t cut = wrap_width - 1;
    while (cut > 0 && line[cut] != space) --cut;
    if (cut == 0) {
        end_line(decoder, out);
    } else {
        out.append(line, cut);
        out += line_end;
        const std::size_t kept = wrap_width - cut - 1;
        std::memmove(line, line + cut + 1, kept);
        decoder.line_length = kept;
    }
    line[decoder.line_length++] = byte;
    decoder.wrapped = true;
}

inline void put_byte(TextDecoder& decoder, char byte, std::string& out) {
    if (decoder.line_length == wrap_width) {
        wrap_line(decoder, byte, out);
    } else {
        decoder.line[decoder.line_length++] = byte;
    }
}

void put_text(TextDecoder& decoder, std::string_view text, std::string& out) {
    for (char byte : text) put_byte(decoder, byte, out);
}

void put_tab(TextDecoder& decoder, std::string& out) {
    std::size_t spaces = tab_width - decoder.line_length % tab_width;
    while (spaces-- > 0) put_byte(decoder, space, out);
}

void reach_end_mark(TextDecoder& decoder, std::string& out) {
    keep_text_from_pausing(decoder);
    out.append(decoder.line.data(), decoder.line_length);
    decoder.line_length = 0;
    out += static_cast<char>(end_mark);
    decoder.ended = true;
}

// The bytes that end lines, end the text or vanish; true when `code` was one of them. An LF
// right after a CR belongs to its line end; a NUL vanishes without parting them.
inline bool take_control(TextDecoder& decoder, char32_t code, std::string& out) {
    switch (code) {
        case nul:
            return true;
        case carriage_return:
            close_line(decoder, out);
            decoder.after_carriage_return = true;
            return true;
        case line_feed:
            if (!decoder.after_carriage_return) close_line(decoder, out);
            decoder.after_carriage_return = false;
            return true;
        case end_mark:
            reach_end_mark(decoder, out);
            return true;
        default:
            decoder.after_carriage_return = false;
            return false;
    }
}

// A glyph beyond code page 437 (or glyph 27): its mark takes one column of the line.
void put_wide_glyph(TextDecoder& decoder, console::GlyphIndex glyph, std::string& out) {
    decoder.wide_glyphs.push_back(glyph);
    put_byte(decoder, console::wide_glyph_mark, out);
}

// A combining mark joins the letter before it, when the two make a letter that has a glyph;
// otherwise it is dropped. Only the line's last column can be that letter.
void put_combining_mark(TextDecoder& decoder, char32_t mark) {
    decoder.line_altered = true;
    if (decoder.line_length == 0) return;
    char& last = decoder.line[decoder.line_length - 1];
    const bool last_is_wide = last == console::wide_glyph_mark;
    if (last_is_wide && decoder.wide_glyphs.empty()) return;
    const console::GlyphIndex base_glyph =
        last_is_wide ? decoder.wide_glyphs.back() : static_cast<unsigned char>(last);
    const char32_t composed = compose(console::character_of_glyph(base_glyph), mark);
    if (composed == 0) return;
    console::GlyphIndex glyph = console::glyph_of_character(composed);
    if (composed < glyph_table_end && glyph_byte_of[composed] == 0 && glyph < 256) glyph = 0;
    if (glyph == 0) return;
    if (last_is_wide) decoder.wide_glyphs.pop_back();
    if (glyph >= console::first_wide_glyph || glyph == console::wide_glyph_mark) {
        decoder.wide_glyphs.push_back(glyph);
        last = console::wide_glyph_mark;
    } else {
        last = static_cast<char>(glyph);
    }
}

// A character from U+0080 on: the glyph of the same character, else its nearest plain
// spelling, else `?`. A combining mark is composed with the letter before it; a default-
// ignorable character shows as nothing.
void put_non_ascii(TextDecoder& decoder, char32_t character, std::string& out) {
    decoder.after_carriage_return = false;
    const bool at_start = decoder.at_start && decoder.line_length == 0;
    decoder.at_start = false;
    if (character < glyph_table_end) {
        if (const std::uint8_t byte = glyph_byte_of[character]; byte != 0) {
            put_byte(decoder, static_cast<char>(byte), out);
            return;
        }
    }
    if (character == byte_order_mark && at_start) return;
    if (character >= first_combining_mark && character <= last_combining_mark) {
        put_combining_mark(decoder, character);
        return;
    }
    decoder.line_altered = true;
    if (is_default_ignorable(character)) return;
    if (const console::GlyphIndex glyph =
            character == left_arrow ? console::wide_glyph_mark : console::wide_glyph_of(character);
        glyph != 0) {
        put_wide_glyph(decoder, glyph, out);
        return;
    }
    if (const PlainSpelling* spelling = find_spelling(character)) {
        put_text(decoder, spelling->text, out);
        return;
    }
    if (character >= first_plain_latin && character < last_plain_latin) {
        put_byte(decoder, plain_latin_letters[character - first_plain_latin], out);
        return;
    }
    if (character >= first_wide_space && character <= last_wide_space) {
        put_byte(decoder, space, out);
        return;
    }
    if (character >= first_full_width && character <= last_full_width) {
        put_byte(decoder, static_cast<char>(character - full_width_offset), out);
        return;
    }
    ++decoder.no_glyph_count;
    put_byte(decoder, unknown, out);
}

// One character of a Unicode text.
void put_character(TextDecoder& decoder, char32_t character, std::string& out) {
    if (decoder.ended) return;
    if (character >= first_non_ascii) {
        put_non_ascii(decoder, character, out);
        return;
    }
    decoder.at_start = false;
    if (take_control(decoder, character, out)) return;
    if (character == tab) {
        put_tab(decoder, out);
    } else if (character < static_cast<char32_t>(space) || character == delete_byte) {
        ++decoder.no_glyph_count;
        put_byte(decoder, unknown, out);  // a control character shows nothing meant
    } else {
        put_byte(decoder, static_cast<char>(character), out);
    }
}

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
            ++decoder.no_glyph_count;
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

// The marks given out since `from` become their glyphs' three bytes; the marks still in the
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
