// A person's own text decoded into the classic reader's bytes: each encoding and its marks,
// line ends, characters with and without a glyph, the fall-back of a file that is not UTF-8,
// and the wrapping of long lines; the same bytes in any chunks give the same text.

#include "text_source/text_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/font.h"
#include "console/screen/screen_text.h"
#include "support/screen_reader.h"

namespace text_source {
namespace {

using namespace std::string_literals;

struct DecodeCase {
    const char* name;
    std::string input;
    TextEncoding encoding;
    std::string expected;
};

// UTF-16 code units, little- or big-endian, mark first.
std::string utf16(std::u16string_view units, bool big_endian) {
    std::string bytes = big_endian ? "\xFE\xFF"s : "\xFF\xFE"s;
    for (char16_t unit : units) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += big_endian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// The screen text of characters beyond code page 437, both halves of a two-cell one.
std::string wide(std::u32string_view characters) {
    std::string text;
    for (char32_t character : characters) {
        const console::GlyphIndex glyph = console::glyph_of_character(character);
        console::append_glyph(text, glyph);
        if (const console::GlyphIndex right = console::right_half_of(glyph))
            console::append_glyph(text, right);
    }
    return text;
}

// The screen text of a character no glyph draws: it shows `?` and keeps the character.
std::string missing(char32_t character) {
    std::string text;
    console::append_glyph(text, console::missing_glyph(character));
    return text;
}

// The screen text of characters the console fonts show by a plain spelling: its glyphs, the first
// standing for the character.
std::string spelled(std::u32string_view characters,
                    std::initializer_list<std::string_view> spellings) {
    std::string text;
    auto spelling = spellings.begin();
    for (const char32_t character : characters) {
        for (std::size_t at = 0; at < spelling->size(); ++at)
            console::append_glyph(
                text, console::stand_in_glyph(static_cast<unsigned char>((*spelling)[at]),
                                              at == 0 ? character : 0));
        ++spelling;
    }
    return text;
}

// The screen text of a letter with a mark drawn over it.
std::string marked(char32_t letter, char32_t mark) {
    std::string text;
    console::append_glyph(text, console::marked_glyph(console::glyph_of_character(letter),
                                                      console::glyph_of_character(mark), mark));
    return text;
}

const std::vector<DecodeCase> decode_cases = {
    {"Utf8NordicLettersWithLineFeeds", "Hyvää päivää\nÅsa Öljy\n", TextEncoding::utf8,
     "Hyv\x84\x84 p\x84iv\x84\x84\r\n\x8Fsa \x99ljy\r\n"},
    {"Utf8MarkIsDroppedAndCrLfKept",
     "\xEF\xBB\xBF"
     "é ü ß\r\nx",
     TextEncoding::utf8, "\x82 \x81 \xE1\r\nx"},
    {"Utf8MarkAloneMakesUtf8", "\xEF\xBB\xBFplain", TextEncoding::utf8, "plain"},
    {"SymbolsWithAGlyph", "£½«»°±·■ Ω", TextEncoding::utf8,
     "\x9C\xAB\xAE\xAF\xF8\xF1\xFA\xFE \xEA"},
    {"BoxAndBlockCharacters", "┌─┬┐│┼└┘═║░▒▓█▄▀", TextEncoding::utf8,
     "\xDA\xC4\xC2\xBF\xB3\xC5\xC0\xD9\xCD\xBA\xB0\xB1\xB2\xDB\xDC\xDF"},
    // The console fonts' spellings keep their pictures, and the characters stay for the text.
    {"NearestPlainSpelling", "’“”–—… €™", TextEncoding::utf8,
     spelled(U"’“”–—…", {"'", "\"", "\"", "-", "-", "..."}) + " " + spelled(U"€™", {"EUR", "TM"})},
    // Unifont draws what the console fonts do not, the wide scripts in two cells.
    {"UnifontDrawsTheRestOfThePlane", "‰₹ 中", TextEncoding::utf8, wide(U"‰₹ 中")},
    {"LatinGreekAndCyrillicLettersHaveTheirGlyphs", "šŁódźŒ Ωμέγα Жук", TextEncoding::utf8,
     wide(U"šŁ") + "\xA2" + "d" + wide(U"źŒ") + " \xEA" + wide(U"μέγα") + " " + wide(U"Жук")},
    {"NoGlyphIsAQuestionMarkThatKeepsItsCharacter", "Ж中😀", TextEncoding::utf8,
     wide(U"Ж中") + missing(U'😀')},
    // Decomposed text, as some systems write it, shows its precomposed letters.
    {"LetterAndMarkMakeOneLetter", "a\u0308o\u0308A\u030A e\u0301\u0301 \u0399\u0308 \u0418\u0306",
     TextEncoding::utf8, "\x84\x94\x8F " + marked(U'é', U'\u0301') + " " + wide(U"Ϊ Й")},
    // The arrow's byte marks a letter in the decoded text: it travels as one itself.
    {"LeftArrowIsAGlyphOfItsOwn", "←x", TextEncoding::utf8, wide(U"←") + "x"},
    {"EightBitArrowByte", "\x1B\x84", TextEncoding::eight_bit, wide(U"←") + "\x84"},
    // Their glyphs' bytes would end a line or the text, or the screen would act on them.
    {"GlyphsOnControlBytesAreSpelledOut", "♪→◙•↔▲♀○☺é", TextEncoding::utf8,
     missing(U'♪') + spelled(U"→", {"->"}) + missing(U'◙') + spelled(U"•↔▲", {"\xF9", "<->", "^"}) +
         missing(U'♀') + spelled(U"○", {"o"}) + "\x01\x82"},
    // A line that reads TAUKO only once a character is dropped or changed is no pause marker.
    {"TaukoOnlyWithoutItsInvisibleCharacterIsNoPause",
     "TAU\u200DKO\nTAUKO\u00AD\nＴＡＵＫＯ\nTAUKO\uFEFF\nTAUKO\n\uFEFFTAUKO", TextEncoding::utf8,
     "TAUKO \r\nTAUKO \r\n" + wide(U"ＴＡＵＫＯ") + "\r\nTAUKO \r\nTAUKO\r\nTAUKO "},
    {"MarkedFileStartsWithAPause", "\xEF\xBB\xBFTAUKO\nx", TextEncoding::utf8, "TAUKO\r\nx"},
    {"InvisibleCharactersVanishAndAMarkGoesOverItsLetter",
     "q\u0301\u200B\u00AD-\uFEFFx\uFE0F\u200D", TextEncoding::utf8, marked(U'q', U'\u0301') + "-x"},
    {"TabReachesTheNextStop", "ä\tb\tc", TextEncoding::utf8, "\x84       b       c"},
    {"ControlCharacterIsAQuestionMark", "ä\x07", TextEncoding::utf8, "\x84?"},
    {"Utf16LittleEndian", utf16(u"ä\r\nb€"s, false), TextEncoding::utf16le,
     "\x84\r\nb" + spelled(U"€", {"EUR"})},
    {"Utf16BigEndian", utf16(u"Ö\nx"s, true), TextEncoding::utf16be, "\x99\r\nx"},
    {"Utf16PairAndLoneHalves",
     utf16(u"a\U0001F600b\xD800"
           "c\xDC00"s,
           false),
     TextEncoding::utf16le, "a" + missing(U'😀') + "b?c?"},
    {"Utf16NulVanishesAndEndMarkEnds",
     utf16(u"a\0b\x1A"
           "c"s,
           false),
     TextEncoding::utf16le, "ab\x1A"},
    {"MixedLineEnds", "a\r\nb\rc\nd\n\re\r\r\nf", TextEncoding::eight_bit,
     "a\r\nb\r\nc\r\nd\r\n\r\ne\r\n\r\nf"},
    {"NulVanishesEvenInsideCrLf", "a\r\0\nb\0c"s, TextEncoding::eight_bit, "a\r\nbc"},
    {"EndMarkEndsTheText",
     "abc\x1A"
     "def\r\n",
     TextEncoding::eight_bit, "abc\x1A"},
    // One byte that is not UTF-8 makes the whole file eight-bit, as the classic run reads it.
    {"InvalidUtf8FallsBackToEightBit", "ä \xE4\r\n", TextEncoding::eight_bit, "\xC3\xA4 \x84\r\n"},
    {"Utf8CutAtTheEndFallsBack", "ä\xC3", TextEncoding::eight_bit, "\xC3\xA4\xC3"},
    {"OverlongUtf8FallsBack", "ä\xC0\xAF", TextEncoding::eight_bit, "\xC3\xA4\xC0\xAF"},
    {"Utf8AfterTheEndMarkIsNotLookedAt", "x\x1Aä", TextEncoding::eight_bit, "x\x1A"},
    {"EightBitLatin1LettersAsTheTypistShowsThem", "\xC4\xD6\xC5\xE4\xF6\xE5 \x84\x94!",
     TextEncoding::eight_bit, "\x8E\x99\x8F\x84\x94\x86 \x84\x94!"},
    {"EightBitTabReachesTheNextStop", "\xE4\tb\tc", TextEncoding::eight_bit,
     "\x84       b       c"},
    // Bell, vertical tab, form feed and the cursor moves would move the screen's cursor.
    {"EightBitBytesTheScreenActsOnAreQuestionMarks", "a\x07\x0B\x0C\x1C\x1F\x01\x08\xE4",
     TextEncoding::eight_bit, "a?????\x01\x08\x84"},
    {"PlainAsciiIsEightBit", "TAUKO\r\n", TextEncoding::eight_bit, "TAUKO\r\n"},
};

class Decoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(Decoding, EncodingAndBytes) {
    const DecodeCase& c = GetParam();
    EXPECT_EQ(detect_text_encoding(c.input), c.encoding);
    EXPECT_EQ(decode_whole_text(c.input), c.expected);
}

// Every cut of the file between two reads gives the same text and the same verdict.
TEST_P(Decoding, AnyChunksGiveTheSameText) {
    const DecodeCase& c = GetParam();
    for (std::size_t size : {1u, 2u, 3u, 5u}) {
        TextEncodingSniffer sniffer;
        for (std::size_t at = 0; at < c.input.size(); at += size)
            sniff_text(sniffer, std::string_view(c.input).substr(at, size));
        ASSERT_EQ(sniffed_encoding(sniffer), c.encoding) << "chunks of " << size;

        TextDecoder decoder = make_text_decoder(c.encoding);
        std::string out;
        for (std::size_t at = 0; at < c.input.size(); at += size)
            decode_text(decoder, std::string_view(c.input).substr(at, size), out);
        finish_text(decoder, out);
        EXPECT_EQ(out, c.expected) << "chunks of " << size;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Decoding, testing::ValuesIn(decode_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextEncodingSniffer, ABeginningForgivesACutSequenceAndAMarkIsSureAtOnce) {
    TextEncodingSniffer cut;
    sniff_text(cut, "ä\xC3");
    EXPECT_EQ(sniffed_encoding(cut, false), TextEncoding::utf8);
    EXPECT_EQ(sniffed_encoding(cut, true), TextEncoding::eight_bit);

    TextEncodingSniffer marked;
    EXPECT_TRUE(sniff_text(marked, "\xFF\xFE"));
    TextEncodingSniffer invalid;
    EXPECT_TRUE(sniff_text(invalid, "ab\xFF"));
    TextEncodingSniffer valid;
    EXPECT_FALSE(sniff_text(valid, "äää"));
}

// A file of which only a plain-ASCII beginning was sniffed: the first byte from 128 on
// decides, wherever the reads cut it.
TEST(TextDecoder, APlainBeginningLeavesTheChoiceToTheFirstByteAbove127) {
    TextEncodingSniffer beginning;
    sniff_text(beginning, "plain\tx\n");
    const struct {
        std::vector<std::string> chunks;
        std::string expected;
    } cases[] = {
        {{"plain\tx\n", "\xC3\xA4 \xE2\x94\x80\n"}, "plain   x\r\n\x84 \xC4\r\n"},
        {{"plain\tx\n\xC3", "\xA4 \xE2", "\x94\x80"}, "plain   x\r\n\x84 \xC4"},
        {{"plain\tx\n", "\xE4 \xC3\xA4\n"}, "plain   x\r\n\x84 \xC3\xA4\r\n"},
        {{"plain\tx\n", "\xC3 \xE4"}, "plain   x\r\n\xC3 \x84"},
    };
    for (const auto& c : cases) {
        TextDecoder decoder = make_text_decoder(beginning, false);
        std::string out;
        for (const std::string& chunk : c.chunks) decode_text(decoder, chunk, out);
        finish_text(decoder, out);
        EXPECT_EQ(out, c.expected) << testing::PrintToString(c.chunks);
    }
    EXPECT_FALSE(make_text_decoder(beginning, true).may_turn_utf8);  // all of the file was seen
}

struct WrapCase {
    const char* name;
    std::string input;
    std::vector<std::string> lines;  // as the classic reader will see them
};

std::string text_of(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

const std::string a79(79, 'a');
const std::string b40(40, 'b');

const std::vector<WrapCase> wrap_cases = {
    {"SeventyNineColumnsStay", a79 + "\n", {a79}},
    {"BreaksAtTheLastSpaceThatFits", b40 + " " + b40 + " ccc\n", {b40, b40 + " ccc"}},
    {"SpaceRightAfterAFullLineIsDropped", a79 + " next\n", {a79, "next"}},
    {"SpaceEndingAFullLineMakesNoEmptyLine", a79 + " \nx\n", {a79, "x"}},
    {"OnlyTheBreakingSpaceIsDropped", b40 + "  " + b40 + "\n", {b40 + " ", b40}},
    {"LongWordIsBroken",
     std::string(100, 'w') + "\n",
     {std::string(79, 'w'), std::string(21, 'w')}},
    {"LeadingSpaceIsNoPlaceToBreak",
     " " + std::string(99, 'w') + "\n",
     {" " + std::string(78, 'w'), std::string(21, 'w')}},
    {"LongLineWrapsAgainAndAgain", a79 + " " + a79 + " " + a79 + "\n", {a79, a79, a79}},
    {"ALetterOfTwoBytesIsOneColumn",
     "ä" + std::string(78, 'x') + " yy\n",
     {"\x84" + std::string(78, 'x'), "yy"}},
    {"AnEllipsisIsThreeColumns",
     std::string(77, 'x') + "… z\n",
     {std::string(77, 'x') + spelled(U"…", {"..."}).substr(0, 2 * console::wide_glyph_length),
      spelled(U"…", {"..."}).substr(2 * console::wide_glyph_length) + " z"}},
    // An ideograph takes two columns and never parts across the wrap: 39 fill a row.
    {"AWideCharacterIsTwoColumns",
     std::string(77, 'x') + "中 z\n",
     {std::string(77, 'x') + wide(U"中"), "z"}},
    {"AWideCharacterWithOneColumnLeftStartsTheNextRow",
     std::string(78, 'x') + "中\n",
     {std::string(78, 'x'), wide(U"中")}},
    {"ThirtyNineIdeographsFillARow",
     "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十\n",
     {wide(U"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九"),
      wide(U"十")}},
    // A tab counts its spaces toward the wrap: the word after one that ends past the last
    // column moves down whole, and nothing is written over.
    {"TabsPastTheEdgeMoveTheWordDown",
     "x\t\t\t\t\t\t\t\t\t\tyy\nAFTER1\n",
     {"x" + std::string(78, ' '), "yy", "AFTER1"}},
    {"TabPastTheEdgeAfterAWord",
     "application/vnd.android.package-archive\t\t\t\t\t\tapk\n",
     {"application/vnd.android.package-archive" + std::string(40, ' '), "apk"}},
    {"WidthAfterATabCountsTowardTheWrap",
     "a\t" + std::string(72, 'w') + "\n",
     {"a" + std::string(6, ' '), std::string(72, 'w')}},
    // A wrapped piece that reads "TAUKO" keeps a space at its end, so it is shown, not a pause.
    {"PauseMarkerStaysAndNoneIsMadeByWrapping",
     "TAUKO\n" + a79 + " TAUKO\n",
     {"TAUKO", a79, "TAUKO "}},
};

std::u16string utf16_units(std::u32string_view points) {
    std::u16string units;
    for (char32_t point : points) {
        if (point < 0x10000) {
            units += static_cast<char16_t>(point);
        } else {
            units += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
        }
    }
    return units;
}

// The same text as every decoding path reads it: plain bytes (when it is ASCII), UTF-8 with
// its mark, UTF-16 in both byte orders.
std::vector<std::pair<const char*, std::string>> in_every_encoding(const std::string& utf8) {
    const std::u16string units = utf16_units(test_support::utf8_characters(utf8));
    std::vector<std::pair<const char*, std::string>> forms = {
        {"UTF-8", "\xEF\xBB\xBF" + utf8},
        {"UTF-16LE", utf16(units, false)},
        {"UTF-16BE", utf16(units, true)},
    };
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return c >= 0; }))
        forms.emplace_back("eight-bit", utf8);
    return forms;
}

class Wrapping : public testing::TestWithParam<WrapCase> {};

TEST_P(Wrapping, NoLineLongerThanSeventyNineInAnyEncoding) {
    const WrapCase& c = GetParam();
    EXPECT_EQ(decode_whole_text(c.input), text_of(c.lines));
    for (const auto& [encoding, bytes] : in_every_encoding(c.input))
        EXPECT_EQ(decode_whole_text(bytes), text_of(c.lines)) << encoding;
}

INSTANTIATE_TEST_SUITE_P(Cases, Wrapping, testing::ValuesIn(wrap_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace text_source
