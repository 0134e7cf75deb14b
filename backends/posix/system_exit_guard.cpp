#include "backends/posix/system_exit_guard.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "backends/posix/system_sound_state.h"
#include "backends/posix/terminal.h"

namespace backends::posix {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int hung_status = 1;

constexpr char hung_reason[] = "sunvarolmi: the end of the program hung; ended without it\n";

}  // namespace

ExitGuard::ExitGuard(console::KeyQueue& keys)
    : keys_(keys), watcher_([this](std::stop_token stop) { watch(stop); }) {}

ExitGuard::~ExitGuard() {
    watcher_.request_stop();
    console::wake_key_waiters(keys_);
    {
        std::lock_guard lock(mutex_);
        changed_.notify_all();
    }
    watcher_.join();
}

void ExitGuard::presenter_ended(int status) {
    {
        std::lock_guard lock(mutex_);
        presenter_done_ = true;
        if (!status_forced_) status_ = status;
    }
    changed_.notify_all();
    // The watcher may still be waiting for the quit request, on the key queue.
    console::wake_key_waiters(keys_);
}

bool ExitGuard::wait_for_presenter(std::chrono::milliseconds bound) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, bound, [&] { return presenter_done_; });
}

void ExitGuard::force_status(int status, const char* final_words) {
    final_words_ = final_words;
    std::lock_guard lock(mutex_);
    status_ = status;
    status_forced_ = true;
}

void ExitGuard::say_final_words() {
    const char* words = final_words_;
    if (words == nullptr || words_said_.exchange(true)) return;
    // Last words on the way out: a standard error that refuses them leaves nothing to do.
    [[maybe_unused]] const ssize_t written =
        ::write(STDERR_FILENO, words, std::char_traits<char>::length(words));
}

void ExitGuard::watch(std::stop_token stop) {
    // First the start of an end: a quit request, or the presenter done (ESC, the fatal end).
    Clock::time_point quit_deadline = Clock::time_point::max();
    const bool quit = console::wait_for_quit_or(keys_, [&] {
        if (stop.stop_requested()) return true;
        std::lock_guard inner(mutex_);
        return presenter_done_;
    });
    if (stop.stop_requested()) return;
    if (quit) quit_deadline = Clock::now() + quit_bound;
    std::unique_lock lock(mutex_);
    Clock::time_point teardown_deadline = Clock::time_point::max();
    for (;;) {
        if (stop.stop_requested()) return;
        if (presenter_done_ && teardown_deadline == Clock::time_point::max()) {
            teardown_deadline = Clock::now() + teardown_bound;
        }
        const Clock::time_point deadline = std::min(quit_deadline, teardown_deadline);
        if (Clock::now() >= deadline) break;
        changed_.wait_until(lock, deadline, [&] {
            return stop.stop_requested() ||
                   (presenter_done_ && teardown_deadline == Clock::time_point::max());
        });
    }
    // Nothing from here on waits for anybody: the terminal's settings back, a line on the
    // standard error when there is something to say, and out.
    const bool presenter_done = presenter_done_;
    const int status = presenter_done || status_forced_ ? status_ : hung_status;
    if (!presenter_done && final_words_.load() == nullptr) final_words_ = hung_reason;
    lock.unlock();
    restore_terminal_settings();
    say_final_words();
    remove_private_sound_state();
    ::_exit(status);
}

}  // namespace backends::posix
