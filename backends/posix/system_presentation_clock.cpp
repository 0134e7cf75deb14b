#include "backends/posix/system_presentation_clock.h"

#include <algorithm>

#include "console/keys/named_keys.h"
#include "console/tones/tone_player.h"
#include "console/tones/tone_service.h"

namespace backends::posix {
namespace {

using SteadyClock = std::chrono::steady_clock;

// One tick, as the renderer's clock waits for it.
constexpr console::Nanoseconds tick_length = console::tick_period.rounded_up();
constexpr std::size_t samples_per_call = 4096;
// While a tone still sounds at a wait for a key, its samples are made this often, each stretch
// once its time has come (the key that ends the wait may come at any moment).
constexpr console::Nanoseconds sounding_step = std::chrono::milliseconds(10);

}  // namespace

PresentationClock::PresentationClock(console::KeyQueue& keys, console::ToneService& tones)
    : keys_(keys), tones_(tones), samples_(samples_per_call) {
    stream_.sample_rate = console::rendered_sound_rate;
    tones_.port = this;
}

PresentationClock::PresentationClock(console::KeyQueue& keys, console::ToneService& tones,
                                     console::ScreenPort& screen)
    : PresentationClock(keys, tones) {
    screen_ = &screen;
}

void PresentationClock::tell_screen() {
    if (screen_) screen_->presenter_waits();
}

PresentationClock::~PresentationClock() {
    if (tones_.port == this) tones_.port = nullptr;
}

void PresentationClock::start() {
    if (started_) return;
    started_ = true;
    origin_ = SteadyClock::now() - std::chrono::duration_cast<SteadyClock::duration>(now_);
}

PresentationClock::Time PresentationClock::real_at(console::Nanoseconds at) const {
    return origin_ + std::chrono::duration_cast<SteadyClock::duration>(at);
}

console::Nanoseconds PresentationClock::real_now() const {
    return std::chrono::duration_cast<console::Nanoseconds>(SteadyClock::now() - origin_);
}

void PresentationClock::advance_to(console::Nanoseconds to) {
    if (to <= now_) return;
    const std::int64_t end = console::rendered_sample_at(to);
    // Nothing is started in between: a player idle now stays silent over the whole stretch.
    if (samples_done_ < end && (sound_ == nullptr || !player_active(tones_))) {
        run_tone_ticks(tones_, stream_, static_cast<std::uint64_t>(end - samples_done_));
        samples_done_ = end;
    }
    while (samples_done_ < end) {
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::int64_t>(end - samples_done_, samples_per_call));
        const std::span<std::int16_t> out(samples_.data(), count);
        render_tones(tones_, stream_, out);
        sound_->play(out);
        samples_done_ += static_cast<std::int64_t>(count);
    }
    now_ = to;
}

void PresentationClock::quit_at_real_time(console::Nanoseconds limit) {
    now_ = std::clamp(real_now(), now_, std::max(now_, limit));
    throw console::QuitRequested{};
}

void PresentationClock::sleep_to(console::Nanoseconds at) {
    if (at <= now_) return;
    const console::Nanoseconds from = now_;
    // The sound of the stretch goes out before it is slept: nothing the presenter does can
    // change it, and the device plays it on time.
    advance_to(at);
    const Time until = real_at(at);
    tell_screen();
    if (SteadyClock::now() >= until) {
        origin_ = SteadyClock::now() - std::chrono::duration_cast<SteadyClock::duration>(at);
        return;
    }
    if (wait_for_quit_until(keys_, until)) {
        now_ = from;
        quit_at_real_time(at);
    }
}

void PresentationClock::sleep_until(console::Nanoseconds deadline) {
    start();
    if (quit_requested(keys_)) quit_at_real_time(now_);
    while (next_key_ < script_.size() && script_[next_key_].at <= deadline) {
        // The presenter takes a key a character: the keys of one moment that the queue can't
        // hold wait in the script, in their order, for room.
        if (keys_waiting(keys_) >= console::key_queue_capacity) break;
        const console::ScriptedKey key = script_[next_key_++];
        const bool ends_talk = console::ends_talk_inside(key, now_, deadline);
        sleep_to(key.at);
        if (ends_talk) throw console::QuitRequested{};
        push_key(keys_, key.press);
    }
    sleep_to(deadline);
}

void PresentationClock::wait_for_tick() { sleep_until(now_ + tick_length); }

void PresentationClock::wait_for_key() {
    start();
    const std::optional<console::Nanoseconds> stands_until =
        page_wait_ ? std::optional<console::Nanoseconds>(now_ + *page_wait_) : std::nullopt;
    for (;;) {
        const console::PressWait found = look_for_press(keys_);
        if (found == console::PressWait::quit) quit_at_real_time(now_);
        if (found == console::PressWait::press) return;

        std::optional<console::Nanoseconds> wake = stands_until;
        if (next_key_ < script_.size()) {
            const console::Nanoseconds key_at = std::max(script_[next_key_].at, now_);
            wake = wake ? std::min(*wake, key_at) : key_at;
        }
        if (sound_ != nullptr && console::player_active(tones_)) {
            wake = wake ? std::min(*wake, now_ + sounding_step) : now_ + sounding_step;
        }
        tell_screen();
        const console::PressWait woke =
            wake ? wait_for_press_or_quit_until(keys_, real_at(*wake))
                 : (wait_for_press_or_quit(keys_) ? console::PressWait::quit
                                                  : console::PressWait::press);
        const console::Nanoseconds limit = wake.value_or(real_now());
        if (woke == console::PressWait::quit) quit_at_real_time(limit);
        if (woke == console::PressWait::press) {
            // A real key: the presentation's time catches up with the moment it came.
            advance_to(std::clamp(real_now(), now_, std::max(now_, limit)));
            return;
        }
        advance_to(*wake);
        if (next_key_ < script_.size() && script_[next_key_].at <= now_) {
            console::push_key(keys_, script_[next_key_++].press);
        } else if (stands_until && now_ >= *stands_until) {
            console::push_key(keys_, console::return_press);
        }
    }
}

}  // namespace backends::posix
