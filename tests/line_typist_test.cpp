// The line typist in virtual time: what the row shows during every delay unit, which keys it
// takes when, the speed and click rules, and the clicks it queues.

#include "presenter/line_typist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "console/font.h"
#include "console/keys/key_queue.h"
#include "console/screen/screen_text.h"
#include "console/screen/text_screen.h"
#include "console/tones/tone_player.h"
#include "console/tones/tone_records.h"
#include "console/tones/tone_ring.h"
#include "console/tones/tone_service.h"
#include "console/tones/tones.h"
#include "presenter/delay.h"
#include "presenter/error_routing.h"
#include "support/pass_through_files.h"
#include "support/screen_reader.h"
#include "support/session.h"
#include "text_source/system_files.h"

namespace {

namespace keys = test_support::keys;

constexpr int typing_row = 4;
constexpr int start_column = 1;
constexpr int red = 4;
constexpr int yellow = 14;
constexpr float start_speed = 300;
constexpr int gauge_probe_y = 25;  // a pixel row inside the speed bar

// Hands every sleep of the typist to the session's virtual clock, after letting the test look at
// the screen: each sleep is one delay unit, so the test sees the row as the reader sees it for
// that unit, whatever its length.
class UnitWatchingClock final : public console::Clock {
public:
    UnitWatchingClock(backends::headless::VirtualClock& inner, std::function<void()> at_unit)
        : inner_(inner), at_unit_(std::move(at_unit)) {}
    console::Nanoseconds now() override { return inner_.now(); }
    void sleep_until(console::Nanoseconds deadline) override {
        at_unit_();
        inner_.sleep_until(deadline);
    }
    void wait_for_key() override { inner_.wait_for_key(); }

private:
    backends::headless::VirtualClock& inner_;
    std::function<void()> at_unit_;
};

// The typing row and the click count at the start of one delay unit.
struct UnitView {
    std::string text;
    std::vector<int> colours;  // per cell from column 1
    std::size_t clicks = 0;    // records queued so far
    bool gauge_drawn = false;
    int gauge_end = 0;           // the rightmost red pixel of the bar
    bool bar_start_lit = false;  // the bar's leftmost pixel is red
    std::shared_ptr<const console::Picture> picture;
};

class LineTypist : public ::testing::Test {
protected:
    void SetUp() override {
        console::open_screen(session.screen, console::graphics_mode);
        console::init_tones(clicks);
        presenter.state.speed = start_speed;
    }

    // Types `line`; `keys_at_unit` gives a key pressed during the delay unit of that number (from
    // 1), so the pass right after that unit takes it. views[k] is the row during unit k + 1, that
    // is after pass k.
    void type(std::string_view line, int row = typing_row) {
        watched_row = row;
        presenter::type_line(presenter, presenter::line_glyphs(presenter, line), row, start_column);
    }
    std::size_t clicks_queued() { return console::queued_entries(clicks).size(); }

    UnitView look(int row) {
        UnitView view;
        view.text = session.text(row, 1, console::text_columns);
        for (int column = 1; column <= console::text_columns; ++column) {
            view.colours.push_back(session.colour(row, column));
        }
        view.clicks = clicks_queued();
        const auto& picture = session.picture();
        constexpr int bar_left = 501;
        constexpr int bar_right = 629;
        for (int x = bar_left; x <= bar_right; ++x) {
            if (picture[gauge_probe_y * console::picture_width + x] == red) view.gauge_end = x;
        }
        view.gauge_drawn = view.gauge_end != 0;
        view.bar_start_lit = picture[gauge_probe_y * console::picture_width + bar_left] == red;
        view.picture = std::make_shared<const console::Picture>(picture);
        return view;
    }

    void at_unit() {
        ++units;
        views.push_back(look(watched_row));
        if (auto key = keys_at_unit.find(units); key != keys_at_unit.end()) {
            console::push_key(session.keys, key->second);
        }
    }

