#pragma once
// The presenter's sense of time: its delay units sleep to a deadline and its prompts wait for a
// key. The real clock (backends/posix/system_clock) sleeps on the monotonic clock; the virtual one
// (backends/headless/headless_clock) jumps, so tests run whole sessions in virtual time. Called on
// the presenter thread only.

#include <chrono>
#include <cstdint>

namespace console {

using Nanoseconds = std::chrono::nanoseconds;

// Thrown out of a wait when the program has been asked to end (window closed, SIGINT, SIGTERM);
// the presenter answers it with its orderly end.
struct QuitRequested {};

class Clock {
public:
    virtual ~Clock() = default;
    // Time since an arbitrary origin; never goes backwards.
    virtual Nanoseconds now() = 0;
    // Returns at `deadline` (at once when it has passed). Key presses arriving meanwhile stay
    // in the key queue. Throws QuitRequested when the end of the program is requested.
    virtual void sleep_until(Nanoseconds deadline) = 0;
    // Returns as soon as the key queue holds a press (at once when it does). Throws
    // QuitRequested when the end of the program is requested.
    virtual void wait_for_key() = 0;
};

}  // namespace console
