#pragma once
// The clock of a page that follows a broadcast talk (index.html#live=...): the renderer's virtual
// time, fed with the talk's keys as its messages come, presses each at its moment, as a replay
// of the recording does, so the page types the presenter's pictures. It never goes past the
// moment up to which the keys are known: there it waits for the next message. Held to the real
// clock a little behind the newest message, so it types at the talk's pace; a page that joined
// late, or lost its connection, is far behind and goes at once to where the talk is, the page
// still painting in between. The tone player ticks on this time; its samples go to the page's
// sound while that runs (after a tap, as browsers require) and the page is in step, each
// stretch as it begins, as the presenter's own clock sends them. Everything runs on
// the browser's main thread: the presenter's side and the page's calls between its waits.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "console/clock.h"
#include "console/keys/key_queue.h"
#include "console/tones/square_wave.h"
#include "console/tones/tone_port.h"

namespace console {
struct ToneService;
}  // namespace console

namespace backends::web {

class LiveClock final : public console::Clock, public console::TonePort {
public:
    // Becomes the tone service's port; the destructor unsets it.
    LiveClock(console::KeyQueue& keys, console::ToneService& tones);
    ~LiveClock() override;
    LiveClock(const LiveClock&) = delete;
    LiveClock& operator=(const LiveClock&) = delete;

    // The page's calls: more keys (in order after those already given), every key up to
    // `known_until` now known, and when `ended` the talk's end at that moment. `arrived_ms` is
    // the page's clock as the newest message came.
    void add_news(std::span<const console::ScriptedKey> keys, console::Nanoseconds known_until,
                  bool ended, double arrived_ms);
    // Run before every wait, as WebClock's: `key_wait` true before a wait for a key.
    std::function<void(bool key_wait)> before_wait;
    // Whether the page's sound runs, and where the samples go (rendered_sound_rate, mono).
    std::function<bool()> sound_running;
    std::function<void(std::span<const std::int16_t> samples)> play;

    console::Nanoseconds now() override { return now_; }
    void sleep_until(console::Nanoseconds deadline) override;
    void wait_for_key() override;
    void wait_for_tick() override;

private:
    // To `at` on the virtual time, waiting on the real clock when ahead of the talk's pace.
    void pace_to(console::Nanoseconds at);
    [[noreturn]] void end_of_talk();

    console::KeyQueue& keys_;
    console::ToneService& tones_;
    std::vector<console::ScriptedKey> script_;
    std::size_t next_key_ = 0;
    console::Nanoseconds known_until_{0};
    bool ended_ = false;

    console::Nanoseconds now_{0};
    bool paced_ = false;    // the origin is set once the first message came
    double origin_ms_ = 0;  // the page's clock at time 0 of the talk, as this page types it
    double last_yield_ms_ = 0;
    std::int64_t samples_done_ = 0;
    console::ToneStream stream_;
    std::vector<std::int16_t> samples_;
};

}  // namespace backends::web