    test_support::Session session{""};
    // No tone output: queued clicks stay in the ring, where the test counts them.
    console::ToneService clicks;
    UnitWatchingClock clock{session.clock, [this] { at_unit(); }};
    presenter::Presenter presenter{presenter::make_presenter(
        session.screen, session.keys, clicks, clock, session.terminal, session.reader)};
    std::map<int, console::KeyPress> keys_at_unit;
    std::vector<UnitView> views;
    int units = 0;
    int watched_row = typing_row;
};

// The row during unit k (from 0): the first k characters red, character k + 1 yellow; a space
// shows as a blank cell. With all of it typed the whole line is red.
void expect_typed(const UnitView& view, std::string_view line, std::size_t typed, int unit) {
    SCOPED_TRACE("unit " + std::to_string(unit));
    const std::string blank(console::text_columns, ' ');
    const std::size_t shown = typed == 0 ? 0 : std::min(typed + 1, line.size());
    EXPECT_EQ(view.text, std::string(line.substr(0, shown)) + blank.substr(shown));
    for (std::size_t cell = 0; cell < console::text_columns; ++cell) {
        int expected = test_support::blank_cell;
        if (cell < shown && line[cell] != ' ') expected = cell < typed ? red : yellow;
        EXPECT_EQ(view.colours[cell], expected) << "cell " << cell + 1;
    }
}

TEST_F(LineTypist, EachUnitShowsTheTypedPartRedAndTheNextCharacterYellow) {
    const std::string line = "Hei, maailma!";
    type(line);
    ASSERT_EQ(views.size(), line.size());  // one delay unit per character
    for (std::size_t unit = 0; unit < views.size(); ++unit) {
        expect_typed(views[unit], line, unit, static_cast<int>(unit));
    }
    expect_typed(look(typing_row), line, line.size(), -1);
    EXPECT_EQ(session.screen.cursor_row, typing_row + 1);
    EXPECT_EQ(session.screen.cursor_column, 1);
    const auto unit_at_300 = std::chrono::microseconds(16'666 * 4);
    EXPECT_EQ(session.clock.now(), unit_at_300 * static_cast<int>(line.size()));
}

// Reduced motion on the page: the line comes whole where its first letter would, and takes as
// many units as typing it would.
TEST_F(LineTypist, WholeLinesAppearAtTheFirstUnitAndKeepTheirTime) {
    presenter.whole_lines = true;
    const std::string line = "Hei, maailma!";
    type(line);
    ASSERT_EQ(views.size(), line.size());
    expect_typed(views[0], line, 0, 0);
    for (std::size_t unit = 1; unit < views.size(); ++unit) {
        expect_typed(views[unit], line, line.size(), static_cast<int>(unit));
    }
    expect_typed(look(typing_row), line, line.size(), -1);
    EXPECT_EQ(session.screen.cursor_row, typing_row + 1);
    EXPECT_EQ(session.screen.cursor_column, 1);
    const auto unit_at_300 = std::chrono::microseconds(16'666 * 4);
    EXPECT_EQ(session.clock.now(), unit_at_300 * static_cast<int>(line.size()));
}

TEST_F(LineTypist, OneCharacterIsRedAtOnceWithoutDelayKeyOrClick) {
    presenter.state.sound_on = 1;
    console::push_key(session.keys, keys::esc);
    type("x");
    EXPECT_TRUE(views.empty());
    EXPECT_EQ(session.text(typing_row, 1, 2), "x ");
    EXPECT_EQ(session.colour(typing_row, 1), red);
    EXPECT_EQ(session.screen.cursor_row, typing_row + 1);
    EXPECT_EQ(session.screen.cursor_column, 1);
    EXPECT_EQ(keys_waiting(session.keys), 1u);  // the key waits for someone else
    EXPECT_EQ(clicks_queued(), 0u);
}

TEST_F(LineTypist, EmptyLinePrintsNothingAndLeavesTheCursor) {
    console::locate(session.screen, 7, 12);
    console::push_key(session.keys, keys::esc);
    type("");
    EXPECT_TRUE(views.empty());
    EXPECT_TRUE(test_support::cell_is_blank(session.picture(), typing_row, 1));
    EXPECT_EQ(session.screen.cursor_row, 7);
    EXPECT_EQ(session.screen.cursor_column, 12);
    EXPECT_EQ(keys_waiting(session.keys), 1u);
}

TEST_F(LineTypist, EnterFinishesTheLineAtOnceAndTheNextLineTypesNormally) {
    presenter.state.sound_on = 1;
    keys_at_unit[3] = keys::enter;
    type("abcdefgh");
    ASSERT_EQ(views.size(), 3u);  // no further unit, not even the closing one
    const std::size_t clicks_before_enter = views.back().clicks;
    EXPECT_EQ(session.text(typing_row, 1, 9), "abcdefgh ");
    for (int column = 1; column <= 8; ++column) EXPECT_EQ(session.colour(typing_row, column), red);
    EXPECT_EQ(clicks_queued(), clicks_before_enter);  // the pass that read ENTER clicks no more
    EXPECT_EQ(session.screen.cursor_row, typing_row + 1);
    EXPECT_EQ(session.screen.cursor_column, 1);

    views.clear();
    type("xyz", typing_row + 1);
    EXPECT_EQ(views.size(), 3u);
    EXPECT_EQ(session.text(typing_row + 1, 1, 3), "xyz");
}

TEST_F(LineTypist, EscEndsTheProgramInThePassThatReadsIt) {
    keys_at_unit[4] = keys::esc;
    EXPECT_THROW(type("abcdefgh"), presenter::EndProgram);
    ASSERT_EQ(views.size(), 4u);
    // What the fourth unit showed is all there is: the rest of the line is never typed.
    EXPECT_EQ(session.text(typing_row, 1, 9), "abcd     ");
    EXPECT_EQ(session.colour(typing_row, 4), yellow);
}

// The records queued by pass i are views[i].clicks - views[i - 1].clicks; the closing step's
// are what comes after the last unit starts.
std::vector<std::size_t> clicks_per_pass(const std::vector<UnitView>& views, std::size_t final) {
    std::vector<std::size_t> passes;
    for (std::size_t unit = 1; unit < views.size(); ++unit) {
        passes.push_back(views[unit].clicks - views[unit - 1].clicks);
    }
    passes.push_back(final - views.back().clicks);  // the closing step and the finishing step
    return passes;
}

TEST_F(LineTypist, SpaceTogglesClicksFromThePassThatReadsIt) {
    // Passes 1 to 7 bring "b", " ", "c", "d", "e", " ", "f"; then the closing step.
    const std::string line = "ab cde f";
    keys_at_unit[2] = keys::space;  // on from pass 2, whose next character is the space
    keys_at_unit[5] = keys::space;  // off from pass 5
    type(line);
    ASSERT_EQ(views.size(), line.size());
    const std::vector<std::size_t> expected{0, 1, 2, 2, 0, 0, 0, 0};
    EXPECT_EQ(clicks_per_pass(views, clicks_queued()), expected);
    EXPECT_EQ(presenter.state.sound_on, 0);

    for (const console::ToneEntry& entry : console::queued_entries(clicks)) {
        EXPECT_EQ(entry, (console::ToneEntry{1, 6, 760}));
    }
}

TEST_F(LineTypist, SoundOnAnyValueButOneCountsAsOffAndSpaceMakesItOne) {
    presenter.state.sound_on = 2;
    keys_at_unit[1] = keys::space;
    type("ab");
    EXPECT_EQ(presenter.state.sound_on, 1);
    EXPECT_EQ(clicks_per_pass(views, clicks_queued()), (std::vector<std::size_t>{2, 0}));
}

struct SpeedCase {
    float before;
    console::KeyPress key;
    float after;
};

TEST_F(LineTypist, ArrowsStepTheSpeedWithinItsLimits) {
    const SpeedCase cases[] = {
        {100, keys::left, 50},     {50, keys::left, 50},     {50, keys::right, 150},
        {2500, keys::right, 2560}, {2560, keys::left, 2460}, {300, keys::letter_a, 300},
        {300, keys::f1, 300},
    };
    for (const SpeedCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + " -> " + std::to_string(c.after));
        presenter.state.speed = c.before;
        keys_at_unit = {{1, c.key}};
        units = 0;
        type("ab");
        EXPECT_EQ(presenter.state.speed, c.after);
        EXPECT_EQ(presenter.state.previous_speed, c.after);
    }
}

TEST_F(LineTypist, KeysWaitingAreTakenOnePerPass) {
    console::push_key(session.keys, keys::right);
    console::push_key(session.keys, keys::right);
    console::push_key(session.keys, keys::right);
    type("ab");  // one pass: one key
    EXPECT_EQ(presenter.state.speed, 400);
    EXPECT_EQ(keys_waiting(session.keys), 2u);
}

TEST_F(LineTypist, GaugeIsDrawnOnTheFirstPassOfTheRunAndWhenTheSpeedChanges) {
    keys_at_unit[3] = keys::right;
    type("abcde");
    ASSERT_EQ(views.size(), 5u);
    EXPECT_FALSE(views[0].gauge_drawn);  // before the first pass
    EXPECT_EQ(views[1].gauge_end, 516);  // speed 300: 300 / 20 + 501
    EXPECT_EQ(views[3].gauge_end, 521);  // speed 400 from pass 3

    // With the gauge up to date, the typist leaves it alone until the speed changes: a mark
    // painted into the bar survives passes without a change.
    session.screen.picture[gauge_probe_y * console::picture_width + 501] = 0;
    views.clear();
    units = 0;
    keys_at_unit = {{3, keys::left}};
    type("abcde", typing_row + 1);
    ASSERT_EQ(views.size(), 5u);
    EXPECT_FALSE(views[2].bar_start_lit);
    EXPECT_EQ(views[2].gauge_end, 521);
    EXPECT_TRUE(views[3].bar_start_lit);
    EXPECT_EQ(views[3].gauge_end, 516);
}

TEST_F(LineTypist, NordicLettersOfTheFileShowInCodePage437) {
    // The six ISO 8859-1 letters and the code page 437 spelling of a-umlaut.
    type("\xc5\xc4\xd6\xe5\xe4\xf6\x84!");
    EXPECT_EQ(session.text(typing_row, 1, 8), "\x8f\x8e\x99\x86\x84\x94\x84!");
}

// A decoded file's line (screen text): its ideographs take two cells each, typed in one delay
// unit a character, both cells in the colour of their character.
class ScreenBytesFiles final : public test_support::PassThroughFiles {
public:
    bool hands_screen_bytes() const override { return true; }
};

TEST_F(LineTypist, AWideCharacterTakesTwoCellsAndOneUnit) {
    ScreenBytesFiles files;
    session.reader.system = &files;
    const std::u32string characters = U"中a文b";
    std::string line;
    std::vector<std::size_t> first_cell;  // of each character
    for (const char32_t c : characters) {
        const console::GlyphIndex glyph = console::glyph_of_character(c);
        first_cell.push_back(console::screen_text_glyphs(line).size());
        console::append_glyph(line, glyph);
        if (const console::GlyphIndex right = console::right_half_of(glyph))
            console::append_glyph(line, right);
    }
    first_cell.push_back(console::screen_text_glyphs(line).size());
    ASSERT_EQ(first_cell.back(), 6u);
    type(line);
    ASSERT_EQ(views.size(), characters.size());  // one delay unit per character
    for (std::size_t unit = 1; unit < views.size(); ++unit) {
        SCOPED_TRACE("unit " + std::to_string(unit));
        for (std::size_t cell = 0; cell < first_cell.back(); ++cell) {
            const int expected = cell < first_cell[unit]       ? red
                                 : cell < first_cell[unit + 1] ? yellow
                                                               : test_support::blank_cell;
            EXPECT_EQ(views[unit].colours[cell], expected) << "cell " << cell + 1;
        }
    }
    for (std::size_t cell = 0; cell < first_cell.back(); ++cell)
        EXPECT_EQ(session.colour(typing_row, static_cast<int>(cell) + 1), red);
    EXPECT_TRUE(test_support::cell_shows(session.screen.picture, typing_row, 2,
                                         console::right_half_of(console::glyph_of_character(U'中')),
                                         red));
    session.reader.system = &text_source::real_system_files();
}

// The screen text of characters, both halves of a two-cell one.
std::string screen_text_of(std::u32string_view characters) {
    std::string line;
    for (const char32_t c : characters) {
        const console::GlyphIndex glyph = console::glyph_of_character(c);
        console::append_glyph(line, glyph);
        if (const console::GlyphIndex right = console::right_half_of(glyph))
            console::append_glyph(line, right);
    }
    return line;
}

constexpr int right_edge = 79;  // where a right-to-left line ends

// A Hebrew line comes in from the right edge: during each unit the letters typed so far are red
// and the next one yellow, each letter left of the one before it.
TEST_F(LineTypist, AHebrewLineIsTypedFromTheRightEdge) {
    ScreenBytesFiles files;
    session.reader.system = &files;
    const std::u32string word = U"שלום";
    type(screen_text_of(word));
    ASSERT_EQ(views.size(), word.size());
    for (std::size_t unit = 1; unit < views.size(); ++unit) {
        SCOPED_TRACE("unit " + std::to_string(unit));
        for (int column = 1; column <= console::text_columns; ++column) {
            const int letter = right_edge - column;  // the letter the column holds, from 0
            const int expected = letter < 0 || letter > static_cast<int>(unit)
                                     ? test_support::blank_cell
                                 : letter < static_cast<int>(unit) ? red
                                                                   : yellow;
            EXPECT_EQ(views[unit].colours[column - 1], expected) << "column " << column;
            if (expected != test_support::blank_cell) {
                EXPECT_TRUE(test_support::cell_shows(
                    *views[unit].picture, typing_row, column,
                    console::glyph_of_character(word[static_cast<std::size_t>(letter)]), expected))
                    << "column " << column;
            }
        }
    }
    EXPECT_EQ(test_support::cell_characters(session.screen.cells, typing_row),
              std::u32string(right_edge - word.size(), U' ') + U"םולש");
    session.reader.system = &text_source::real_system_files();
}

// Arabic letters show their joined forms, and the part typed so far is shaped as that part
// alone: the letter last typed takes its final form until the next one joins it. The cells keep
// the letters as written.
TEST_F(LineTypist, ArabicLettersJoinAsTheyAreTyped) {
    ScreenBytesFiles files;
    session.reader.system = &files;
    type(screen_text_of(U"بيت"));  // beh, yeh, teh
    ASSERT_EQ(views.size(), 3u);
    const auto shows = [&](const console::Picture& picture, int column, char32_t form, int ink) {
        return test_support::cell_shows(picture, typing_row, column,
                                        console::glyph_of_character(form), ink);
    };
    // Beh initial, yeh final, during the second unit.
    EXPECT_TRUE(shows(*views[1].picture, right_edge, U'\uFE91', red));
    EXPECT_TRUE(shows(*views[1].picture, right_edge - 1, U'\uFEF2', yellow));
    // Beh initial, yeh medial, teh final, once typed.
    EXPECT_TRUE(shows(session.screen.picture, right_edge, U'\uFE91', red));
    EXPECT_TRUE(shows(session.screen.picture, right_edge - 1, U'\uFEF4', red));
    EXPECT_TRUE(shows(session.screen.picture, right_edge - 2, U'\uFE96', red));
    EXPECT_EQ(test_support::cell_characters(session.screen.cells, typing_row),
              std::u32string(right_edge - 3, U' ') + U"تيب");
    session.reader.system = &text_source::real_system_files();
}

// A line mixing right-to-left words with numbers and Latin words follows the bidirectional
// algorithm: its first strong letter gives its direction, the runs of the other direction are
// turned within it, and the brackets of a right-to-left run are mirrored.
TEST_F(LineTypist, AMixedLineFollowsTheBidirectionalAlgorithm) {
    ScreenBytesFiles files;
    session.reader.system = &files;
    const struct {
        std::u32string written;
        std::u32string seen;  // from its first column
        int first_column;
    } cases[] = {
        {U"abc שלום 12 def", U"abc 12 םולש def", 1},
        // A number after a Latin word goes with it.
        {U"שלום abc 2024!", U"!abc 2024 םולש", right_edge - 13},
        // The cells keep the brackets as written, each showing the other's glyph.
        {U"(שלום) عدد 7", U"7 ددع )םולש(", right_edge - 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.written));
        console::clear_screen(session.screen);
        type(screen_text_of(c.written));
        const std::u32string shown =
            test_support::cell_characters(session.screen.cells, typing_row);
        EXPECT_EQ(shown,
                  std::u32string(static_cast<std::size_t>(c.first_column - 1), U' ') + c.seen);
        // The brackets show mirrored where the line reads right to left.
        if (c.written.front() == U'(') {
            EXPECT_TRUE(
                test_support::cell_shows(session.screen.picture, typing_row, right_edge, ')', red));
            EXPECT_TRUE(test_support::cell_shows(session.screen.picture, typing_row, right_edge - 5,
                                                 '(', red));
        }
    }
    session.reader.system = &text_source::real_system_files();
}

// A line whose first characters set no direction starts at the left, then moves to the right
// edge once a right-to-left letter is typed: nothing of the earlier step stays behind.
TEST_F(LineTypist, APrefixIsLaidOutAsItselfAndTheRowFollowsIt) {
    ScreenBytesFiles files;
    session.reader.system = &files;
    type(screen_text_of(U"12 אב"));
    ASSERT_EQ(views.size(), 5u);
    EXPECT_EQ(views[1].text.substr(0, 2), "12");  // "12" typed so far, left to right
    EXPECT_EQ(views[2].colours[0], red);
    // With the first letter the part reads right to left: "12 א" becomes "א 12" at the edge.
    EXPECT_EQ(views[3].colours[0], test_support::blank_cell);
    EXPECT_EQ(views[3].colours[1], test_support::blank_cell);
    EXPECT_EQ(test_support::cell_characters(session.screen.cells, typing_row),
              std::u32string(right_edge - 5, U' ') + U"בא 12");
    session.reader.system = &text_source::real_system_files();
}

TEST(LetterConversion, OnlyTheSixLettersChange) {
    std::array<int, 256> expected{};
    std::iota(expected.begin(), expected.end(), 0);
    expected[197] = 143;  // Å
    expected[196] = 142;  // Ä
    expected[214] = 153;  // Ö
    expected[229] = 134;  // å
    expected[228] = 132;  // ä
    expected[246] = 148;  // ö
    for (int byte = 0; byte < 256; ++byte) {
        EXPECT_EQ(presenter::to_code_page_437(static_cast<std::uint8_t>(byte)), expected[byte])
            << "byte " << byte;
    }
}

// The click state shows in the header, which only a new page draws.
TEST(TypingSession, SpaceTurnsClicksOnAtOnceButTheHeaderSaysSoOnTheNextPage) {
    constexpr int lines_per_page = 22;
    std::string text;
    for (int line = 0; line < lines_per_page + 1; ++line) text += "Rivi, jota kirjoitetaan.\r\n";
    test_support::Session session(text);
    constexpr auto during_first_line = std::chrono::milliseconds(2000);  // after the pause
    session.key_at(during_first_line, keys::space);
    session.key_on_wait(keys::enter);  // the page prompt

    constexpr int clicks_row = 1;
    constexpr int clicks_column = 51;  // after "Äänet:"
    std::string header_after_space;
    std::size_t clicks_heard = 0;
    session.clock.add_periodic(3'000'000'000, 1, [&] {
        if (!header_after_space.empty()) return;
        header_after_space = session.text(clicks_row, clicks_column, 6);
        clicks_heard = session.tone_output.tones_heard().size();
    });
    const test_support::SessionEnd end = session.run();
    EXPECT_FALSE(end.ended);  // waiting at the end-of-text prompt
    EXPECT_EQ(header_after_space, "Poissa");
    EXPECT_GT(clicks_heard, 0u);
    EXPECT_EQ(session.text(clicks_row, clicks_column, 6), "P\x84\x84ll\x84");
    EXPECT_EQ(session.presenter.state.sound_on, 1);
}

}  // namespace

