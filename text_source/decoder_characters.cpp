#include "text_source/decoder_characters.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "console/code_page_437.h"
#include "console/screen/screen_text.h"
#include "text_source/composition.h"

namespace text_source {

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

namespace {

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

// The glyph beyond code page 437 that shows a character; 0 when none does. A byte of code page
// 437 the screen acts on has no glyph here, and the replacement character stays a `?`.
console::GlyphIndex glyph_beyond_code_page(char32_t character) {
    if (character == replacement) return 0;
    const console::GlyphIndex glyph = console::glyph_of_character(character);
    return glyph < console::first_wide_glyph ? 0 : glyph;
}

// The glyph of the line's cell `back` cells from its end, which must hold a glyph beyond code
// page 437 when `back` is not 0.
console::GlyphIndex& line_glyph(TextDecoder& decoder, std::size_t back) {
    char& cell = decoder.line[decoder.line_length - 1 - back];
    if (cell != console::wide_glyph_mark) {
        decoder.wide_glyphs.push_back(static_cast<unsigned char>(cell));
        cell = console::wide_glyph_mark;
    }
    return decoder.wide_glyphs[decoder.wide_glyphs.size() - 1 - back];
}

// A character shown by its plain spelling, its first cell keeping the character for the
// captions; each byte where there is no room for that.
void put_spelled(TextDecoder& decoder, char32_t character, std::string_view spelling,
                 std::string& out) {
    for (std::size_t at = 0; at < spelling.size(); ++at) {
        const auto byte = static_cast<unsigned char>(spelling[at]);
        if (const console::GlyphIndex glyph =
                console::stand_in_glyph(byte, at == 0 ? character : 0))
            put_wide_glyph(decoder, glyph, out);
        else
            put_byte(decoder, spelling[at], out);
    }
}

// A mark that makes no letter with the one before it is drawn over that letter's cell, as Unifont
// draws it; a two-cell mark over a two-cell letter covers both halves. Without a letter to go
// on, or a glyph of its own, it is dropped.
void put_over_previous(TextDecoder& decoder, char32_t mark) {
    const console::GlyphIndex mark_glyph = console::glyph_of_character(mark);
    if (mark_glyph == 0 || decoder.line_length == 0) return;
    if (decoder.line[decoder.line_length - 1] == console::wide_glyph_mark &&
        decoder.wide_glyphs.empty())
        return;
    const console::GlyphIndex mark_right = console::right_half_of(mark_glyph);
    const bool over_two_cells = mark_right != 0 && decoder.line_length >= 2 &&
                                decoder.line[decoder.line_length - 1] == console::wide_glyph_mark &&
                                decoder.line[decoder.line_length - 2] == console::wide_glyph_mark &&
                                decoder.wide_glyphs.size() >= 2 &&
                                console::is_right_half(decoder.wide_glyphs.back());
    const console::GlyphIndex last = line_glyph(decoder, 0);
    if (!over_two_cells) {
        if (const console::GlyphIndex marked = console::marked_glyph(last, mark_glyph, mark))
            line_glyph(decoder, 0) = marked;
        return;
    }
    const console::GlyphIndex left = line_glyph(decoder, 1);
    const console::GlyphIndex marked_left = console::marked_glyph(left, mark_glyph, mark);
    const console::GlyphIndex marked_right = console::marked_glyph(last, mark_right, 0);
    if (marked_left == 0 || marked_right == 0) return;
    line_glyph(decoder, 1) = marked_left;
    line_glyph(decoder, 0) = marked_right;
}

// A combining mark joins the letter before it, when the two make a letter that has a glyph;
// otherwise it is drawn over it. Only the line's last column can be that letter.
void put_combining_mark(TextDecoder& decoder, char32_t mark) {
    decoder.line_altered = true;
    if (decoder.line_length == 0) return;
    char& last = decoder.line[decoder.line_length - 1];
    const bool last_is_wide = last == console::wide_glyph_mark;
    if (last_is_wide && decoder.wide_glyphs.empty()) return;
    const console::GlyphIndex base_glyph =
        last_is_wide ? decoder.wide_glyphs.back() : static_cast<unsigned char>(last);
    const char32_t composed = compose(console::character_of_glyph(base_glyph), mark);
    if (composed == 0) {
        put_over_previous(decoder, mark);
        return;
    }
    console::GlyphIndex glyph = console::glyph_of_character(composed);
    if (composed < glyph_table_end && glyph_byte_of[composed] == 0 && glyph < 256) glyph = 0;
    if (glyph == 0 || console::right_half_of(glyph) != 0) {
        put_over_previous(decoder, mark);
        return;
    }
    if (last_is_wide) decoder.wide_glyphs.pop_back();
    if (glyph >= console::first_wide_glyph || glyph == console::wide_glyph_mark) {
        decoder.wide_glyphs.push_back(glyph);
        last = console::wide_glyph_mark;
    } else {
        last = static_cast<char>(glyph);
    }
}

}  // namespace

void put_wide_glyph(TextDecoder& decoder, console::GlyphIndex glyph, std::string& out) {
    const console::GlyphIndex right = console::right_half_of(glyph);
    decoder.wide_glyphs.push_back(glyph);
    if (right == 0) {
        put_byte(decoder, console::wide_glyph_mark, out);
        return;
    }
    // A two-cell glyph never parts across the wrap: with one column left it starts the next line.
    if (decoder.line_length == wrap_width - 1)
        wrap_line(decoder, console::wide_glyph_mark, out);
    else
        put_byte(decoder, console::wide_glyph_mark, out);
    decoder.wide_glyphs.push_back(right);
    put_byte(decoder, console::wide_glyph_mark, out);
}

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
    if (character != replacement && console::draws_over_previous(character)) {
        put_over_previous(decoder, character);
        return;
    }
    // The console fonts' glyphs and spellings come first, so a text they draw looks as it
    // always did; Unifont draws the rest.
    if (const console::GlyphIndex glyph =
            character == left_arrow ? console::wide_glyph_mark : console::wide_glyph_of(character);
        glyph != 0) {
        put_wide_glyph(decoder, glyph, out);
        return;
    }
    if (const PlainSpelling* spelling = find_spelling(character)) {
        put_spelled(decoder, character, spelling->text, out);
        return;
    }
    if (character >= first_plain_latin && character < last_plain_latin) {
        put_spelled(decoder, character,
                    plain_latin_letters.substr(character - first_plain_latin, 1), out);
        return;
    }
    if (character >= first_wide_space && character <= last_wide_space) {
        put_byte(decoder, space, out);
        return;
    }
    if (const console::GlyphIndex glyph = glyph_beyond_code_page(character); glyph != 0) {
        put_wide_glyph(decoder, glyph, out);
        return;
    }
    if (character >= first_full_width && character <= last_full_width) {
        put_byte(decoder, static_cast<char>(character - full_width_offset), out);
        return;
    }
    count_no_glyph(decoder);
    // It shows `?`, and its glyph keeps the character for the captions.
    if (character == replacement)
        put_byte(decoder, unknown, out);
    else
        put_wide_glyph(decoder, console::missing_glyph(character), out);
}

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
        count_no_glyph(decoder);
        put_byte(decoder, unknown, out);  // a control character shows nothing meant
    } else {
        put_byte(decoder, static_cast<char>(character), out);
    }
}

}  // namespace text_source
