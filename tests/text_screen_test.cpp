// The text screen as the reader sees it: the picture and the cursor after printing, wrapping,
// scrolling and the control bytes, and the errors that change nothing.

#include "console/screen/text_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "backends/headless/headless_display.h"
#include "common/program_error.h"
#include "console/screen/figures.h"
#include "support/picture_png.h"
#include "support/screen_reader.h"

namespace {

using console::Picture;
using console::TextScreen;
using test_support::text_at;

// A text position counted from 1. Column 81 is a real value: it means that the row is full and
// that the next printable byte must wrap first. The equality lets EXPECT_EQ compare row and column
// together.
struct Cursor {
    int row, column;
    friend bool operator==(const Cursor&, const Cursor&) = default;
};

// googletest finds this operator through the argument's namespace and prints a failed comparison
// as (5, 81) instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Cursor& cursor) {
    return out << "(" << cursor.row << ", " << cursor.column << ")";
}

// Copies the two fields, so a cursor saved before an operation keeps its old value for a later
// comparison.
Cursor cursor_of(const TextScreen& screen) { return {screen.cursor_row, screen.cursor_column}; }

// Here x and y count from 0, unlike text rows and columns, and are not checked. Text row r covers
// y from (r - 1) * 16 to r * 16 - 1. The result is a reference, so tests both plant pixels and
// read them back with it.
std::uint8_t& pixel(Picture& picture, int x, int y) {
    return picture[static_cast<std::size_t>(y) * console::picture_width + x];
}

// Fills a whole text row with one letter, so a scroll shows where each row went.
void mark_row(TextScreen& screen, int row, char letter) {
    // Eighty letters from column 1 fill the row exactly, and without a line end the cursor waits
    // at column 81. That is why even rows 29 and 30 can be marked without causing a scroll.
    console::locate(screen, row, 1);
    console::print_text(screen, std::string(console::text_columns, letter), false);
}

// Gives each test a screen that is already open, blank, in colour 15 and with the cursor at (1,
// 1). Tests of the closed screen use plain TEST instead.
class TextScreenTest : public ::testing::Test {
protected:
    void SetUp() override { console::open_screen(screen, console::graphics_mode); }
    void TearDown() override {
        // Only a failed test leaves a file: its final picture, named after suite and test, as in
        // TextScreenTest_PrintRules.png. The picture shows the state at the end of the test, so a
        // test that wants an earlier state kept must return early.
        if (HasFailure()) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            std::string name = std::string(info->test_suite_name()) + "_" + info->name();
            // Characters other than letters and digits become underscores to keep the file name
            // plain. The cast is needed because isalnum is undefined for negative char values.
            for (char& c : name)
                if (!isalnum(static_cast<unsigned char>(c))) c = '_';
            const std::string path = ::testing::TempDir() + name + ".png";
            if (test_support::write_picture_png(path, screen.picture))
                std::cerr << "picture written to " << path << "\n";
        }
    }
    // Puts the cursor anywhere, column 81 (a full row) included.
    void place(Cursor cursor) {
        // The fields are written directly because locate raises an error for column 81, which only
        // printing can reach.
        screen.cursor_row = cursor.row;
        screen.cursor_column = cursor.column;
    }

    // Declared before the screen, which calls it during printing: members are built in this order
    // and destroyed in reverse, so the display outlives the screen.
    backends::headless::HeadlessDisplay display;
    TextScreen screen{display};
};

// Text expected from this cell onwards. Spaces count too: a trailing space claims that the cell
// after the text is blank.
struct Shown {
    int row, column;
    std::string text;
};

// One case starts from a cleared screen with the cursor at start, makes the prints in order, then
// checks the cursor once and every shown piece. Several prints in one case show what a full row
// left by the first does to the next.
struct PrintCase {
    const char* name;
    Cursor start;
    std::vector<std::pair<std::string, bool>> prints;  // text, end_line
    Cursor end;
    std::vector<Shown> shown;
};

// Must stay above print_cases: objects at namespace scope in one source file are initialised in
// order of definition, and the table copies this string.
const std::string eighty(console::text_columns, 'x');

