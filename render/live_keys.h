#pragma once
// The keys of a talk as it is given (--keys - --live): the lines of `sunvarolmi --record -`,
// read on a thread of their own as they arrive, so that the renderer meets each key at its
// moment on the wall clock. A key is written the moment the presenter takes it, on the
// presentation's clock, which starts when the window is up and falls behind the wall clock when
// the machine is slow; so the renderer runs a margin behind the talk, and learns from every key
// how far behind it must be. Until then nothing is known of a moment that the wall clock has not
// passed by the margin: no key can come for it any more. Asked on the presenter's thread.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "console/clock.h"
#include "console/keys/key_queue.h"

namespace render {

// How far behind the talk the renderer runs: more than a window takes to open on a busy machine,
// and little beside a stream's own delay of several seconds.
inline constexpr std::chrono::seconds live_margin{3};

// A quit signal during a live render: the talk ends where the video is, as an ESC there would
// end it, so the stream and the playlist end whole. Async-signal-safe.
void request_live_end(int signal_number) noexcept;
// The signal that asked for the end; 0 when none did.
int live_end_signal() noexcept;

class LiveKeys {
public:
    // Reads `fd` (named `name` in the reasons) until its end; closes it at the end unless it is
    // the standard input.
    LiveKeys(int fd, std::string name);
    ~LiveKeys();
    LiveKeys(const LiveKeys&) = delete;
    LiveKeys& operator=(const LiveKeys&) = delete;

    // The next key, when it comes at or before `until`; nothing when a later key or the end has
    // come, or the wall clock has passed `until` by the margin. Meanwhile `passing` learns each
    // moment up to which no key can come any more, so the video keeps up with the talk. Once
    // the end is asked for (request_live_end), an Escape at `now`. Throws RenderFailure for a
    // line that is no key.
    std::optional<console::ScriptedKey> next_by(
        console::Nanoseconds until, console::Nanoseconds now,
        const std::function<void(console::Nanoseconds)>& passing);
    // The key next_by gave goes.
    void take();

private:
    using Time = std::chrono::steady_clock::time_point;
    void read_all();
    void take_line(std::string_view line, Time arrived);

    int fd_;
    std::string name_;
    int stop_[2] = {-1, -1};  // a pipe whose write end ends the reading

    std::mutex lock_;
    std::condition_variable arrived_;
    std::deque<console::ScriptedKey> keys_;
    bool ended_ = false;
    std::string failure_;   // a line that is no key, and why
    bool started_ = false;  // the first bytes came at `origin_`
    Time origin_{};         // the wall time of the presentation's 0, as late as the keys tell
    int line_number_ = 0;
    bool ending_ = false;              // the key given is the end's Escape, not the stream's
    console::Nanoseconds passed_{-1};  // the last moment handed to `passing`
    std::thread reader_;
};

}  // namespace render
