/*
 * Feeds a renderer with keys read from a descriptor while they are still being typed. A reader
 * thread cuts the bytes into lines and queues their keys, and the consumer asks for the next one
 * with next_by and removes it with take. The queue, the failure, the end mark and the estimated
 * wall time of the presentation's start are shared under one lock. A request to end comes
 * separately, through an atomic that the waiting consumer polls.
 */
#include "render/live_keys.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "common/language_in_use.h"
#include "console/keys/named_keys.h"
#include "presenter/key_script.h"
#include "render/render_run.h"

namespace render {
namespace {

// How often a wait for a key lets the video catch up with the wall clock: a frame's time or so.
constexpr std::chrono::milliseconds catch_up_step{20};
constexpr std::size_t read_size = 4096;

std::atomic<int> end_signal{0};
// A signal handler may only touch an atomic that takes no lock.
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

void request_live_end(int signal_number) noexcept { end_signal.store(signal_number); }

int live_end_signal() noexcept { return end_signal.load(); }

LiveKeys::LiveKeys(int fd, std::string name) : fd_(fd), name_(std::move(name)) {
    if (::pipe2(stop_, O_CLOEXEC) != 0) {
        throw RenderFailure{name_ + ": " + std::strerror(errno), 1};
    }
    // Started last, once the stop pipe that the thread polls exists.
    reader_ = std::thread([this] { read_all(); });
}

LiveKeys::~LiveKeys() {
    const char stop = 0;
    while (::write(stop_[1], &stop, 1) < 0 && errno == EINTR) {
    }
    // The reader may still be polling these descriptors, so they are closed only after it is gone.
    reader_.join();
    ::close(stop_[0]);
    ::close(stop_[1]);
    if (fd_ != STDIN_FILENO) ::close(fd_);
}

void LiveKeys::read_all() {
    std::string pending;
    char buffer[read_size];
    for (;;) {
        pollfd watched[2] = {{fd_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Looked at before the input, so bytes still waiting there are left unread.
        if (watched[1].revents != 0) return;  // the render is over
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) break;
        const Time now = std::chrono::steady_clock::now();
        {
            std::lock_guard guard(lock_);
            // The first bytes give a provisional origin, which later keys can only move forward.
            if (!started_) {
                started_ = true;
                origin_ = now;
            }
        }
        pending.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            take_line(std::string_view(pending).substr(0, end + 1), now);
            pending.erase(0, end + 1);
        }
        // Whole lines have been erased by now, so this limits a single unfinished line, not the
        // stream.
        if (pending.size() > presenter::longest_key_script) break;
    }
    // What the end cuts off is a recording's last line, written in part.
    if (!pending.empty()) take_line(pending, std::chrono::steady_clock::now());
    std::lock_guard guard(lock_);
    ended_ = true;
    arrived_.notify_all();
}

void LiveKeys::take_line(std::string_view line, Time arrived) {
    std::lock_guard guard(lock_);
    ++line_number_;
    // The first failure is kept; later lines are counted but dropped.
    if (!failure_.empty()) return;
    std::vector<console::ScriptedKey> keys;
    try {
        int cut = 0;
        keys = presenter::parse_key_script(line, &cut);
        if (cut != 0) {
            const std::string told = common::message("%s: line %s is cut off and left out",
                                                     {name_, std::to_string(line_number_)});
            std::fprintf(stderr, "sunvarolmi-render: %s\n", told.c_str());
        }
    } catch (const presenter::KeyScriptError& error) {
        std::string reason = error.reason;
        // One line at a time: its number is the stream's.
        const std::string first = common::message("line %s: %s", {"1", ""});
        if (reason.starts_with(first)) reason.erase(0, first.size());
        failure_ = "line " + std::to_string(line_number_) + ": " + reason;
        arrived_.notify_all();
        return;
    }
    for (const console::ScriptedKey& key : keys) {
        // The key was taken no later than it came: the presentation's 0 was no later than this.
        const Time latest = arrived - std::chrono::duration_cast<Time::duration>(key.at);
        // With the origin at wall second 100, a key for 10 s that arrives at 112 moves it to 102.
        // It never moves back, since an earlier key has already proved the lag.
        if (latest > origin_) origin_ = latest;
        keys_.push_back(key);
    }
    arrived_.notify_all();
}

std::optional<console::ScriptedKey> LiveKeys::next_by(
    console::Nanoseconds until, console::Nanoseconds now,
    const std::function<void(console::Nanoseconds)>& passing) {
    std::unique_lock guard(lock_);
    for (;;) {
        // Tested first, so the end wins over a failure or queued keys. Nothing notifies the
        // condition for it; the timed wait below is what gets it noticed.
        if (end_signal.load() != 0) {
            ending_ = true;
            return console::ScriptedKey{now, console::escape_press};
        }
        if (!failure_.empty()) throw RenderFailure{name_ + ": " + failure_, 2};
        if (!keys_.empty()) {
            // The key stays queued until take, so asking again gives the same one.
            if (keys_.front().at <= until) return keys_.front();
            return std::nullopt;
        }
        if (ended_) return std::nullopt;
        if (started_) {
            // With the origin at second 100 and the clock at 110, the margin of 3 s leaves moments
            // up to 7 s settled.
            const auto known = std::chrono::duration_cast<console::Nanoseconds>(
                std::chrono::steady_clock::now() - origin_ - live_margin);
            if (known >= until) return std::nullopt;
            if (known > passed_) {
                passed_ = known;
                // Unlocked so that the reader can go on queueing while the callback runs. The
                // state may have changed by then, hence the fresh start of the loop.
                guard.unlock();
                passing(known);
                guard.lock();
                continue;
            }
        }
        arrived_.wait_for(guard, catch_up_step);
    }
}

void LiveKeys::take() {
    std::lock_guard guard(lock_);
    // The Escape of a requested end was never in the queue, so popping here would lose a real key.
    if (!ending_ && !keys_.empty()) keys_.pop_front();
}

}  // namespace render