// The room on a row is 81 minus the column. At column 78 it is 3, so "abc" stays and leaves column
// 81, while "abcdef" moves down whole and ends at (6, 7). From column 2, 300 bytes first go to row
// 2, fill rows 2 to 4 with 240 and put 60 on row 5, ending at column 61. A tab writes spaces up to
// the next of columns 9, 17 and so on: one space from column 8, eight from column 9.
const PrintCase print_cases[] = {
    {"full row with line end goes down once",
     {4, 1},
     {{eighty, true}},
     {5, 1},
     {{4, 1, eighty}, {5, 1, std::string(80, ' ')}}},
    {"text that does not fit starts a new row",
     {5, 78},
     {{"abcdef", false}},
     {6, 7},
     {{5, 78, "   "}, {6, 1, "abcdef"}}},
    {"text that fits exactly fills the row", {5, 78}, {{"abc", false}}, {5, 81}, {{5, 78, "abc"}}},
    {"printable byte on a full row wraps",
     {5, 78},
     {{"abc", false}, {"d", false}},
     {6, 2},
     {{5, 78, "abc"}, {6, 1, "d "}}},
    {"line end on a full row goes down once", {5, 78}, {{"abc", true}}, {6, 1}, {{5, 78, "abc"}}},
    {"long text continues on the next rows",
     {1, 1},
     {{std::string(100, 'y'), false}},
     {2, 21},
     {{1, 1, std::string(80, 'y')}, {2, 1, std::string(20, 'y') + " "}}},
    {"text of 256 bytes or more starts a new row",
     {1, 2},
     {{std::string(300, 'z'), false}},
     {5, 61},
     {{1, 2, " "}, {2, 1, std::string(80, 'z')}, {5, 1, std::string(60, 'z') + " "}}},
    {"text of 256 bytes from column 1 stays",
     {1, 1},
     {{std::string(256, 'z'), false}},
     {4, 17},
     {{1, 1, std::string(80, 'z')}, {4, 1, std::string(16, 'z') + " "}}},
    {"control bytes count for the fit", {5, 78}, {{"a\x1c\x1c", false}}, {6, 1}, {{5, 78, "a  "}}},
    {"control bytes that overflow the room start a new row",
     {5, 79},
     {{"a\x1c\x1c", false}},
     {6, 4},
     {{5, 79, "  "}, {6, 1, "a  "}}},
    {"empty text with a line end", {7, 40}, {{"", true}}, {8, 1}, {}},
    {"empty text on a full row stays", {7, 81}, {{"", false}}, {7, 81}, {}},
    {"carriage return and line feed end the line",
     {2, 1},
     {{"ab\rcd\nef", false}},
     {4, 3},
     {{2, 1, "ab "}, {3, 1, "cd "}, {4, 1, "ef"}}},
    {"tab at column 1", {3, 1}, {{"\tX", false}}, {3, 10}, {{3, 1, "        X"}}},
    {"tab at column 8", {3, 8}, {{"\t", false}}, {3, 9}, {}},
    {"tab at column 9", {3, 9}, {{"\t", false}}, {3, 17}, {}},
    {"tab at column 80 fills the row", {3, 80}, {{"\t", false}}, {3, 81}, {}},
    {"tab on a full row wraps",
     {3, 1},
     {{eighty + "\t!", false}},
     {4, 10},
     {{3, 1, eighty}, {4, 1, "        !"}}},
    {"tab spaces erase what was there",
     {3, 1},
     {{"abcdefgh", false}, {"\x0b\x1f\x1f\tZ", false}},
     {3, 10},
     {{3, 1, "        Z"}}},
    {"home keeps the picture",
     {4, 5},
     {{"ab\x0b"
       "c",
       false}},
     {1, 2},
     {{1, 1, "c"}, {4, 5, "ab"}}},
    {"form feed clears in mid text",
     {4, 5},
     {{"ab\x0c"
       "cd",
       false}},
     {1, 3},
     {{1, 1, "cd"}, {4, 5, "  "}}},
    {"backspace byte is a glyph", {1, 1}, {{"\x08", false}}, {1, 2}, {{1, 1, "\x08"}}},
    {"bytes 0 and 127 are glyphs",
     {1, 1},
     {{std::string("a\0b\x7f", 4), false}},
     {1, 5},
     {{1, 1, "a b\x7f"}}},
    {"bell draws nothing",
     {1, 1},
     {{"a\x07"
       "b",
       false}},
     {1, 3},
     {{1, 1, "ab "}}},
    {"wrap on row 30 scrolls and keeps row 30",
     {30, 80},
     {{"x", false}, {"y", false}},
     {29, 2},
     {{30, 80, "x"}, {29, 1, "y"}, {28, 1, " "}}},
    {"line end on row 28 does not scroll", {28, 1}, {{"a", true}}, {29, 1}, {{28, 1, "a"}}},
    {"line end on row 29 scrolls", {29, 1}, {{"a", true}}, {29, 1}, {{28, 1, "a"}, {29, 1, " "}}},
    {"printing on row 30 and ending the line",
     {30, 1},
     {{"a", true}},
     {29, 1},
     {{30, 1, "a"}, {28, 1, " "}, {29, 1, " "}}},
};

