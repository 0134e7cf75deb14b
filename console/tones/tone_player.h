#pragma once
// The output's side of the tone service: the player's tick, the pitch it sounds, the waits for
// it and the length of its tick. The square-wave renderer and the backends run the tick on their
// threads (the tone service on the presenter thread when no output ticks); the ring's appends,
// start and stop are tone_ring.h's. Only tone_player.cpp takes the player's lock.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <numeric>
#include <version>
#if defined(__cpp_lib_jthread)
#include <stop_token>
#endif

#include "console/clock.h"
#include "console/tones/tone_records.h"
#include "console/tones/tone_service.h"

namespace console {

// The player's tick lasts tick_divisor periods of the tone clock, 2048 / 1,193,180 s. In lowest
// terms, `span_ticks` ticks last exactly `span` (102.4 s).
struct TickPeriod {
    Nanoseconds span;
    std::int64_t span_ticks;

    // From the origin of a count of ticks to its tick number `ticks`, rounded down; in 64 bits
    // for some 40 hours of ticks.
    constexpr Nanoseconds after(std::int64_t ticks) const {
        return Nanoseconds(ticks * span.count() / span_ticks);
    }
    // One tick rounded up to whole nanoseconds: a sleep this long never ends before the tick.
    constexpr Nanoseconds rounded_up() const {
        return Nanoseconds((span.count() + span_ticks - 1) / span_ticks);
    }
};

inline constexpr TickPeriod tick_period = [] {
    constexpr std::int64_t nanoseconds = std::int64_t{tick_divisor} * 1'000'000'000;
    constexpr std::int64_t factor = std::gcd(nanoseconds, std::int64_t{tone_clock_hz});
    return TickPeriod{Nanoseconds(nanoseconds / factor), tone_clock_hz / factor};
}();

// What the player is doing, read without its lock from any thread. Relaxed: each is one fact of
// its own; player_changes orders the rest for a caller that waits on it.
bool player_active(const ToneService& tones);
// Raised by every start of an idle player.
std::uint32_t player_starts(const ToneService& tones);
// The steady clock's nanoseconds at the start of the player's run, written before the start
// count is raised: an output that plays ahead places the first tick at that moment of its own
// timeline.
std::int64_t player_started_at(const ToneService& tones);
// Raised at the moments a caller waiting for room or for silence has to look again: the tick
// takes a record, the player stops, or tones_busy turns false. Acquire: a caller that reads the
// raised count also sees what the tick changed.
std::uint32_t player_changes(const ToneService& tones);
// The divisor the output sounds now, or 0 for silence (player idle, rest or gap).
std::uint16_t output_divisor(const ToneService& tones);

// The player's step, once per tick; does nothing while the player is idle. The output's thread,
// or a waiting caller's where nothing else ticks.
void tone_tick(ToneService& tones);
// The same step for an output that runs a buffer's worth of ticks in a row: the waiters are told
// once for the lot by tell_changes_since, since waiters told at each tick would wake into the
// lock the next tick takes.
void tone_tick_in_batch(ToneService& tones);
// `count` ticks in a row in one hold of the lock, for a caller that renders no sound between
// them; the waiters are told once, after.
void run_ticks_in_batch(ToneService& tones, std::uint64_t count);
// Tells the waiters when the player has changed since `changes` (player_changes before).
void tell_changes_since(ToneService& tones, std::uint32_t changes);
// Up to `count` ticks in one hold of the lock, for an output that keeps the time itself; ends
// early when the player goes idle or is no longer on the run that began at start count `starts`.
// Each tick raises `counted` under the lock, so whoever takes the lock after sees them all. The
// waiters are told once, after. Returns the ticks run.
std::uint64_t run_player_ticks(ToneService& tones, std::uint32_t starts, std::uint64_t count,
                               std::atomic<std::uint64_t>& counted);
// Ticks from now to the next one that does more than count the sounding record down (at least
// 1): the ones before it change nothing a caller waits for.
std::uint64_t ticks_to_next_change(ToneService& tones);

// The looks and waits of an output, each under the player's lock, so that a start, a stop or a
// change that comes between a look and a wait is never missed.
// True when the player is active or has been started since start count `starts`, which it moves
// on to the count now.
bool player_used_since(ToneService& tones, std::uint32_t& starts);
// Until player_changes differs from `seen`, or `limit` has passed; true for the change. The
// presenter thread, for an output whose tick tells the waiters.
bool wait_for_player_change(ToneService& tones, std::uint32_t seen, Nanoseconds limit);
// The waits of an output's own thread, which a stop request ends (the page, one thread with no
// stop tokens in its library, has none).
#if defined(__cpp_lib_jthread)
// Until the player is active; false when `stop` was requested first.
bool wait_for_player_start(ToneService& tones, std::stop_token stop);
// Until `deadline`, `stop`, or a start of the player after start count `starts`; true for the
// start.
bool wait_for_player_restart(ToneService& tones, std::uint32_t starts,
                             std::chrono::steady_clock::time_point deadline, std::stop_token stop);
#endif

}  // namespace console
