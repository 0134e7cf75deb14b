// Whole sessions of the page loop in virtual time, checked on the picture: page breaks, the
// end of the text and the restart, pause lines, cut lines, the prompts' keys, the missing file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "presenter/delay.h"
#include "presenter/screen_texts.h"
#include "support/screen_reader.h"
#include "support/session.h"

namespace {

using namespace std::chrono_literals;
using presenter::end_of_text_message;
using presenter::file_missing_message;
using presenter::page_prompt;
using test_support::Session;
namespace keys = test_support::keys;

constexpr int first_text_row = 4;
constexpr int prompt_row = 27;
constexpr int message_colour = 10;
constexpr int typed_colour = 4;
// One delay unit at the start speed of 300: 16,666 steps of 4 µs.
constexpr std::chrono::nanoseconds unit_at_300{16'666 * 4'000};

std::string text_of(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

std::vector<std::string> numbered_lines(int count) {
    std::vector<std::string> lines;
    for (int n = 1; n <= count; ++n) lines.push_back("Rivi " + std::to_string(n));
    return lines;
}

// The end-of-text message stands on `row` from column 1, in light green.
void expect_end_message_on(const Session& session, int row) {
    EXPECT_EQ(session.text(row, 1, static_cast<int>(end_of_text_message.size())),
              end_of_text_message)
        << "row " << row;
    EXPECT_EQ(session.colour(row, 1), message_colour);
}

TEST(ScreenTexts, HaveTheirByteLengths) {
    EXPECT_EQ(page_prompt.size(), 74u);
    EXPECT_EQ(end_of_text_message.size(), 78u);
    EXPECT_EQ(file_missing_message.size(), 57u);
}

// Where the end-of-text message lands: right below the last printed line of the last page,
// whatever empty or pause lines follow it; on row 3 when the page printed nothing.
struct EndCase {
    const char* name;
    std::vector<std::string> lines;
    int enters;         // ENTERs at page prompts before the end comes
    int message_row;    // where the end-of-text message must stand
    int last_text_row;  // the last row holding text of the last page (0: none)
    friend void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }
};

class EndOfText : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndOfText, MessageStandsBelowTheLastPrintedLine) {
    const EndCase& c = GetParam();
    Session session(text_of(c.lines));
    for (int i = 0; i < c.enters; ++i) session.key_on_wait(keys::enter);
    const test_support::SessionEnd end = session.run();
    ASSERT_FALSE(end.ended) << "the program ended instead of waiting at the end of the text";
    EXPECT_EQ(session.presenter.state.page, static_cast<float>(c.enters + 1));
    expect_end_message_on(session, c.message_row);
    if (c.last_text_row > 0) {
        EXPECT_EQ(session.colour(c.last_text_row, 1), typed_colour);
    }
    for (int row = c.message_row + 1; row <= 30; ++row) {
        EXPECT_EQ(session.row(row), "") << "row " << row;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, EndOfText,
    ::testing::Values(EndCase{"EmptyFile", {}, 0, 3, 0},
                      EndCase{"ExactlyOnePage", numbered_lines(22), 1, 3, 0},
                      EndCase{"ShortLastPage", numbered_lines(25), 1, 7, 6},
                      EndCase{
                          "TrailingEmptyAndPauseLines", {"eka", "toka", "", "TAUKO", ""}, 0, 6, 5},
                      EndCase{"OnlyPauseLines", {"TAUKO", "TAUKO"}, 0, 3, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PageLoop, ScreenStaysBlankDuringTheStartUpPause) {
    Session session(text_of({"Rivi"}));
    bool blank_in_pause = false;
    bool sampled = false;
    session.clock.add_periodic(1'000'000'000, 1, [&] {
        if (sampled) return;
        sampled = true;
        blank_in_pause = session.screen.is_open;
        for (const std::uint8_t colour : session.picture()) blank_in_pause &= colour == 0;
    });
    ASSERT_FALSE(session.run().ended);
    EXPECT_TRUE(sampled);
    EXPECT_TRUE(blank_in_pause);
    EXPECT_EQ(session.row(first_text_row), "Rivi");
}

TEST(PageLoop, FullPageEndsWithThePrompt) {
    Session session(text_of(numbered_lines(23)));
    ASSERT_FALSE(session.run().ended);
    EXPECT_EQ(session.row(first_text_row), "Rivi 1");
    EXPECT_EQ(session.row(first_text_row + 21), "Rivi 22");
    EXPECT_EQ(session.row(26), "");
    EXPECT_EQ(session.text(prompt_row, 1, 74), page_prompt);
    EXPECT_EQ(session.colour(prompt_row, 1), message_colour);
}

TEST(PageLoop, EnterAtThePagePromptShowsTheNextPage) {
    Session session(text_of(numbered_lines(23)));
    session.key_on_wait(keys::enter);
    ASSERT_FALSE(session.run().ended);
    EXPECT_EQ(session.presenter.state.page, 2);
    EXPECT_EQ(session.row(first_text_row), "Rivi 23");
    expect_end_message_on(session, first_text_row + 1);
    EXPECT_EQ(session.row(prompt_row), "");
}

TEST(PageLoop, PauseMarkerOnlyWhenExact) {
    Session session(text_of({"tauko", "TAUKO ", " TAUKO", "TAUKO", "Tauko"}));
    ASSERT_FALSE(session.run().ended);
    EXPECT_EQ(session.row(4), "tauko");
    EXPECT_EQ(session.text(5, 1, 6), "TAUKO ");
    EXPECT_EQ(session.row(6), " TAUKO");
    EXPECT_EQ(session.row(7), "");
    EXPECT_EQ(session.row(8), "Tauko");
    expect_end_message_on(session, 9);
}

TEST(PageLoop, LongLinesAreCutTo79Characters) {
    const std::string seventy_nine(79, 'x');
    Session session(text_of({seventy_nine + "YZ", seventy_nine + std::string(200, 'q'), "ok"}));
    ASSERT_FALSE(session.run().ended);
    EXPECT_EQ(session.row(4), seventy_nine);
    EXPECT_EQ(session.row(5), seventy_nine);
    EXPECT_EQ(session.row(6), "ok");
    expect_end_message_on(session, 7);
}

TEST(PageLoop, EnterAtTheEndRestartsAtPageOneKeepingTheSpeed) {
    // Two pages; the right arrow while line 1 is typed raises the speed to 400.
    Session session(text_of(numbered_lines(30)));
    session.key_at(1400ms, keys::right);
    session.key_on_wait(keys::enter);   // page 2
    session.key_on_wait(keys::enter);   // end of text: start again
    ASSERT_FALSE(session.run().ended);  // waits at the page prompt of page 1 again
    EXPECT_EQ(session.presenter.state.page, 1);
    EXPECT_EQ(session.presenter.state.speed, 400);
    EXPECT_EQ(session.row(first_text_row), "Rivi 1");
    EXPECT_EQ(session.row(first_text_row + 21), "Rivi 22");
    EXPECT_EQ(session.text(prompt_row, 1, 74), page_prompt);
}

TEST(PageLoop, OtherKeysAtThePromptsAreIgnored) {
    Session session(text_of(numbered_lines(23)));
    for (const console::KeyPress press : {keys::letter_a, keys::space, keys::f1, keys::left}) {
        session.key_on_wait(press);
    }
    session.key_on_wait(keys::enter);
    for (const console::KeyPress press : {keys::letter_a, keys::right, keys::space}) {
        session.key_on_wait(press);
    }
    session.key_on_wait(keys::esc);
    const test_support::SessionEnd end = session.run();
    EXPECT_TRUE(end.ended);
    EXPECT_EQ(session.clock.keys_left(), 0u);  // no key but ESC ended it
    EXPECT_EQ(session.presenter.state.page, 2);
    EXPECT_EQ(session.presenter.state.speed, 300);
    EXPECT_EQ(session.presenter.state.sound_on, 0);
    expect_end_message_on(session, first_text_row + 1);
}

// A file of pause lines only: the start-up pause, then one pause per line; a key shortens the
// pause it falls into (the unit it arrives in still runs out) and is dropped.
struct PauseCase {
    const char* name;
    std::vector<std::chrono::milliseconds> key_times;
    int units;  // delay units until the end-of-text prompt
    friend void PrintTo(const PauseCase& c, std::ostream* out) { *out << c.name; }
};

class Pause : public ::testing::TestWithParam<PauseCase> {};

TEST_P(Pause, KeyEndsThePauseAfterTheUnitItCameIn) {
    const PauseCase& c = GetParam();
    Session session(text_of({"TAUKO", "TAUKO"}));
    for (const auto at : c.key_times) session.key_at(at, keys::enter);
    ASSERT_FALSE(session.run().ended);
    EXPECT_EQ(session.clock.now(), c.units * unit_at_300);
    EXPECT_EQ(session.presenter.state.page, 1);  // no ENTER reached the end-of-text prompt
    expect_end_message_on(session, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Pause,
    ::testing::Values(PauseCase{"NoKey", {}, 60}, PauseCase{"KeyBeforeTheStartUpPause", {0ms}, 41},
                      PauseCase{"KeyInThirdUnitOfFirstLine", {1333ms + 150ms}, 43},
                      PauseCase{"KeyInEachPause", {10ms, 207ms, 337ms}, 1 + 3 + 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PageLoop, MissingFileShowsItsMessageAndAnyKeyEnds) {
    Session session(std::nullopt);
    session.key_on_wait(keys::letter_a);
    const test_support::SessionEnd end = session.run();
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.exit_status, 1);
    EXPECT_EQ(session.row(1), file_missing_message);
    EXPECT_EQ(session.colour(1, 1), message_colour);
    for (int row = 2; row <= 30; ++row) EXPECT_EQ(session.row(row), "") << "row " << row;
    EXPECT_EQ(session.display.give_back_count, 1);
    EXPECT_EQ(session.terminal.output, "");
}

TEST(PageLoop, VanishedFileShowsTheEndMessageOneRowLowerAtEachEnter) {
    Session session(text_of({"abc"}));
    bool removed = false;
    session.clock.add_periodic(3'000'000'000, 1, [&] {
        if (!removed) session.remove_text();
        removed = true;
    });
    session.key_at(5s, keys::enter);
    session.key_at(6s, keys::enter);
    session.key_at(7s, keys::enter);
    ASSERT_FALSE(session.run().ended);
    EXPECT_EQ(session.row(first_text_row), "abc");
    for (int row = 5; row <= 8; ++row) expect_end_message_on(session, row);
    EXPECT_EQ(session.row(9), "");
}

// ESC ends the program at once wherever it is pressed, through the orderly end.
struct EscCase {
    const char* name;
    std::vector<std::string> lines;
    int enters_first;
    bool while_typing;
    friend void PrintTo(const EscCase& c, std::ostream* out) { *out << c.name; }
};

class Esc : public ::testing::TestWithParam<EscCase> {};

TEST_P(Esc, EndsTheProgramWithTheScreenGivenBack) {
    const EscCase& c = GetParam();
    Session session(text_of(c.lines));
    for (int i = 0; i < c.enters_first; ++i) session.key_on_wait(keys::enter);
    if (c.while_typing) {
        session.key_at(1500ms, keys::esc);
    } else {
        session.key_on_wait(keys::esc);
    }
    const test_support::SessionEnd end = session.run();
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.exit_status, 0);
    EXPECT_EQ(session.display.give_back_count, 1);
    EXPECT_FALSE(session.screen.is_open);
    EXPECT_EQ(session.reader.descriptor, -1);
    EXPECT_EQ(session.terminal.output, "");
    if (c.while_typing) {
        EXPECT_NE(session.row(first_text_row), c.lines[0]);  // the line was never finished
    }
}

INSTANTIATE_TEST_SUITE_P(
    Prompts, Esc,
    ::testing::Values(
        EscCase{"AtThePagePrompt", numbered_lines(23), 0, false},
        EscCase{"AtTheEndOfTextPrompt", numbered_lines(23), 1, false},
        EscCase{"AtTheEndOfTextPromptOfAnEmptyFile", {}, 0, false},
        EscCase{"WhileALineIsTyped", {"Pitka rivi, jota kirjoitetaan hitaasti"}, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The delay unit: floor(5,000,000 / speed) steps of 4 µs, in single precision.
TEST(DelayUnit, LastsItsCountOfStepsAtEachSpeed) {
    const struct {
        float speed;
        std::int64_t steps;
    } cases[] = {{50, 100'000}, {300, 16'666}, {2560, 1'953}, {150, 33'333}, {2460, 2'032}};
    for (const auto& c : cases) {
        Session session("");
        session.presenter.state.speed = c.speed;
        presenter::char_delay(session.presenter);
        EXPECT_EQ(session.clock.now(), std::chrono::nanoseconds(c.steps * 4'000)) << c.speed;
    }
}

// Work between units (printing) does not add to the pace, unless it took more than a unit.
TEST(DelayUnit, KeepsThePaceAcrossTheWorkBetweenUnits) {
    const struct {
        std::chrono::nanoseconds work;
        std::chrono::nanoseconds second_deadline;
    } cases[] = {
        {0ms, 2 * unit_at_300},
        {10ms, 2 * unit_at_300},
        {unit_at_300, 2 * unit_at_300},
        {unit_at_300 + 1ms, 2 * unit_at_300 + 1ms + unit_at_300},
        {5s, unit_at_300 + 5s + unit_at_300},
    };
    for (const auto& c : cases) {
        Session session("");
        session.presenter.state.speed = 300;
        presenter::char_delay(session.presenter);
        session.clock.advance(c.work);
        presenter::char_delay(session.presenter);
        EXPECT_EQ(session.clock.now(), std::max(c.second_deadline, unit_at_300 + c.work))
            << c.work.count();
    }
}

// A wait for a key (a prompt) starts the pace afresh: however soon after the last unit the key
// comes, the unit after it lasts a whole unit (a pause at the top of the next page included).
TEST(DelayUnit, AfterAWaitForAKeyTheFirstUnitIsWhole) {
    const std::chrono::nanoseconds answer_times[] = {0ns, 1ms, 10ms, unit_at_300 - 1ms};
    for (const std::chrono::nanoseconds answered : answer_times) {
        Session session("");
        session.presenter.state.speed = 300;
        presenter::char_delay(session.presenter);
        session.clock.advance(answered);
        console::push_key(session.keys, keys::enter);
        ASSERT_EQ(presenter::wait_for_prompt_key(session.presenter), "\r");
        const std::chrono::nanoseconds asked = session.clock.now();
        console::push_key(session.keys, keys::letter_a);  // already waiting: one unit of pause
        presenter::pause(session.presenter);
        EXPECT_EQ(session.clock.now() - asked, unit_at_300) << answered.count();
    }
}

}  // namespace

namespace {

// Whatever the file holds, the program shows one of its own screens and ends on ESC.
TEST(BadInput, EveryFileLeadsToTheProgramsOwnScreens) {
    std::string all_bytes;
    for (int round = 0; round < 3; ++round) {
        for (int byte = 0; byte < 256; ++byte) all_bytes += static_cast<char>(byte);
    }
    const struct {
        const char* name;
        std::function<void(Session&)> prepare;
        int exit_status;  // 1 where the text counts as missing
    } cases[] = {
        {"every byte value", [&](Session& s) { s.write_text(all_bytes); }, 0},
        {"one line of 100000 bytes", [](Session& s) { s.write_text(std::string(100'000, 'x')); },
         0},
        {"a directory of that name",
         [](Session& s) { std::filesystem::create_directory(s.directory() / "teksti.txt"); }, 1},
        {"an upper-case name",
         [](Session& s) {
             std::ofstream(s.directory() / "TEKSTI.TXT", std::ios::binary) << "Rivi\r\n";
         },
         0},
    };
    for (const auto& c : cases) {
        Session session(std::nullopt);
        c.prepare(session);
        session.key_on_wait(keys::esc);
        const test_support::SessionEnd end = session.run();
        ASSERT_TRUE(end.ended) << c.name;
        EXPECT_EQ(end.exit_status, c.exit_status) << c.name;
        EXPECT_EQ(session.terminal.output, "") << c.name;
        bool message_seen = false;
        for (int row = 1; row <= 30; ++row) {
            const std::string shown = session.row(row);
            message_seen |= shown.starts_with("Teksti loppui,") ||
                            shown.starts_with("Tiedostoa Teksti.txt") ||
                            shown.starts_with("Paina ENTER");
        }
        EXPECT_TRUE(message_seen) << c.name;
    }
}

TEST(BadInput, FileChangedBeforeARestartIsReadAnew) {
    Session session(text_of({"vanha"}));
    bool changed = false;
    session.clock.add_periodic(4'000'000'000, 1, [&] {
        if (!changed) session.write_text(text_of({"uusi", "toinen"}));
        changed = true;
    });
    session.key_at(5s, keys::enter);
    ASSERT_FALSE(session.run().ended);
    EXPECT_EQ(session.row(first_text_row), "uusi");
    EXPECT_EQ(session.row(first_text_row + 1), "toinen");
    expect_end_message_on(session, first_text_row + 2);
}

}  // namespace