TEST_F(TextScreenTest, PrintRules) {
    for (const PrintCase& c : print_cases) {
        SCOPED_TRACE(c.name);
        // All cases share one screen, so what the previous one drew must go. Clearing also sends
        // the cursor home, so the start position has to be set after it.
        console::clear_screen(screen);
        place(c.start);
        for (const auto& [text, end_line] : c.prints) console::print_text(screen, text, end_line);
        EXPECT_EQ(cursor_of(screen), c.end);
        for (const Shown& shown : c.shown)
            EXPECT_EQ(text_at(screen.picture, shown.row, shown.column,
                              static_cast<int>(shown.text.size())),
                      shown.text)
                << "at row " << shown.row << ", column " << shown.column;
        if (HasFailure()) return;  // keep the picture of the first failing case
    }
}

// One print without a line end, from start to end. Every case must leave the picture as it was,
// which the test checks once for the whole table.
struct MoveCase {
    const char* name;
    Cursor start;
    std::string text;  // '#' fills cells that already show '#'
    Cursor end;
};

// Printed over a screen full of '#' in the same colour, this brings the cursor to column 81
// without changing a pixel. It must be defined before move_cases, which copies it.
const std::string full_row(console::text_columns, '#');

// Row 29 is the floor for moves to the right and down, and row 30 is cut off: left and up do not
// leave it. Cases with full_row start at column 1, where a text longer than the room is not moved
// to a new row, so the 80 cells fill the start row and the last byte acts from column 81.
const MoveCase move_cases[] = {
    {"right", {5, 10}, "\x1c", {5, 11}},
    {"right from column 80", {5, 80}, "\x1c", {6, 1}},
    {"right from a full row", {28, 1}, full_row + "\x1c", {29, 1}},
    {"right from column 80 of row 29", {29, 80}, "\x1c", {29, 80}},
    {"right from a full row 30", {30, 1}, full_row + "\x1c", {30, 81}},
    {"left", {5, 10}, "\x1d", {5, 9}},
    {"left from column 1", {5, 1}, "\x1d", {4, 80}},
    {"left from column 1 of row 29", {29, 1}, "\x1d", {28, 80}},
    {"left from column 1 of row 1", {1, 1}, "\x1d", {1, 1}},
    {"left from column 1 of row 30", {30, 1}, "\x1d", {30, 1}},
    {"left from a full row", {5, 1}, full_row + "\x1d", {5, 80}},
    {"up", {5, 10}, "\x1e", {4, 10}},
    {"up from row 1", {1, 10}, "\x1e", {1, 10}},
    {"up from row 30", {30, 10}, "\x1e", {30, 10}},
    {"up keeps a full row's column", {7, 1}, full_row + "\x1e", {6, 81}},
    {"down", {28, 10}, "\x1f", {29, 10}},
    {"down from row 29", {29, 10}, "\x1f", {29, 10}},
    {"down from row 30", {30, 10}, "\x1f", {30, 10}},
    {"home", {17, 33}, "\x0b", {1, 1}},
};

TEST_F(TextScreenTest, CursorBytesMoveWithoutDrawing) {
    // With no blank row anywhere, an unwanted scroll would show as an emptied row 29, and a stray
    // space or glyph as a changed cell.
    for (int row = 1; row <= console::text_rows; ++row) mark_row(screen, row, '#');
    const Picture before = screen.picture;
    for (const MoveCase& c : move_cases) {
        SCOPED_TRACE(c.name);
        place(c.start);
        console::print_text(screen, c.text, false);
        EXPECT_EQ(cursor_of(screen), c.end);
    }
    // One comparison covers all cases, as nothing in the loop restores the picture; a failure here
    // does not tell which move drew.
    EXPECT_TRUE(screen.picture == before);
}

