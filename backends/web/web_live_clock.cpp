#include "backends/web/web_live_clock.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "console/keys/named_keys.h"
#include "console/tones/sound_port.h"
#include "console/tones/tone_player.h"
#include "console/tones/tone_service.h"

// clang-format off
// Resolves at the next message of the talk, or when the page ends the following.
EM_ASYNC_JS(void, page_wait_for_news, (), {
    await new Promise(resolve => { Page.liveNewsWaiter = resolve; });
});
// Resolves after `milliseconds` on the page's timer.
EM_ASYNC_JS(void, page_live_sleep, (double milliseconds),
            { await new Promise(resolve => setTimeout(resolve, milliseconds)); });
// Hands the main thread to the page for a moment (a message through a channel comes back
// sooner than a timer does), so it paints and takes messages while the talk is caught up.
EM_ASYNC_JS(void, page_live_yield, (), {
    await new Promise(resolve => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve();
        channel.port2.postMessage(0);
    });
});
// clang-format on

namespace backends::web {
namespace {

constexpr double nanoseconds_per_millisecond = 1e6;
// How far behind the newest message the page types: a little more than the longest stretch
// between two messages while a line is typed, so the typing stays even.
constexpr double lag_ms = 300;
// While catching up, the page gets the main thread back this often.
constexpr double catch_up_slice_ms = 25;
constexpr console::Nanoseconds tick_length = console::tick_period.rounded_up();

double milliseconds(console::Nanoseconds at) {
    return static_cast<double>(at.count()) / nanoseconds_per_millisecond;
}

}  // namespace

LiveClock::LiveClock(console::KeyQueue& keys, console::ToneService& tones)
    : keys_(keys), tones_(tones) {
    stream_.sample_rate = console::rendered_sound_rate;
    tones_.port = this;
}

LiveClock::~LiveClock() {
    if (tones_.port == this) tones_.port = nullptr;
}

void LiveClock::add_news(std::span<const console::ScriptedKey> keys,
                         console::Nanoseconds known_until, bool ended, double arrived_ms) {
    script_.insert(script_.end(), keys.begin(), keys.end());
    known_until_ = std::max(known_until_, known_until);
    ended_ = ended_ || ended;
    // The page types the newest moment known lag_ms after it came; never later than it already
    // would, so a page that is behind only catches up.
    const double origin = arrived_ms + lag_ms - milliseconds(known_until_);
    origin_ms_ = paced_ ? std::min(origin_ms_, origin) : origin;
    paced_ = true;
}

void LiveClock::pace_to(console::Nanoseconds at) {
    if (at <= now_) return;
    // The stretch's sound goes out before it is waited, as the presenter's clock sends it; a
    // page catching up is silent until it is in step.
    const std::int64_t end = console::rendered_sample_at(at);
    const bool in_step = origin_ms_ + milliseconds(now_) - emscripten_get_now() > -lag_ms;
    if (samples_done_ < end && in_step && player_active(tones_) && sound_running &&
        sound_running() && play) {
        samples_.resize(static_cast<std::size_t>(end - samples_done_));
        render_tones(tones_, stream_, samples_);
        play(samples_);
    } else if (samples_done_ < end) {
        run_tone_ticks(tones_, stream_, static_cast<std::uint64_t>(end - samples_done_));
    }
    samples_done_ = std::max(samples_done_, end);
    for (;;) {
        if (quit_requested(keys_)) throw console::QuitRequested{};
        const double left = origin_ms_ + milliseconds(at) - emscripten_get_now();
        if (left <= 0) break;
        page_live_sleep(std::ceil(left));
        last_yield_ms_ = emscripten_get_now();
    }
    if (emscripten_get_now() - last_yield_ms_ > catch_up_slice_ms) {
        page_live_yield();
        last_yield_ms_ = emscripten_get_now();
        if (quit_requested(keys_)) throw console::QuitRequested{};
    }
    now_ = at;
}

void LiveClock::end_of_talk() {
    pace_to(std::max(now_, known_until_));
    throw console::QuitRequested{};
}

void LiveClock::sleep_until(console::Nanoseconds deadline) {
    if (before_wait) before_wait(false);
    for (;;) {
        if (quit_requested(keys_)) throw console::QuitRequested{};
        // The keys of one moment that the queue can't hold wait for room, in their order, as the
        // replay of a recording keeps them.
        while (next_key_ < script_.size() && script_[next_key_].at <= deadline &&
               keys_waiting(keys_) < console::key_queue_capacity) {
            const console::ScriptedKey key = script_[next_key_++];
            const bool ends_talk = ends_talk_inside(key, now_, deadline);
            pace_to(key.at);
            if (ends_talk) throw console::QuitRequested{};
            push_key(keys_, key.press);
        }
        if (deadline <= known_until_) break;
        if (ended_) end_of_talk();
        page_wait_for_news();
    }
    pace_to(deadline);
}

void LiveClock::wait_for_tick() { sleep_until(now_ + tick_length); }

void LiveClock::wait_for_key() {
    if (before_wait) before_wait(true);
    for (;;) {
        const console::PressWait found = look_for_press(keys_);
        if (found == console::PressWait::quit) throw console::QuitRequested{};
        if (found == console::PressWait::press) return;
        if (next_key_ < script_.size()) {
            const console::ScriptedKey key = script_[next_key_++];
            pace_to(std::max(key.at, now_));
            push_key(keys_, key.press);
            continue;
        }
        if (ended_) end_of_talk();
        page_wait_for_news();
    }
}

}  // namespace backends::web
