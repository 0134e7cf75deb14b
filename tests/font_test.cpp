// The embedded glyphs and the code page 437 table: every glyph there and readable, and text
// typed in UTF-8 arriving as the right bytes.

#include "console/font.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "console/code_page_437.h"
#include "console/screen/text_screen.h"
#include "support/screen_reader.h"

namespace {

bool is_blank(const console::Glyph& glyph) {
    for (std::uint8_t row : glyph)
        if (row) return false;
    return true;
}

TEST(Font, OnlyNulSpaceAndNoBreakSpaceAreBlank) {
    const std::set<int> blank = {0, 32, 255};
    for (int byte = 0; byte < 256; ++byte)
        EXPECT_EQ(is_blank(console::cp437_glyphs()[byte]), blank.count(byte) == 1)
            << "byte " << byte;
}

TEST(Font, GlyphsOfDifferentCharactersDiffer) {
    // The screen reader tells bytes apart by their glyphs; only blanks may share one.
    std::map<console::Glyph, int> seen;
    for (int byte = 0; byte < 256; ++byte) {
        const console::Glyph& glyph = console::cp437_glyphs()[byte];
        if (is_blank(glyph)) continue;
        const auto [it, added] = seen.emplace(glyph, byte);
        EXPECT_TRUE(added) << "bytes " << it->second << " and " << byte << " look the same";
    }
}

TEST(Font, PointersAreSolidTrianglesNotArrows) {
    // A font may draw the pointers of bytes 16 and 17 with the arrows of 26 and 27.
    const auto& glyphs = console::cp437_glyphs();
    EXPECT_NE(glyphs[16], glyphs[26]);
    EXPECT_NE(glyphs[17], glyphs[27]);
}

TEST(Font, EveryByteReadsBackFromThePicture) {
    console::Picture picture{};
    for (int byte = 0; byte < 256; ++byte) {
        const int row = byte / console::text_columns + 1;
        const int column = byte % console::text_columns + 1;
        const auto& glyph = console::cp437_glyphs()[byte];
        const int colour = byte % 15 + 1;
        for (int line = 0; line < console::cell_height; ++line)
            for (int dot = 0; dot < console::cell_width; ++dot)
                if (glyph[line] & (0x80 >> dot))
                    picture[((row - 1) * console::cell_height + line) * console::picture_width +
                            (column - 1) * console::cell_width + dot] = colour;
        const std::string expected(1, is_blank(glyph) ? ' ' : static_cast<char>(byte));
        EXPECT_EQ(test_support::text_at(picture, row, column, 1), expected) << "byte " << byte;
        EXPECT_EQ(test_support::cell_colour(picture, row, column),
                  is_blank(glyph) ? test_support::blank_cell : colour);
    }
    EXPECT_EQ(test_support::text_at(picture, 1, 80, 3), std::string("O") + "??");
}

// The alphabets beyond code page 437: every letter of Latin-1, Latin Extended-A, modern Greek and
// the Cyrillic of Russian, Ukrainian, Belarusian, Serbian, Macedonian and Bulgarian has a glyph,
// which shows that letter and no other.
TEST(Font, LatinGreekAndCyrillicLettersHaveGlyphsOfTheirOwn) {
    std::vector<char32_t> letters;
    for (char32_t c = 0xA1; c <= 0x17F; ++c) letters.push_back(c);
    for (char32_t c = 0x0386; c <= 0x03CE; ++c)
        if (c != 0x0387 && c != 0x038B && c != 0x038D && c != 0x03A2) letters.push_back(c);
    for (char32_t c = 0x0400; c <= 0x045F; ++c) letters.push_back(c);
    letters.insert(letters.end(), {0x0490, 0x0491});  // Ukrainian G with upturn
    std::map<console::Glyph, char32_t> seen;
    for (const char32_t letter : letters) {
        const console::GlyphIndex glyph = console::glyph_of_character(letter);
        ASSERT_NE(glyph, 0) << "U+" << std::hex << static_cast<unsigned>(letter);
        EXPECT_EQ(console::character_of_glyph(glyph), letter);
        const console::Glyph& shape = console::all_glyphs()[glyph];
        EXPECT_FALSE(is_blank(shape)) << std::hex << static_cast<unsigned>(letter);
    }
    // Letters that no font draws are put together: E with breve is neither E nor E with macron.
    const auto shape_of = [](char32_t c) {
        return console::all_glyphs()[console::glyph_of_character(c)];
    };
    EXPECT_NE(shape_of(0x0114), shape_of(0x0112));
    EXPECT_NE(shape_of(0x0115), shape_of(0x0113));
    EXPECT_NE(shape_of(0x017F), shape_of('f'));
    EXPECT_EQ(shape_of(0x017F)[0], shape_of('f')[0]);
    // Code page 437's own characters keep their byte.
    EXPECT_EQ(console::glyph_of_character(U'ä'), 0x84);
    EXPECT_EQ(console::glyph_of_character(U'\x1B'), 0);
    EXPECT_EQ(console::glyph_of_character(U'←'), 27);
}

TEST(CodePage437, EveryByteRoundTripsThroughUnicode) {
    for (int byte = 0; byte < 256; ++byte) {
        const char32_t character = console::cp437_to_unicode(static_cast<std::uint8_t>(byte));
        EXPECT_EQ(console::unicode_to_cp437(character), byte) << "byte " << byte;
    }
}

TEST(CodePage437, TypedTextBecomesBytes) {
    struct Case {
        std::string utf8;
        std::string bytes;
    };
    const Case cases[] = {
        {"a", "a"},
        // äöÄÖåÅ
        {"\xC3\xA4\xC3\xB6\xC3\x84\xC3\x96\xC3\xA5\xC3\x85", "\x84\x94\x8E\x99\x86\x8F"},
        {"\xE2\x98\xBA", "\x01"},              // ☺
        {"\xE2\x8C\x82", "\x7F"},              // ⌂
        {"\xE2\x96\x88\xC2\xA0", "\xDB\xFF"},  // █ and no-break space
        {"\xE2\x82\xAC", ""},                  // € has no byte
        {"x\xF0\x9F\x98\x80y", "xy"},          // neither has an emoji
        {"\xC3", ""},                          // cut short
        {"\xC3(\xA4", "("},                    // malformed
        {"\xC0\xAF", ""},                      // over-long
        {"\x1B\r", "\x1B\r"},                  // controls as they are
    };
    for (const Case& c : cases) EXPECT_EQ(console::utf8_to_cp437(c.utf8), c.bytes) << c.utf8;
}

}  // namespace