TEST_F(TextScreenTest, ScrollMovesRowsOneToTwentyNineAndLeavesRowThirty) {
    // Row 1 gets 'A' and row 26 'Z'; rows 27 to 30 get the four characters that follow in ASCII,
    // the last being '^'. All thirty differ, so each row can be recognised after it moves.
    for (int row = 1; row <= console::text_rows; ++row) mark_row(screen, row, 'A' + row - 1);
    // Row 2 covers y 16 to 31, so this pixel must land at y 4 after one scroll. Its colour 9
    // differs from the text's 15, and at x 300 it is far from column 1, where the letters are
    // read.
    const int figure_x = 300, figure_y = 20;  // a figure pixel inside row 2
    pixel(screen.picture, figure_x, figure_y) = 9;
    console::locate(screen, 29, 7);
    console::new_line(screen);
    EXPECT_EQ(cursor_of(screen), (Cursor{29, 1}));
    // After the scroll a row shows the letter of the row below it: row 1 shows 'B', which is 'A' +
    // 1.
    for (int row = 1; row <= 28; ++row)
        EXPECT_EQ(text_at(screen.picture, row, 1, 1), std::string(1, 'A' + row)) << "row " << row;
    EXPECT_EQ(test_support::row_text(screen.picture, 29), "");
    EXPECT_EQ(test_support::row_text(screen.picture, 30), std::string(80, 'A' + 29));
    EXPECT_EQ(pixel(screen.picture, figure_x, figure_y - console::cell_height), 9);

    // The other side of the boundary: a new line from row 28 reaches row 29 by moving the cursor
    // alone, and the picture stays as it is.
    const Picture before = screen.picture;
    console::locate(screen, 28, 5);
    console::new_line(screen);
    EXPECT_EQ(cursor_of(screen), (Cursor{29, 1}));
    EXPECT_TRUE(screen.picture == before);
}

// Glyphs beyond code page 437 take one cell each, as a byte's glyph does: the fit rule, the wrap
// at column 81, the scroll and the clear move or empty the cells' record with the pixels.
TEST_F(TextScreenTest, GlyphsBeyondCodePage437ShowAndMoveLikeBytes) {
    // Fourteen characters, spaces included. At column 70 the room is 11, so all of them go to row
    // 21 and the cursor stops at column 15.
    const std::u32string greek = U"Ωμέγα Жук Łódź";
    std::vector<console::GlyphIndex> glyphs;
    for (const char32_t c : greek) glyphs.push_back(console::glyph_of_character(c));
    console::set_colour(screen, 4);
    console::locate(screen, 20, 70);
    console::print_glyphs(screen, glyphs, false);  // too long for the room left: a new line
    EXPECT_EQ(cursor_of(screen), (Cursor{21, 15}));
    EXPECT_TRUE(test_support::row_shows(screen, 21, 1, greek, 4));
    EXPECT_EQ(test_support::cell_characters(screen.cells, 21), greek);

    // A control glyph acts as its byte: a tab to column 9, then two scrolls.
    console::locate(screen, 29, 79);
    // Three glyphs do not fit in the room of 2 at column 79, so the first scroll comes before the
    // tab is carried out. The line end causes the second, which lifts the letters from row 29 to
    // 28 and the earlier text from row 21 to 19.
    const console::GlyphIndex tab_and_letters[] = {9, glyphs[1], glyphs[2]};
    console::print_glyphs(screen, tab_and_letters, true);
    EXPECT_EQ(test_support::cell_characters(screen.cells, 19), greek);
    EXPECT_TRUE(test_support::row_shows(screen, 19, 1, greek, 4));
    EXPECT_EQ(test_support::cell_characters(screen.cells, 21), U"");
    EXPECT_EQ(test_support::cell_characters(screen.cells, 28), U"        μέ");
    EXPECT_TRUE(test_support::row_shows(screen, 28, 9, U"μέ", 4));
    EXPECT_EQ(test_support::cell_characters(screen.cells, 29), U"");

    console::locate(screen, 1, 1);
    // put_glyph draws at the cursor without moving it, so the next print replaces this same cell.
    console::put_glyph(screen, glyphs[0]);
    EXPECT_TRUE(test_support::cell_shows(screen.picture, 1, 1, glyphs[0], 4));
    // An index with no glyph behind it is shown as a question mark.
    const console::GlyphIndex past_the_last = 0xFFFF;
    console::print_glyphs(screen, std::span(&past_the_last, 1), false);
    EXPECT_EQ(text_at(screen.picture, 1, 1, 1), "?");
    console::clear_screen(screen);
    for (int row = 1; row <= console::text_rows; ++row)
        EXPECT_EQ(test_support::cell_characters(screen.cells, row), U"");
}