// The delay unit after a wait for the tone player (here for room in the full ring) starts when
// the wait ended and is whole, however little of the unit the wait took; with no wait between,
// the units keep their running pace, so the printing between them does not add up.
TEST(DelayUnit, TheUnitAfterAWaitForRoomInTheRingIsWhole) {
    test_support::Session session{""};
    console::init_tones(session.tones);
    presenter::Presenter& presenter = session.presenter;
    presenter.state.speed = 2560;
    constexpr console::Nanoseconds unit{1953 * 4000};  // floor(5,000,000 / 2560) steps of 4 µs
    presenter::char_delay(presenter);
    const console::Nanoseconds first_end = session.clock.now();
    session.clock.advance(std::chrono::microseconds(500));  // printing
    presenter::char_delay(presenter);
    EXPECT_EQ(session.clock.now() - first_end, unit);

    // One click more than the ring holds: the last call waits until the first tick takes the
    // sounding click, well within one unit.
    const console::Nanoseconds before_clicks = session.clock.now();
    constexpr int ring_holds = 38;
    for (int i = 0; i < ring_holds + 1; ++i) {
        console::play_music(session.tones, "mbo4t255l64g");
    }
    const console::Nanoseconds wait_end = session.clock.now();
    ASSERT_GT(wait_end, before_clicks);
    ASSERT_LT(wait_end - before_clicks, unit);
    presenter::char_delay(presenter);
    EXPECT_EQ(session.clock.now() - wait_end, unit);
}

// A line of bells types at its speed: the typist prints the typed part again at every pass, so
// each pass rings every bell typed so far, but a bell waits only for the clicks, never for the
// beep before it, which sounds beside them (on the desktop, through the same output).
TEST(DelayUnit, ALineOfBellsTypesAtItsSpeed) {
    test_support::Session session{""};
    console::open_screen(session.screen, console::graphics_mode);
    console::init_tones(session.tones);
    session.display.on_beep = [&] { console::sound_beep(session.tones); };
    presenter::Presenter& presenter = session.presenter;
    presenter.state.speed = 300;
    presenter.state.previous_speed = 300;               // no gauge
    constexpr console::Nanoseconds unit{16666 * 4000};  // floor(5,000,000 / 300) steps of 4 µs
    const std::string bells(10, '\a');
    const console::Nanoseconds start = session.clock.now();
    presenter::type_line(presenter, presenter::line_glyphs(presenter, bells), 5, 1);
    EXPECT_EQ(session.clock.now() - start, 10 * unit);
    EXPECT_GT(session.display.beep_count, 10);
    ASSERT_FALSE(session.tone_output.tones_heard().empty());
    EXPECT_EQ(session.tone_output.tones_heard().front().divisor, console::beep_divisor);
}
