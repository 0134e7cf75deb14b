// Faults from outside the program, in whole sessions in virtual time: the disk failing in the
// middle of the text, the file changed, replaced or deleted between and during runs. Every one
// of them must end the text with the end-of-text prompt, and the next run must show the file as
// it is then.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "presenter/screen_texts.h"
#include "support/pass_through_files.h"
#include "support/session.h"

namespace {

using presenter::end_of_text_message;
using test_support::Session;
namespace keys = test_support::keys;

constexpr int first_text_row = 4;

std::string text_of(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// The real file system, with reads cut short (so a small file takes many reads), one read that
// fails, and a hook run at a given open (counted from 0: the start-up check is open 0).
class FaultyFiles final : public test_support::PassThroughFiles {
public:
    std::size_t read_cap = 4;
    int failing_read = -1;
    int failing_errno = EIO;
    int hooked_open = -1;
    bool hook_after_open = false;
    std::function<void()> hook;
    int opens = 0;
    int reads = 0;

    int open_for_reading(const std::string& path) override {
        const bool hooked = opens++ == hooked_open;
        if (hooked && !hook_after_open) hook();
        const int result = PassThroughFiles::open_for_reading(path);
        if (hooked && hook_after_open) hook();
        return result;
    }
    long read_bytes(int descriptor, std::span<char> into) override {
        if (reads++ == failing_read) return -failing_errno;
        return PassThroughFiles::read_bytes(descriptor,
                                            into.first(std::min(into.size(), read_cap)));
    }
};

// The rows from the first text row down to the end-of-text message, which must follow them.
void expect_page_then_message(const Session& session, const std::vector<std::string>& lines,
                              int message_row) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(session.row(first_text_row + static_cast<int>(i)), lines[i]) << "line " << i + 1;
    }
    EXPECT_EQ(session.row(message_row), end_of_text_message) << "row " << message_row;
}

struct ReadFailure {
    const char* name;
    int failing_errno;
    friend void PrintTo(const ReadFailure& c, std::ostream* out) { *out << c.name; }
};

class ReadErrorMidText : public ::testing::TestWithParam<ReadFailure> {};

// With 4-byte reads "one\r" and "\ntwo" come first; the third read fails while "two" is read.
TEST_P(ReadErrorMidText, EndsTheTextAndTheNextRunReadsTheWholeFile) {
    const std::vector<std::string> lines = {"one", "two", "three"};
    Session session(text_of(lines));
    FaultyFiles files;
    files.failing_read = 2;
    files.failing_errno = GetParam().failing_errno;
    session.reader.system = &files;
    session.key_on_wait(keys::enter);  // at the end-of-text prompt: start again
    ASSERT_FALSE(session.run().ended);
    // The second run went through the whole file and ended normally.
    expect_page_then_message(session, lines, first_text_row + 3);
    EXPECT_EQ(session.reader.descriptor, -1);
}

TEST_P(ReadErrorMidText, ShowsTheLinesBeforeTheFailureAndThePrompt) {
    Session session(text_of({"one", "two", "three"}));
    FaultyFiles files;
    files.failing_read = 2;
    files.failing_errno = GetParam().failing_errno;
    session.reader.system = &files;
    ASSERT_FALSE(session.run().ended);  // waiting at the end-of-text prompt
    // "one" was whole before the failing read; the part of "two" taken is lost.
    expect_page_then_message(session, {"one"}, first_text_row + 1);
    EXPECT_EQ(session.reader.descriptor, -1) << "the handler did not close the file";
}

INSTANTIATE_TEST_SUITE_P(Errors, ReadErrorMidText,
                         ::testing::Values(ReadFailure{"io", EIO}, ReadFailure{"stale", ESTALE},
                                           ReadFailure{"refused", EACCES},
                                           ReadFailure{"no_medium", ENOMEDIUM}),
                         [](const auto& info) { return std::string(info.param.name); });

// What happens to the file before the second run (open 2) opens it.
struct Change {
    const char* name;
    std::function<void(Session&)> apply;
    std::vector<std::string> shown;  // the second run's page
    friend void PrintTo(const Change& c, std::ostream* out) { *out << c.name; }
};

class FileChangedBetweenRuns : public ::testing::TestWithParam<Change> {};