TEST_F(TextScreenTest, PrintedCellsReplaceWholeCellsAndNothingElse) {
    // The header's separator line runs through row 3 at y 40; a figure fills row 4.
    constexpr int separator_y = 40;
    // Row 3 covers y 32 to 47, so the line at y 40 crosses its cells, and row 4 is filled from y
    // 48 to 63. Colours 10 and 3 differ from the text's 4, so each pixel tells whether it was
    // drawn over.
    for (int x = 0; x < console::picture_width; ++x) pixel(screen.picture, x, separator_y) = 10;
    for (int y = 48; y < 64; ++y)
        for (int x = 0; x < console::picture_width; ++x) pixel(screen.picture, x, y) = 3;
    console::set_colour(screen, 4);
    console::locate(screen, 3, 1);
    console::print_text(screen, "a b", false);
    console::locate(screen, 4, 2);
    console::print_text(screen, "  ", false);
    // Three cells of 8 pixels end at x 24. The space between the letters erases its part of the
    // line too, since a printed cell replaces background as well as glyph.
    for (int x = 0; x < 24; ++x) EXPECT_NE(pixel(screen.picture, x, separator_y), 10) << x;
    for (int x = 24; x < console::picture_width; ++x)
        ASSERT_EQ(pixel(screen.picture, x, separator_y), 10) << x;
    EXPECT_EQ(text_at(screen.picture, 3, 1, 3), "a b");
    EXPECT_EQ(test_support::cell_colour(screen.picture, 3, 1), 4);
    EXPECT_EQ(test_support::cell_colour(screen.picture, 4, 1), 3);
    EXPECT_TRUE(test_support::cell_is_blank(screen.picture, 4, 2));
    EXPECT_TRUE(test_support::cell_is_blank(screen.picture, 4, 3));
    EXPECT_EQ(test_support::cell_colour(screen.picture, 4, 4), 3);
    // The last pixel line of row 2, directly above the printed cells.
    EXPECT_EQ(pixel(screen.picture, 0, 31), 0);  // row 2 untouched
}

// Runs the same random prints on two screens: one through print_text, the other through a plain
// loop that states the rules byte by byte. Any shortcut in print_text must give the same cursor
// and the same pixels.
TEST_F(TextScreenTest, FastPathDrawsAsByteByByte) {
    // Reference: the fit rule, then each byte alone through new_line and put_glyph.
    backends::headless::HeadlessDisplay reference_display;
    TextScreen reference{reference_display};
    console::open_screen(reference, console::graphics_mode);
    // The fixed seed repeats the same rounds on every run with the same library, so the round
    // number in a failure is enough to find it again.
    std::mt19937 random(20261222);
    auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    // These bytes act instead of drawing. The reference loop puts every byte out as a glyph, so
    // they are drawn again until a plain one comes.
    const std::vector<int> controls = {7, 9, 10, 11, 12, 13, 28, 29, 30, 31};
    for (int round = 0; round < 3000; ++round) {
        // Most texts stay near the length of one row, where fit and wrap are decided; every third
        // round allows up to 170 bytes, which can run over more than two rows.
        std::string text(uniform(0, round % 3 == 0 ? 170 : 82), ' ');
        for (char& c : text) {
            int byte;
            do byte = uniform(0, 255);
            while (std::find(controls.begin(), controls.end(), byte) != controls.end());
            c = static_cast<char>(byte);
        }
        const Cursor start{uniform(1, 30), uniform(1, 81)};
        const int colour = uniform(0, 15);
        const bool end_line = uniform(0, 1) == 1;
        // Only cursor and colour are set anew. Both pictures keep what earlier rounds drew, so
        // scrolls move real content and a wrong pixel is not wiped before the comparison.
        for (TextScreen* s : {&screen, &reference}) {
            s->cursor_row = start.row, s->cursor_column = start.column, s->colour = colour;
        }
        console::print_text(screen, text, end_line);

        // At column 81 the room is 0, so any text with at least one byte starts a new row, while
        // an empty text stays. At column 1 the rule is skipped, because a new row would offer no
        // more room.
        const int room = 81 - reference.cursor_column;
        if (reference.cursor_column > 1 &&
            (static_cast<int>(text.size()) > room || text.size() >= 256))
            console::new_line(reference);
        for (char c : text) {
            // The wrap waits for a byte that needs a cell. A text that ends at column 81 leaves
            // the cursor there, and a line end then goes down once, not twice.
            if (reference.cursor_column == 81) console::new_line(reference);
            console::put_glyph(reference, static_cast<std::uint8_t>(c));
            ++reference.cursor_column;
        }
        if (end_line) console::new_line(reference);

        ASSERT_EQ(cursor_of(screen), cursor_of(reference)) << "round " << round;
        ASSERT_TRUE(screen.picture == reference.picture) << "round " << round;
    }
}

