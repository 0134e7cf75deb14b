#pragma once
// The tone output of a machine without a sound device: the player's ticks run silently on the
// monotonic clock, so the pace of the ring is the same as with sound. Runs on the tone output's
// own thread (backends/sdl/sdl_audio, once no device can be had); its tick count is read by any.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <stop_token>

namespace console {
struct ToneService;
}  // namespace console

namespace backends::posix {

struct SilentTicker {
    std::atomic<std::uint64_t> ticks_run{0};  // raised under the player's lock, by each tick
};

// Until `stop`: sleeps while the player is idle and runs its ticks while it is active, on
// deadlines counted from the player's start, so they never drift.
void run_silent_ticker(console::ToneService& tones, SilentTicker& ticker, std::stop_token stop);

// One run of the player, silently: its ticks from `origin` on (the moment it was seen to start;
// ticks due since then run at once, so a caller that looked for a device first loses no pace),
// until it goes idle or `stop`.
void run_silent_ticks(console::ToneService& tones, SilentTicker& ticker, std::stop_token stop,
                      std::chrono::steady_clock::time_point origin);

// The same, for an output whose device may come back meanwhile: it also ends once `hand_over`
// says so, which it asks after every wake-up, and it wakes at least every `look`.
void run_silent_ticks(console::ToneService& tones, SilentTicker& ticker, std::stop_token stop,
                      std::chrono::steady_clock::time_point origin,
                      std::chrono::steady_clock::duration look,
                      const std::function<bool()>& hand_over);

}  // namespace backends::posix