TEST_P(FileChangedBetweenRuns, TheNextRunShowsTheNewContent) {
    const Change& change = GetParam();
    Session session(text_of({"first", "second", "third", "fourth"}));
    FaultyFiles files;
    files.hooked_open = 2;
    files.hook = [&] { change.apply(session); };
    session.reader.system = &files;
    session.key_on_wait(keys::enter);
    ASSERT_FALSE(session.run().ended);
    ASSERT_GE(files.opens, 3);
    if (change.shown.empty()) {
        // An empty text ends on row 3, over the header's separator line.
        EXPECT_EQ(session.text(3, 1, static_cast<int>(end_of_text_message.size())),
                  end_of_text_message);
    } else {
        expect_page_then_message(session, change.shown,
                                 first_text_row + static_cast<int>(change.shown.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FileChangedBetweenRuns,
    ::testing::Values(
        Change{"truncated", [](Session& s) { s.write_text(text_of({"first"})); }, {"first"}},
        Change{"emptied", [](Session& s) { s.write_text(""); }, {}},
        Change{"grown",
               [](Session& s) {
                   std::ofstream(s.directory() / "teksti.txt", std::ios::app | std::ios::binary)
                       << "fifth\r\nsixth\r\n";
               },
               {"first", "second", "third", "fourth", "fifth", "sixth"}},
        Change{"replaced",
               [](Session& s) {
                   // A new file moved over the old name, as editors save.
                   const auto fresh = s.directory() / "fresh.tmp";
                   std::ofstream(fresh, std::ios::binary) << "new\r\ncontent\r\n";
                   std::filesystem::rename(fresh, s.directory() / "teksti.txt");
               },
               {"new", "content"}},
        Change{"renamed_to_capitals",
               [](Session& s) {
                   std::filesystem::rename(s.directory() / "teksti.txt",
                                           s.directory() / "TEKSTI.TXT");
               },
               {"first", "second", "third", "fourth"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileDeletedWhileOpen, TheOpenFileIsReadToItsEndAndTheRestartFindsNothing) {
    const std::vector<std::string> lines = {"kept", "while", "open"};
    Session session(text_of(lines));
    FaultyFiles files;  // 4-byte reads: most of the file is read after it is gone
    files.hooked_open = 1;
    files.hook_after_open = true;
    files.hook = [&] { session.remove_text(); };
    session.reader.system = &files;
    session.key_on_wait(keys::enter);  // the restart cannot open the file any more
    session.key_on_wait(keys::enter);  // nor this one
    ASSERT_FALSE(session.run().ended);
    // Nothing clears the screen between failed restarts: the message comes again, a row lower.
    expect_page_then_message(session, lines, first_text_row + 3);
    EXPECT_EQ(session.row(first_text_row + 4), end_of_text_message);
    EXPECT_EQ(session.row(first_text_row + 5), end_of_text_message);
    EXPECT_EQ(session.reader.descriptor, -1);
}

// A file of nothing but NUL bytes (a sparse file of terabytes) gives no line for a long time; a
// quit request that comes meanwhile ends the program at the next read, the orderly way.
class EndlessNuls final : public test_support::PassThroughFiles {
public:
    std::function<void()> at_read;
    int quit_read = 5;
    int reads = 0;
    static constexpr int last_read = 5000;  // 5000 x 64 KiB: the end comes, much later

    long read_bytes(int, std::span<char> into) override {
        if (reads == last_read) return 0;
        if (reads++ == quit_read) at_read();
        std::fill(into.begin(), into.end(), '\0');
        return static_cast<long>(into.size());
    }
};

// What ends the long read: the quit request (a signal, the window closed) or ESC.
struct LongReadEnd {
    const char* name;
    std::function<void(console::KeyQueue&)> request;
};

class EndDuringALongRead : public ::testing::TestWithParam<LongReadEnd> {};

TEST_P(EndDuringALongRead, EndsTheProgramAtTheNextRead) {
    Session session(text_of({"never shown"}));
    EndlessNuls files;
    files.at_read = [&] { GetParam().request(session.keys); };
    session.reader.system = &files;
    const test_support::SessionEnd end = session.run();
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.exit_status, 0);
    EXPECT_LE(files.reads, files.quit_read + 1) << "the reading went on after the request";
    EXPECT_EQ(session.reader.descriptor, -1);
    EXPECT_EQ(session.display.give_back_count, 1);
    EXPECT_EQ(session.terminal.output, "");
}

INSTANTIATE_TEST_SUITE_P(
    Requests, EndDuringALongRead,
    ::testing::Values(LongReadEnd{"quit_request", [](console::KeyQueue& k) { request_quit(k); }},
                      LongReadEnd{"esc", [](console::KeyQueue& k) { push_key(k, keys::esc); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ESC waiting while ordinary lines are read is left for the typist, as always: a pause line
// takes it and the text goes on.
TEST(EndDuringALongRead, EscBeforeAPauseLineOfOrdinaryTextIsTheTypistsAsAlways) {
    Session session(text_of({"a", "TAUKO", "shown"}));
    // Both come in the start-up pause's first unit; the pause takes the first, and ESC waits
    // while "a" (typed without a poll) and "TAUKO" are read, for the pause line to take.
    session.key_at(std::chrono::milliseconds(10), keys::letter_a);
    session.key_at(std::chrono::milliseconds(50), keys::esc);
    ASSERT_FALSE(session.run().ended);
    EXPECT_EQ(session.row(first_text_row + 2), "shown");
}

}  // namespace
