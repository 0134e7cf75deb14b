// The error routing: which errors reach a handler and which the fatal end, the fatal report and
// its key prompt, and the orderly end on a quit request.
#include "presenter/error_routing.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "common/program_error.h"
#include "presenter/screen_texts.h"
#include "support/pass_through_files.h"
#include "support/session.h"

namespace {

using namespace std::chrono_literals;
using test_support::Session;
namespace keys = test_support::keys;

const std::string report_tail = " of module SUNVAROL at address 1F4C:03A6\r\n";

struct ReportCase {
    int number;
    int section;
    std::string expected;
};

TEST(FatalReport, NamesTheErrorTheSectionTheModuleAndTheAddress) {
    const ReportCase cases[] = {
        {5, 0, "\r\nIllegal function call in line 0" + report_tail},
        {62, 5, "\r\nInput past end of file in line 5" + report_tail},
        {20, 9, "\r\nRESUME without error in line 9" + report_tail},
        {75, 7, "\r\nPath/File access error in line 7" + report_tail},
        {255, 164, "\r\nUnprintable error in line 164" + report_tail},
    };
    Session session("");
    for (const ReportCase& c : cases) {
        session.presenter.section = c.section;
        EXPECT_EQ(presenter::fatal_report(session.presenter, c.number), c.expected);
    }
}

// No display at start-up: error 5 before any handler is armed goes to the fatal end. The key
// prompt comes only when standard input and output are both terminals.
struct NoScreenCase {
    bool terminals;
    std::string after_report;
    int key_waits;
    std::chrono::nanoseconds busy_pause;
    const char* name() const { return terminals ? "OnTerminals" : "NotOnTerminals"; }
    friend void PrintTo(const NoScreenCase& c, std::ostream* out) { *out << c.name(); }
};

class NoScreen : public ::testing::TestWithParam<NoScreenCase> {};

TEST_P(NoScreen, ReportsIllegalFunctionCallInLineZero) {
    const NoScreenCase& c = GetParam();
    Session session("Teksti\r\n");
    session.display.screen_available = false;
    session.terminal.terminals = c.terminals;
    const test_support::SessionEnd end = session.run();
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.exit_status, 1);
    EXPECT_EQ(session.terminal.output,
              "\r\nIllegal function call in line 0" + report_tail + c.after_report);
    EXPECT_EQ(session.terminal.key_waits, c.key_waits);
    EXPECT_EQ(session.terminal.discards, c.key_waits);
    EXPECT_EQ(session.clock.now(), c.busy_pause);
    EXPECT_EQ(session.display.give_back_count, 0);
    for (const std::uint8_t colour : session.picture()) ASSERT_EQ(colour, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, NoScreen,
    ::testing::Values(NoScreenCase{false, "", 0, 0ms},
                      NoScreenCase{true, "\r\nHit any key to return to system\r\n", 1, 800ms}),
    [](const auto& info) { return std::string(info.param.name()); });

// A file layer that fails on demand, passing everything else to the real one.
class FailingFiles final : public test_support::PassThroughFiles {
public:
    int fail_close_number = 0;  // the close call (counted from 1) that fails; 0: none
    bool fail_reads = false;
    int closes = 0;

    long read_bytes(int descriptor, std::span<char> into) override {
        if (fail_reads) return -EIO;
        return PassThroughFiles::read_bytes(descriptor, into);
    }
    int close_file(int descriptor) override {
        const int result = PassThroughFiles::close_file(descriptor);
        return ++closes == fail_close_number ? -EIO : result;
    }
};

TEST(ErrorRouting, ErrorInsideTheEndOfTextHandlerGoesToTheFatalEnd) {
    Session session("Rivi\r\n");
    FailingFiles files;
    files.fail_close_number = 2;  // the start-up check's close passes, the handler's fails
    session.reader.system = &files;
    session.terminal.terminals = true;
    const test_support::SessionEnd end = session.run();
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.exit_status, 1);
    EXPECT_EQ(session.terminal.output, "\r\nPath/File access error in line 7" + report_tail +
                                           "\r\nHit any key to return to system\r\n");
    // Silent before the prompt shows, so a key typed the moment it appears is never echoed.
    EXPECT_EQ(session.terminal.silent_output, "Hit any key to return to system");
    EXPECT_EQ(session.terminal.silent_key_waits, 1);
    EXPECT_EQ(session.text(5, 1, 14), "Teksti loppui,");
    EXPECT_EQ(session.display.give_back_count, 1);
}

// Every error of the start-up check gives the file-missing message; every later one the
// end-of-text message. Neither shows its number.
TEST(ErrorRouting, FailuresOfTheFileLookLikeAMissingFileOrTheEnd) {
    {
        Session session("Rivi\r\n");
        FailingFiles files;
        files.fail_close_number = 1;
        session.reader.system = &files;
        session.key_on_wait(keys::enter);
        ASSERT_TRUE(session.run().ended);
        EXPECT_EQ(session.row(1), presenter::file_missing_message);
        EXPECT_EQ(session.terminal.output, "");
    }
    {
        Session session("Rivi\r\n");
        FailingFiles files;
        files.fail_reads = true;
        session.reader.system = &files;
        session.key_on_wait(keys::esc);
        ASSERT_TRUE(session.run().ended);
        EXPECT_EQ(session.text(3, 1, 14), "Teksti loppui,");
        EXPECT_EQ(session.row(4), "");
        EXPECT_EQ(session.terminal.output, "");
    }
}

TEST(ErrorRouting, ResumeWithoutARunningHandlerRaisesTwenty) {
    Session session("");
    session.presenter.trap.active_handler = presenter::Handler::on_end_of_text;
    try {
        presenter::resume_at(session.presenter);
        FAIL() << "resume_at returned";
    } catch (const common::ProgramError& error) {
        EXPECT_EQ(error.number(), common::resume_without_error);
    }
    session.presenter.trap.in_handler = true;
    session.presenter.trap.error_number = 62;
    EXPECT_THROW(presenter::resume_at(session.presenter), presenter::ResumeAt);
    EXPECT_FALSE(session.presenter.trap.in_handler);
    EXPECT_EQ(session.presenter.trap.error_number, 0);
    EXPECT_EQ(session.presenter.trap.active_handler, presenter::Handler::on_end_of_text);
}

// Closing the window (or a signal) is answered with the orderly end wherever the program
// waits: in a pause, while typing, at a prompt.
TEST(ErrorRouting, QuitRequestEndsTheProgramInOrder) {
    for (const std::chrono::milliseconds at : {500ms, 1500ms, 60000ms}) {
        Session session("Rivi, jota kirjoitetaan\r\n");
        bool asked = false;
        session.clock.add_periodic(std::chrono::nanoseconds(at).count(), 1, [&] {
            if (!asked) console::request_quit(session.keys);
            asked = true;
        });
        session.key_at(at + 1s, keys::letter_a);  // keeps the end-of-text prompt waiting
        const test_support::SessionEnd end = session.run();
        ASSERT_TRUE(end.ended) << at.count();
        EXPECT_EQ(end.exit_status, 0);
        EXPECT_EQ(session.terminal.output, "");
        EXPECT_EQ(session.display.give_back_count, 1);
        EXPECT_EQ(session.reader.descriptor, -1);
    }
}

}  // namespace