// GNU Unifont draws the rest of the Basic Multilingual Plane: the wide scripts in two cells (as
// Unicode's East Asian Wide and Fullwidth characters are), the others in one; nothing beyond
// the plane. The console fonts keep the characters they draw.
TEST(Font, UnifontDrawsTheRestOfThePlaneTheWideScriptsInTwoCells) {
    struct Case {
        char32_t character;
        bool two_cells;
    };
    constexpr Case cases[] = {{U'中', true}, {U'あ', true}, {U'한', true},
                              {U'Ａ', true}, {U'א', false}, {U'ا', false},
                              {U'€', false}, {U'—', false}, {U'ก', false}};
    for (const Case& c : cases) {
        const console::GlyphIndex glyph = console::glyph_of_character(c.character);
        ASSERT_GE(glyph, console::first_unifont_glyph) << std::hex << unsigned(c.character);
        ASSERT_NE(console::glyph_shape(glyph), nullptr);
        EXPECT_FALSE(is_blank(*console::glyph_shape(glyph)));
        EXPECT_EQ(console::characters_of_glyph(glyph), std::u32string{c.character});
        const console::GlyphIndex right = console::right_half_of(glyph);
        EXPECT_EQ(right != 0, c.two_cells) << std::hex << unsigned(c.character);
        if (right == 0) continue;
        EXPECT_TRUE(console::is_right_half(right));
        EXPECT_EQ(console::characters_of_glyph(right), U"");
    }
    EXPECT_EQ(console::glyph_of_character(U'😀'), 0);
    EXPECT_LT(console::glyph_of_character(U'Ж'), console::first_unifont_glyph);
    // A mark Unifont draws over the letter before it; a spacing one takes a cell.
    EXPECT_TRUE(console::draws_over_previous(0x05B8));  // Hebrew qamats
    EXPECT_TRUE(console::draws_over_previous(0x064E));  // Arabic fatha
    EXPECT_FALSE(console::draws_over_previous(U'a'));
}
