#include "backends/posix/silent_ticker.h"

#include <algorithm>
#include <chrono>

#include "console/tones/tone_player.h"

namespace backends::posix {
namespace {

using Time = std::chrono::steady_clock::time_point;

// A ticker that woke this far behind (a suspended machine) starts counting afresh.
constexpr std::uint64_t max_ticks_behind = 64;
// One that takes over from a device that fell silent starts where the device left off, this
// long ago at most (about a second of ticks), so the pace loses nothing to the takeover.
constexpr std::uint64_t max_ticks_behind_device = 600;

// The tick schedule of one run of the player.
struct Schedule {
    Time origin;
    std::uint64_t ticks = 0;   // run since the origin
    std::uint32_t starts = 0;  // the player's start count the schedule began with
    std::uint64_t max_behind = max_ticks_behind;

    Time due(std::uint64_t count) const {
        return origin + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            console::tick_period.after(static_cast<std::int64_t>(count)));
    }
};

Schedule schedule_from(const console::ToneService& tones, Time origin) {
    return Schedule{origin, 0, console::player_starts(tones)};
}

Schedule schedule_from_now(const console::ToneService& tones) {
    return schedule_from(tones, std::chrono::steady_clock::now());
}

// Runs the ticks that have fallen due.
void run_due_ticks(console::ToneService& tones, SilentTicker& ticker, Schedule& schedule,
                   std::uint64_t meant_for) {
    const Time now = std::chrono::steady_clock::now();
    if (schedule.due(meant_for + schedule.max_behind) < now) {
        // Woken far too late: the ticks start counting afresh.
        schedule.origin = now;
        schedule.ticks = 0;
        return;
    }
    std::uint64_t due = 0;
    while (schedule.due(schedule.ticks + due + 1) <= now) ++due;
    schedule.ticks += run_player_ticks(tones, schedule.starts, due, ticker.ticks_run);
    // So many ticks last a whole number of nanoseconds: the origin moves on by that much, so the
    // products never grow past 64 bits however long the program runs.
    const auto span_ticks = static_cast<std::uint64_t>(console::tick_period.span_ticks);
    if (schedule.ticks >= span_ticks) {
        schedule.origin = schedule.due(span_ticks);
        schedule.ticks -= span_ticks;
    }
}

// The silent ticks of the player's runs, until it goes idle and stays so for the moment.
// Without a `hand_over`, a look of zero: the ticker wakes only when a tick changes something.
void tick_silently(console::ToneService& tones, SilentTicker& ticker, std::stop_token& stop,
                   Time origin, std::chrono::steady_clock::duration look = {},
                   const std::function<bool()>* hand_over = nullptr) {
    Schedule schedule = schedule_from(tones, origin);
    if (hand_over) schedule.max_behind = max_ticks_behind_device;
    while (player_active(tones)) {
        // Only the tick that takes a record (or turns tones_busy false) changes anything a
        // caller waits for; the ones before it just count down, so they are run in one go.
        // A player stopped and started again meanwhile gets a schedule of its own: its first
        // tick comes one tick after its start.
        const std::uint64_t wake_at = schedule.ticks + ticks_to_next_change(tones);
        Time deadline = schedule.due(wake_at);
        if (hand_over) deadline = std::min(deadline, std::chrono::steady_clock::now() + look);
        if (wait_for_player_restart(tones, schedule.starts, deadline, stop)) {
            schedule = schedule_from_now(tones);
        } else {
            if (stop.stop_requested()) return;
            run_due_ticks(tones, ticker, schedule, wake_at);
        }
        if (hand_over && (*hand_over)()) return;
    }
}

}  // namespace

void run_silent_ticker(console::ToneService& tones, SilentTicker& ticker, std::stop_token stop) {
    while (!stop.stop_requested() && wait_for_player_start(tones, stop)) {
        tick_silently(tones, ticker, stop, std::chrono::steady_clock::now());
    }
}

void run_silent_ticks(console::ToneService& tones, SilentTicker& ticker, std::stop_token stop,
                      Time origin) {
    tick_silently(tones, ticker, stop, origin);
}

}  // namespace backends::posix

namespace backends::posix {

void run_silent_ticks(console::ToneService& tones, SilentTicker& ticker, std::stop_token stop,
                      Time origin, std::chrono::steady_clock::duration look,
                      const std::function<bool()>& hand_over) {
    tick_silently(tones, ticker, stop, origin, look, &hand_over);
}

}  // namespace backends::posix
