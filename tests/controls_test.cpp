// The controls of a person's presentation in whole sessions in virtual time: back, jump, Home
// and End at the ends of the text, Page Down finishing a page, the black screen and the held
// typing, the start page, checked on the picture and the clock; and the classic run, where the
// same keys still do nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "presenter/screen_texts.h"
#include "presenter/text_choice.h"
#include "support/session.h"

namespace {

using namespace std::chrono_literals;
using test_support::Session;
namespace keys = test_support::keys;

constexpr console::KeyPress page_down{0, 81};
constexpr console::KeyPress page_up{0, 73};
constexpr console::KeyPress home{0, 71};
constexpr console::KeyPress end{0, 79};
constexpr console::KeyPress black{'b', 48};
constexpr console::KeyPress period{'.', 52};
constexpr console::KeyPress hold{'p', 25};
constexpr console::KeyPress pause_key{0, 69};
constexpr console::KeyPress digit(char d) {
    return {static_cast<std::uint8_t>(d), static_cast<std::uint8_t>(d == '0' ? 11 : d - '0' + 1)};
}

constexpr int first_text_row = 4;
constexpr int prompt_row = 27;

// `pages` pages of 22 lines and `extra` lines after them, each line naming its page.
std::string pages_text(int pages, int extra = 0) {
    std::string text;
    for (int line = 0; line < pages * presenter::lines_per_page + extra; ++line) {
        text += "Sivu " + std::to_string(line / presenter::lines_per_page + 1) + " rivi " +
                std::to_string(line % presenter::lines_per_page + 1) + "\r\n";
    }
    return text;
}

struct Outcome {
    console::Picture picture;
    float page = 0;
    std::chrono::milliseconds elapsed{0};
    bool ended = false;
};

// A session of a person's presentation (or the classic run's, `controls` false) on `text`, with
// `keys` given one at each prompt and `timed` keys at their moments.
Outcome present(
    const std::string& text, const std::vector<console::KeyPress>& prompt_keys,
    const std::vector<std::pair<std::chrono::milliseconds, console::KeyPress>>& timed = {},
    bool controls = true, const std::function<void(Session&)>& adjust = {}) {
    Session session(text);
    session.presenter.book.enabled = controls;
    if (adjust) adjust(session);
    for (const console::KeyPress press : prompt_keys) session.key_on_wait(press);
    for (const auto& [at, press] : timed) session.key_at(at, press);
    const test_support::SessionEnd end = session.run();
    EXPECT_EQ(session.clock.keys_left(), 0u);
    return {session.picture(), session.presenter.state.page, session.elapsed(), end.ended};
}

std::string first_line(const Outcome& outcome) {
    Session reader(std::nullopt);
    reader.screen.picture = outcome.picture;
    return reader.row(first_text_row);
}

// Where a walk through the pages ends: the page on screen, the picture it shows and whether it
// was shown whole (no time passed after the last key) or typed.
struct WalkCase {
    const char* name;
    int pages, extra;  // the text
    std::vector<console::KeyPress> keys;
    float page;                           // where it stands at the end
    std::vector<console::KeyPress> same;  // the keys that reach the same page, typed
    bool whole;                           // the last page came at once
    friend void PrintTo(const WalkCase& c, std::ostream* out) { *out << c.name; }
};

class Walk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(Walk, EndsOnThePageAsItStoodAtItsPrompt) {
    const WalkCase& c = GetParam();
    const std::string text = pages_text(c.pages, c.extra);
    const Outcome walked = present(text, c.keys);

    const Outcome typed = present(text, c.same);
    ASSERT_FALSE(walked.ended);
    EXPECT_EQ(walked.page, c.page);
    EXPECT_EQ(typed.page, c.page);
    EXPECT_TRUE(walked.picture == typed.picture)
        << "page " << c.page << " shows '" << first_line(walked) << "', not as it was typed";
    std::vector<console::KeyPress> before(c.keys.begin(), c.keys.end() - 1);
    const Outcome up_to_last_key = present(text, before);

