// The fatal report's key wait on the real process's standard input: a key ends it, the end of
// the input ends it, and so does a quit request (SIGTERM) while no key comes, so the program can
// never hang there.

#include "backends/posix/terminal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

// Standard input replaced by a pipe for the test's length.
class PipedInput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::pipe(pipe_), 0);
        saved_stdin_ = ::dup(STDIN_FILENO);
        ASSERT_GE(saved_stdin_, 0);
        ASSERT_EQ(::dup2(pipe_[0], STDIN_FILENO), STDIN_FILENO);
        ::close(pipe_[0]);
    }
    void TearDown() override {
        close_writer();
        ::dup2(saved_stdin_, STDIN_FILENO);
        ::close(saved_stdin_);
    }
    void close_writer() {
        if (pipe_[1] >= 0) ::close(pipe_[1]);
        pipe_[1] = -1;
    }

    int pipe_[2] = {-1, -1};
    int saved_stdin_ = -1;
    console::KeyQueue keys;
    backends::posix::ProcessTerminal terminal{keys};
};

TEST_F(PipedInput, AKeyEndsTheWaitAndOnlyThatKeyIsTaken) {
    ASSERT_EQ(::write(pipe_[1], "xy", 2), 2);
    terminal.wait_for_terminal_key();
    char rest = 0;
    ASSERT_EQ(::read(STDIN_FILENO, &rest, 1), 1);
    EXPECT_EQ(rest, 'y');
}

TEST_F(PipedInput, TheEndOfTheInputEndsTheWait) {
    close_writer();
    terminal.wait_for_terminal_key();
}

TEST_F(PipedInput, AQuitRequestEndsTheWaitWithoutAKey) {
    std::jthread signal([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        console::request_quit(keys);
    });
    terminal.wait_for_terminal_key();
    EXPECT_TRUE(console::quit_requested(keys));
}

TEST_F(PipedInput, NotATerminalSoNoPrompt) {
    EXPECT_FALSE(terminal.input_and_output_are_terminals());
    terminal.discard_typed_keys();  // harmless on a pipe
}

}  // namespace