TEST_F(TextScreenTest, PrintNumber) {
    struct Case {
        Cursor start;
        float value;
        Shown shown;
        Cursor end;
    };
    // A number prints with a space or minus before it and a space after it, then ends the line. "
    // 5 " needs three cells: at column 78 it fits and the cursor goes to row 8, at column 79 it
    // moves to row 8 and the cursor ends on row 9. 12345678 shows the switch to an exponent with
    // seven digits.
    const Case cases[] = {
        {{2, 45}, 1, {2, 45, " 1 "}, {3, 1}},
        {{7, 79}, 5, {8, 1, " 5 "}, {9, 1}},
        {{7, 78}, 5, {7, 78, " 5 "}, {8, 1}},
        {{1, 1}, -3, {1, 1, "-3 "}, {2, 1}},
        {{1, 1}, 12345678, {1, 1, " 1.234568E+07 "}, {2, 1}},
    };
    for (const Case& c : cases) {
        console::clear_screen(screen);
        place(c.start);
        console::print_number(screen, c.value);
        EXPECT_EQ(text_at(screen.picture, c.shown.row, c.shown.column,
                          static_cast<int>(c.shown.text.size())),
                  c.shown.text);
        EXPECT_EQ(cursor_of(screen), c.end) << c.value;
    }
}

TEST_F(TextScreenTest, ColourOfPrintedTextSurvivesClearScreen) {
    console::set_colour(screen, 14);
    console::print_text(screen, "abc", true);
    // Clearing resets pixels and cursor but not the colour, so the next letter still comes out in
    // 14.
    console::clear_screen(screen);
    EXPECT_EQ(cursor_of(screen), (Cursor{1, 1}));
    EXPECT_TRUE(screen.picture == Picture{});
    console::print_text(screen, "d", false);
    EXPECT_EQ(test_support::cell_colour(screen.picture, 1, 1), 14);
}

TEST_F(TextScreenTest, BellBeepsOncePerByte) {
    console::print_text(screen,
                        "\x07"
                        "a\x07",
                        false);
    // The bell at the very start and the one after the letter both count, so the bytes are acted
    // on wherever they stand in the text.
    EXPECT_EQ(display.beep_count, 2);
}

TEST_F(TextScreenTest, DisplayHearsOfChangesOnlyWhenPixelsChange) {
    // Opening the screen may already have told the display, so the counts below are relative to
    // this one.
    const int opened = display.picture_changed_count;
    console::locate(screen, 5, 5);
    console::set_colour(screen, 4);
    // From row 5 this moves the cursor only. On row 29 or 30 the same call would scroll and so
    // change pixels.
    console::new_line(screen);
    console::print_text(screen, "", false);
    console::print_text(screen, "\x1c\x0b", false);
    EXPECT_EQ(display.picture_changed_count, opened);
    console::print_text(screen, "typed", false);
    EXPECT_EQ(display.picture_changed_count, opened + 1);
    // Several rows of text, a tab, a clear and a line end in one call still give one notice: the
    // display is told per print, not per byte or per row.
    console::print_text(screen, std::string(300, 'w') + "\t\x0c", true);
    EXPECT_EQ(display.picture_changed_count, opened + 2);
}

TEST_F(TextScreenTest, BadArgumentsRaiseErrorFiveAndChangeNothing) {
    console::set_colour(screen, 6);
    console::locate(screen, 12, 34);
    console::print_text(screen, "keep", false);
    const Picture before = screen.picture;
    const Cursor cursor = cursor_of(screen);
    // Runs one operation that must raise the error, then checks that cursor, colour and picture
    // are as before. An operation that returns normally is recorded as a failure, and the state is
    // checked even then.
    auto expect_error_5 = [&](auto operation, const char* what) {
        try {
            operation();
            ADD_FAILURE() << what << " did not fail";
        } catch (const common::ProgramError& error) {
            EXPECT_EQ(error.number(), common::illegal_function_call) << what;
        }
        EXPECT_EQ(cursor_of(screen), cursor) << what;
        EXPECT_EQ(screen.colour, 6) << what;
        EXPECT_TRUE(screen.picture == before) << what;
    };
    // Each bound is passed by one on either side, then by extreme values. Column 81 is refused
    // here although printing can leave the cursor there.
    const Cursor bad_places[] = {{0, 1}, {31, 1}, {1, 0}, {1, 81}, {-1, -1}, {INT_MIN, INT_MAX}};
    for (const Cursor& place : bad_places)
        expect_error_5([&] { console::locate(screen, place.row, place.column); }, "locate");
    for (int colour : {16, -1, INT_MAX, INT_MIN})
        expect_error_5([&] { console::set_colour(screen, colour); }, "set_colour");
    // The screen is already open, so this also shows that the mode is checked before an open
    // screen is simply left as it is.
    for (int mode : {0, 11, 13, -12})
        expect_error_5([&] { console::open_screen(screen, mode); }, "open_screen");

    // The outermost accepted values. Nothing is compared; an error raised here would end the test
    // as failed.
    console::locate(screen, 30, 1);
    console::locate(screen, 1, 80);
    console::set_colour(screen, 15);
    console::set_colour(screen, 0);
}