    if (c.whole) {
        EXPECT_EQ(walked.elapsed, up_to_last_key.elapsed) << "the page was typed, not shown whole";
    } else {
        EXPECT_GT(walked.elapsed, up_to_last_key.elapsed + 1s) << "the page was not typed";
    }
}

const std::vector<console::KeyPress> to_page_2 = {keys::enter};
const std::vector<console::KeyPress> to_page_3 = {keys::enter, keys::enter};

INSTANTIATE_TEST_SUITE_P(
    Pages, Walk,
    ::testing::Values(
        WalkCase{"PageUpShowsThePreviousPageWhole",
                 3,
                 5,
                 {keys::enter, keys::enter, page_up},
                 2,
                 to_page_2,
                 true},
        WalkCase{"PageUpOnPageOneDoesNothing",
                 3,
                 5,
                 {keys::enter, page_up, page_up, page_up},
                 1,
                 {},
                 true},
        WalkCase{"PageDownTurnsAsEnterDoes", 3, 5, {page_down}, 2, to_page_2, false},
        WalkCase{"HomeShowsPageOneWhole", 3, 5, {keys::enter, keys::enter, home}, 1, {}, true},
        WalkCase{
            "EndTypesTheLastPage", 3, 5, {end}, 4, {keys::enter, keys::enter, keys::enter}, false},
        // A text of whole pages ends on the page after them, the end standing on it alone (so
        // nothing is typed there).
        WalkCase{"EndOfWholePagesIsThePageAfter", 2, 0, {end}, 3, to_page_3, true},
        WalkCase{"EndAtTheEndDoesNothing", 1, 3, {keys::enter, end}, 2, to_page_2, true},
        WalkCase{"PageUpFromTheEndOfTheText", 1, 3, {keys::enter, page_up}, 1, {}, true},
        WalkCase{"NumberGoesToItsPageTyped", 3, 5, {digit('3'), keys::enter}, 3, to_page_3, false},
        WalkCase{"NumberPastTheEndGoesToTheLastPage",
                 3,
                 5,
                 {digit('9'), digit('9'), page_down},
                 4,
                 {keys::enter, keys::enter, keys::enter},
                 false},
        WalkCase{"NumberZeroIsPageOne", 3, 5, {keys::enter, digit('0'), keys::enter}, 1, {}, true},
        WalkCase{
            "NumberFromTheEndOfTheText", 3, 5, {end, digit('2'), keys::enter}, 2, to_page_2, false},
        // Back to a presented page and on: presented pages come whole, the next one is typed.
        WalkCase{"PresentedPagesComeWhole",
                 3,
                 5,
                 {keys::enter, page_up, keys::enter},
                 2,
                 to_page_2,
                 true},
        WalkCase{"TypingResumesAfterThePresented",
                 3,
                 5,
                 {keys::enter, page_up, keys::enter, keys::enter},
                 3,
                 to_page_3,
                 false},
        // A jump leaves the pages between unpresented: back from it, they are shown whole.
        WalkCase{"BackFromAJumpShowsThePageWhole",
                 3,
                 5,
                 {digit('3'), keys::enter, page_up},
                 2,
                 to_page_2,
                 true},
        // Starting again at the end of the text forgets what was presented.
        WalkCase{"RestartTypesPageOneAgain", 1, 3, {keys::enter, keys::enter}, 1, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Controls, PageDownWhileTypingFinishesThePage) {
    const std::string text = pages_text(2);
    const Outcome typed = present(text, {});
    const Outcome finished = present(text, {}, {{1500ms, page_down}});
    ASSERT_FALSE(finished.ended);
    EXPECT_EQ(finished.page, 1);
    EXPECT_TRUE(finished.picture == typed.picture);
    EXPECT_LT(finished.elapsed, 2s);
    // The next press turns it.
    const Outcome turned = present(text, {}, {{1500ms, page_down}, {1600ms, page_down}});
    EXPECT_EQ(turned.page, 2);
}

TEST(Controls, BlackScreenHoldsTheTypingUntilAnyKey) {
    const std::string text = pages_text(1, 2);
    const Outcome typed = present(text, {});
    for (const console::KeyPress key : {black, period}) {
        const Outcome black_now = present(text, {}, {{1500ms, key}});
        for (const std::uint8_t colour : black_now.picture) ASSERT_EQ(colour, 0);
        // ESC only ends the black; the typing then goes on where it was.
        const Outcome back = present(text, {}, {{1500ms, key}, {9500ms, keys::esc}});
        ASSERT_FALSE(back.ended);
        EXPECT_TRUE(back.picture == typed.picture);
        EXPECT_GE(back.elapsed, typed.elapsed + 7900ms);
    }
    // At a prompt: black, then the prompt as it was.
    const Outcome at_prompt = present(text, {black, keys::letter_a});
    EXPECT_TRUE(at_prompt.picture == typed.picture);
}

TEST(Controls, HoldKeepsThePictureUntilHoldAgain) {
    const std::string text = pages_text(1, 2);
    const Outcome typed = present(text, {});
    for (const console::KeyPress key : {hold, pause_key}) {
        // Held from 1.5 s to 9.5 s; the arrow, space and ENTER meanwhile do nothing.
        const Outcome held = present(text, {},
                                     {{1500ms, key},
                                      {2000ms, keys::right},
                                      {2500ms, keys::space},
                                      {3000ms, keys::enter},
                                      {9500ms, key}});
        EXPECT_TRUE(held.picture == typed.picture);
        EXPECT_GE(held.elapsed, typed.elapsed + 7900ms);
        EXPECT_LT(held.elapsed, typed.elapsed + 8100ms);
    }
}

TEST(Controls, StartPageTypesThatPageFirst) {
    const std::string text = pages_text(3, 5);
    const Outcome typed = present(text, to_page_3);
    const auto start_at = [](int page) {
        return [page](Session& session) { session.presenter.book.start_page = page; };
    };
    const Outcome started = present(text, {}, {}, true, start_at(3));
    EXPECT_EQ(started.page, 3);
    EXPECT_TRUE(started.picture == typed.picture);
    EXPECT_EQ(present(text, {}, {}, true, start_at(40)).page, 4);
    // The pages before it were never presented: back to them, they are shown whole anyway.
    EXPECT_EQ(present(text, {page_up}, {}, true, start_at(3)).page, 2);
}

// The text changed on disk at a moment: read again at the same page number, whole when that
// page was presented, typed when not; a text that vanished is kept.
TEST(Controls, ChangedTextIsReadAgainAtTheSamePage) {
    struct ReloadCase {
        const char* name;
        std::vector<console::KeyPress> keys;  // before the change
        bool remove;                          // the text vanishes rather than changes
        float page;
        const char* first_line;
        bool whole;  // the page's prompt stands a second after the change
    };
    const std::vector<ReloadCase> cases = {
        {"at a presented page", {keys::enter}, false, 2, "Uusi 2", true},
        {"typing a page", {keys::enter, keys::enter}, false, 3, "Uusi 3", false},
        {"vanished", {keys::enter}, true, 2, "Sivu 2 rivi 1", true},
    };
    std::string new_text;
    for (int line = 0; line < 3 * presenter::lines_per_page; ++line)
        new_text += "Uusi " + std::to_string(line / presenter::lines_per_page + 1) + "\r\n";
    // Four pages of about 19 s each: page 2's prompt stands from about 40 s, page 3 is typed
    // from then to about 60 s.
    constexpr int change_second = 50;
    for (const ReloadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Session session(pages_text(4));
        session.presenter.book.enabled = true;
        presenter::TextChoice choice(session.decoding);
        session.presenter.choice = &choice;
        int second = 0;
        bool prompt_after = false;
        session.clock.add_periodic(1'000'000'000, 1, [&] {
            ++second;
            if (second == change_second + 1) prompt_after = !session.row(prompt_row).empty();
            if (second != change_second) return;
            const std::string path = (session.directory() / "teksti.txt").string();
            if (c.remove) {
                session.remove_text();
            } else {
                session.write_text(new_text);
            }
            EXPECT_EQ(presenter::text_changed(choice, session.keys, path, "teksti.txt"), !c.remove);
        });
        for (const console::KeyPress press : c.keys) session.key_on_wait(press);
        session.key_at(200s, keys::letter_a);
        EXPECT_FALSE(session.run().ended);
        EXPECT_EQ(session.presenter.state.page, c.page);
        EXPECT_EQ(session.row(first_text_row), c.first_line);
        EXPECT_EQ(prompt_after, c.whole);
    }
}

// The classic run: the new keys, at the prompts and while typing, are keys without a use.
TEST(Controls, ClassicRunGivesTheNewKeysNoMeaning) {
    const std::string text = pages_text(3, 5);
    const std::vector<console::KeyPress> new_keys = {
        page_down, page_up, home, end, black, period, hold, pause_key, digit('3')};
    std::vector<console::KeyPress> at_prompt = new_keys;
    at_prompt.push_back(keys::enter);
    std::vector<console::KeyPress> as_other(new_keys.size(), keys::letter_a);
    as_other.push_back(keys::enter);
    std::vector<std::pair<std::chrono::milliseconds, console::KeyPress>> typing, typing_other;
    for (std::size_t i = 0; i < new_keys.size(); ++i) {
        typing.push_back({std::chrono::milliseconds(1000 + 300 * i), new_keys[i]});
        typing_other.push_back({std::chrono::milliseconds(1000 + 300 * i), keys::letter_a});
    }
    const Outcome classic = present(text, at_prompt, typing, false);
    const Outcome plain = present(text, as_other, typing_other, false);
    EXPECT_EQ(classic.page, 2);
    EXPECT_TRUE(classic.picture == plain.picture);
    EXPECT_EQ(classic.elapsed, plain.elapsed);
}

}  // namespace
