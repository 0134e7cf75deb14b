/*
 * Drives virtual time through one event loop in sleep_until, which picks the earliest scripted key
 * or periodic hook, moves the clock to it, delivers it and looks again. wait_for_key builds on
 * that loop by sleeping to the next timed key. Both throw once a quit is requested.
 */
#include "backends/headless/headless_clock.h"

#include <algorithm>

namespace backends::headless {

void VirtualClock::script_key(console::Nanoseconds at, console::KeyPress press) {
    script_.push_back({at, press});
}

void VirtualClock::script_key_on_wait(console::KeyPress press) { on_wait_.push_back(press); }

void VirtualClock::add_periodic(std::int64_t period_numerator, std::int64_t period_denominator,
                                std::function<void()> hook) {
    periodic_.push_back({period_numerator, period_denominator, 0, now_.count(), std::move(hook)});
}

void VirtualClock::sleep_until(console::Nanoseconds deadline) {
    if (quit_requested(keys_)) throw console::QuitRequested{};
    // Run everything due up to the deadline in time order; keys before hooks at equal times.
    for (;;) {
        console::Nanoseconds next = deadline;
        int which = -1;  // -1 none, -2 key, else periodic index
        if (next_key_ < script_.size() && script_[next_key_].at <= next) {
            next = script_[next_key_].at;
            which = -2;
        }
        for (std::size_t i = 0; i < periodic_.size(); ++i) {
            // A hook due exactly at the deadline is taken only while nothing is chosen yet, so a
            // key wins a tie, and of two hooks the one added first.
            if (periodic_[i].due() < next || (which == -1 && periodic_[i].due() == next)) {
                next = periodic_[i].due();
                which = static_cast<int>(i);
            }
        }
        if (which == -1) break;
        // A key scripted for a time already past is delivered now; the clock never runs backwards.
        now_ = std::max(now_, next);
        if (which == -2) {
            push_key(keys_, script_[next_key_].press);
            ++next_key_;
        } else {
            // Counted before the hook runs, so due() already names the next period: with 10/3 ns
            // from 0 the dues are 3, 6 and 10.
            ++periodic_[which].count;
            periodic_[which].hook();
        }
        if (quit_requested(keys_)) throw console::QuitRequested{};
    }
    now_ = std::max(now_, deadline);
}

void VirtualClock::wait_for_key() {
    for (;;) {
        const console::PressWait found = look_for_press(keys_);
        if (found == console::PressWait::quit) throw console::QuitRequested{};
        if (found == console::PressWait::press) return;
        if (next_on_wait_ < on_wait_.size()) {
            console::push_key(keys_, on_wait_[next_on_wait_++]);
            return;
        }
        if (next_key_ >= script_.size()) throw ScriptExhausted{};
        sleep_until(std::max(now_, script_[next_key_].at));
    }
}

}  // namespace backends::headless