TEST(TextScreenLifecycle, OpenClearAndClose) {
    backends::headless::HeadlessDisplay display;
    TextScreen screen{display};
    console::clear_screen(screen);  // before the screen opens: the start-up terminal
    EXPECT_EQ(display.clear_terminal_count, 1);
    EXPECT_EQ(display.picture_changed_count, 0);

    display.screen_available = false;
    // A planted pixel shows whether the failed open touches the picture. The successful open
    // further down must wipe it.
    screen.picture[5] = 7;
    EXPECT_THROW(console::open_screen(screen, console::graphics_mode), common::ProgramError);
    EXPECT_FALSE(screen.is_open);
    EXPECT_EQ(screen.picture[5], 7);

    display.screen_available = true;
    // Set to something other than 15, so that the check below proves that opening resets the
    // colour.
    screen.colour = 3;
    console::open_screen(screen, console::graphics_mode);
    EXPECT_TRUE(screen.is_open);
    EXPECT_TRUE(screen.picture == Picture{});
    EXPECT_EQ(screen.colour, 15);
    EXPECT_EQ(cursor_of(screen), (Cursor{1, 1}));

    console::print_text(screen, "stays", false);
    const Picture printed = screen.picture;
    // Opening an open screen changes neither picture nor cursor and does not ask the display
    // again, which is why provide_count stays at 2.
    console::open_screen(screen, console::graphics_mode);
    EXPECT_TRUE(screen.picture == printed);
    EXPECT_EQ(cursor_of(screen), (Cursor{1, 6}));
    EXPECT_EQ(display.provide_count, 2);  // the failed attempt and the first open

    // With the screen open, clearing works on the picture, so the count of terminal clears remains
    // at 1.
    console::clear_screen(screen);
    EXPECT_EQ(display.clear_terminal_count, 1);
    console::close_screen(screen);
    // The second close finds nothing open and must not give the screen back twice.
    console::close_screen(screen);
    EXPECT_FALSE(screen.is_open);
    EXPECT_EQ(display.give_back_count, 1);
}

TEST(TextScreenLifecycle, EveryByteAnywhereStaysInsideThePicture) {
    // Random texts of any bytes from any cursor, full rows and odd fields included; run under
    // the address sanitizer this shows that nothing is written outside the picture.
    backends::headless::HeadlessDisplay display;
    TextScreen screen{display};
    console::open_screen(screen, console::graphics_mode);
    std::string every_byte(256, '\0');
    // Built once, then copied and shuffled in each round, so a text of 256 bytes holds every value
    // exactly once, control bytes included.
    for (int byte = 0; byte < 256; ++byte) every_byte[byte] = static_cast<char>(byte);
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        screen.cursor_row = std::uniform_int_distribution<int>(1, 30)(random);
        screen.cursor_column = std::uniform_int_distribution<int>(1, 81)(random);
        std::string text = every_byte;
        std::shuffle(text.begin(), text.end(), random);
        // Shorter lengths keep a random part of the byte values. Lengths above 256 are padded with
        // NUL bytes, which are glyphs and take cells.
        text.resize(std::uniform_int_distribution<std::size_t>(0, 300)(random));
        console::print_text(screen, text, round % 2 == 0);
        // The cursor rule that every print must keep: row 1 to 30 and column 1 to 81, where 81
        // stands for a full row.
        ASSERT_GE(screen.cursor_row, 1);
        ASSERT_LE(screen.cursor_row, 30);
        ASSERT_GE(screen.cursor_column, 1);
        ASSERT_LE(screen.cursor_column, 81);
        // Called with whatever cursor the print left, column 81 included, where no cell exists to
        // draw in. The cast wraps, so the rounds go through all 256 glyphs.
        console::put_glyph(screen, static_cast<std::uint8_t>(round));
    }
    // Fields set out of range by hand are not followed outside the picture either.
    screen.cursor_row = 31, screen.cursor_column = 200, screen.colour = 99;
    console::put_glyph(screen, 'x');
    console::print_text(screen, "abc", true);
    console::new_line(screen);
    screen.cursor_row = -4, screen.cursor_column = -9;
    console::print_text(screen, every_byte, false);
    // Pixels hold colours 0 to 15, even after printing with the colour field at 99.
    for (std::uint8_t value : screen.picture) ASSERT_LT(value, 16);
}

// What the window is told to paint again: the changed region holds the cells and figures that
// took new pixels since it was last taken, and nothing that was drawn again unchanged.
struct RegionCase {
    const char* name;
    // Plain function pointers are enough, since the lambdas in the table capture nothing and
    // convert to them.
    void (*before)(TextScreen&);  // drawn before the region is taken
    void (*action)(TextScreen&);
    // The end column is exclusive: a single cell in column 1 is {row, 0, 8}. Rows are in ascending
    // order, and rows without a change are left out.
    std::vector<std::array<int, 3>> spans;  // text row, first pixel column, end pixel column
};

class ChangedRegionTest : public ::testing::TestWithParam<RegionCase> {};

// Leaves the new colour and the cursor behind. No line end is printed, so a short text does not
// scroll the screen.
void show_at(TextScreen& screen, int row, int column, int colour, std::string_view text) {
    console::locate(screen, row, column);
    console::set_colour(screen, colour);
    console::print_text(screen, text, false);
}

TEST_P(ChangedRegionTest, HoldsWhatTookNewPixels) {
    backends::headless::HeadlessDisplay display;
    TextScreen screen{display};
    console::open_screen(screen, console::graphics_mode);
    GetParam().before(screen);
    // Stands in for the window taking the region: what opening and the preparation drew no longer
    // counts.
    screen.changed = console::ChangedRegion{};
    const int told = display.picture_changed_count;
    GetParam().action(screen);
    std::vector<std::array<int, 3>> spans;
    for (int row = 0; row < console::text_rows; ++row) {
        const auto& span = screen.changed.rows[static_cast<std::size_t>(row)];
        // The array counts rows from 0 and the expected spans from 1. A row whose left is not
        // below its right holds no change.
        if (span.left < span.right) spans.push_back({row + 1, span.left, span.right});
    }
    EXPECT_EQ(spans, GetParam().spans);
    // Notice and region must agree: the display hears of a change exactly when some row has a
    // span.
    EXPECT_EQ(display.picture_changed_count > told, !spans.empty());
}

void nothing(TextScreen&) {}
// Leaves "ab" in colour 4 and "c" in colour 14 on row 5, the state in which the newest letter
// still stands out from the rest.
void typed_two(TextScreen& screen) {
    show_at(screen, 5, 1, 4, "ab");
    show_at(screen, 5, 3, 14, "c");
}

// Full-width spans for rows 1 to last: 29 for a scroll, which leaves row 30 alone, and 30 for a
// clear.
std::vector<std::array<int, 3>> all_rows(int last) {
    std::vector<std::array<int, 3>> rows;
    for (int row = 1; row <= last; ++row) rows.push_back({row, 0, console::picture_width});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedRegionTest,
    ::testing::Values(
        RegionCase{
            "same_text_again", typed_two, [](TextScreen& s) { show_at(s, 5, 1, 4, "ab"); }, {}},
        RegionCase{"typist_step_two_cells",
                   typed_two,
                   [](TextScreen& s) {
                       // The new "d" changes pixels 24 to 32. Printing "abc" in colour 4 then
                       // changes only "c", pixels 16 to 24, because "a" and "b" already look like
                       // that. Together they make one span from 16 to 32.
                       show_at(s, 5, 4, 14, "d");
                       show_at(s, 5, 1, 4, "abc");
                   },
                   {{5, 16, 32}}},
        RegionCase{"new_colour_same_glyph",
                   typed_two,
                   [](TextScreen& s) { show_at(s, 5, 1, 2, "a"); },
                   {{5, 0, 8}}},
        RegionCase{
            "space_over_blank", nothing, [](TextScreen& s) { show_at(s, 7, 10, 4, "   "); }, {}},
        RegionCase{"scroll", nothing,
                   [](TextScreen& s) {
                       // The picture is blank, so no pixel gets a new value, yet the rows a scroll
                       // moves are reported at full width.
                       console::locate(s, 29, 1);
                       console::new_line(s);
                   },
                   all_rows(29)},
        RegionCase{"clear", typed_two, [](TextScreen& s) { console::clear_screen(s); },
                   all_rows(console::text_rows)},
        RegionCase{
            "line_figure",
            nothing,
            [](TextScreen& s) {
                // From y 20 to 40 the line crosses rows 2 and 3. Both rows get the x range of the
                // whole figure, not just of the part inside them, and the end is 101 because
                // column 100 is drawn.
                console::draw_line(s, console::FigurePoint{10, 20}, console::FigurePoint{100, 40});
            },
            {{2, 10, 101}, {3, 10, 101}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
