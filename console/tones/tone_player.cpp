#include "console/tones/tone_player.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>

#include "common/program_error.h"
#include "console/tones/tone_ring.h"

namespace console {

// The ring lives in the first ring_size bytes of the buffer open_ring obtains. Bytes and
// positions are written under the player's lock; `used` is also read without it (the room
// test), so it is atomic. The buffer itself changes only on the presenter thread.
struct ToneQueue {
    std::unique_ptr<std::uint8_t[]> buffer;
    std::size_t read_position = 0;
    std::size_t write_position = 0;
    std::atomic<std::size_t> used{0};
};

// Written only here, always under `lock` (appends, start and stop on the presenter thread, the
// tick on the output's); the counts are read without the lock by the looks below, hence atomic.
struct TonePlayer {
    ToneQueue queue;
    std::atomic<bool> player_active{false};
    std::atomic<std::uint16_t> remaining_ticks{0};
    std::atomic<std::uint16_t> tones_waiting{0};
    std::atomic<std::uint16_t> divisor{silent_divisor};  // the pitch of the sounding record
    std::atomic<std::uint32_t> starts{0};                // raised by every start of an idle player
    std::atomic<std::int64_t> started_at{0};             // see player_started_at
    // The system beep's ticks to go, counted down by every tick. It sounds beside the ring, on
    // the same output, and is none of the ring's records or counts: the player stays on for
    // it while the ring is empty, and it sounds while no record does.
    std::atomic<std::uint16_t> beep_remaining{0};
    std::atomic<std::uint32_t> changes{0};  // see player_changes
    std::mutex lock;                        // held off the tick during appends, start and stop
    // Notified when an idle player is started, for an output that sleeps while it is idle.
    std::condition_variable_any started;
    // Notified after `changes` has moved, once the lock is released, for the waits for a change.
    std::condition_variable changed;
};

ToneService::ToneService() : player(std::make_unique<TonePlayer>()) {}
ToneService::~ToneService() = default;

// The looks, without the lock.
bool has_queue_buffer(const ToneService& tones) { return tones.player->queue.buffer != nullptr; }
bool has_room(const ToneService& tones) {
    return tones.player->queue.used.load(std::memory_order_relaxed) <= accept_limit;
}
bool ring_empty(const ToneService& tones) {
    return tones.player->queue.used.load(std::memory_order_relaxed) == 0;
}
bool tones_busy(const ToneService& tones) {
    return tones.player->tones_waiting.load(std::memory_order_relaxed) >= 2 ||
           tones.player->remaining_ticks.load(std::memory_order_relaxed) >= 2;
}
bool player_active(const ToneService& tones) {
    return tones.player->player_active.load(std::memory_order_relaxed);
}
std::uint32_t player_starts(const ToneService& tones) {
    return tones.player->starts.load(std::memory_order_relaxed);
}
std::int64_t player_started_at(const ToneService& tones) {
    return tones.player->started_at.load(std::memory_order_acquire);
}
std::uint32_t player_changes(const ToneService& tones) {
    return tones.player->changes.load(std::memory_order_acquire);
}
std::uint16_t output_divisor(const ToneService& tones) {
    if (!player_active(tones)) return 0;
    const std::uint16_t divisor = tones.player->divisor.load(std::memory_order_relaxed);
    if (divisor != silent_divisor) return divisor;
    return tones.player->beep_remaining.load(std::memory_order_relaxed) > 0 ? beep_divisor : 0;
}

namespace {

using Lock = std::lock_guard<std::mutex>;

constexpr std::uint8_t low_byte(std::uint16_t value) { return static_cast<std::uint8_t>(value); }
constexpr std::uint8_t high_byte(std::uint16_t value) {
    return static_cast<std::uint8_t>(value >> 8);
}

std::uint8_t ring_byte(const ToneQueue& queue, std::size_t offset) {
    return queue.buffer[(queue.read_position + offset) % ring_size];
}

ToneEntry peek_entry(const ToneQueue& queue, std::size_t offset) {
    const auto word = [&](std::size_t at) {
        return static_cast<std::uint16_t>(ring_byte(queue, offset + at) |
                                          ring_byte(queue, offset + at + 1) << 8);
    };
    return {ring_byte(queue, offset), word(1), word(3)};
}

// The player's steps with its lock held. Waiters are told once the lock is gone (tell_waiters),
// so that a woken waiter does not block on it at once.

// Release, for the acquire of player_changes.
void note_change_locked(TonePlayer& player) {
    player.changes.fetch_add(1, std::memory_order_release);
}

void tell_waiters(TonePlayer& player) { player.changed.notify_all(); }

void stop_player_locked(TonePlayer& player) {
    player.divisor.store(silent_divisor, std::memory_order_relaxed);
    player.player_active.store(false, std::memory_order_relaxed);
    player.queue.read_position = player.queue.write_position = 0;
    player.queue.used.store(0, std::memory_order_relaxed);
    player.tones_waiting.store(0, std::memory_order_relaxed);
    player.remaining_ticks.store(0, std::memory_order_relaxed);
    player.beep_remaining.store(0, std::memory_order_relaxed);
    note_change_locked(player);
}

void start_player_locked(TonePlayer& player) {
    player.remaining_ticks.store(0, std::memory_order_relaxed);
    player.divisor.store(silent_divisor, std::memory_order_relaxed);
    player.player_active.store(true, std::memory_order_relaxed);
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    player.started_at.store(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count(),
                            std::memory_order_release);
    player.starts.fetch_add(1, std::memory_order_relaxed);
}

void take_entry_locked(TonePlayer& player) {
    ToneQueue& queue = player.queue;
    const ToneEntry entry = peek_entry(queue, 0);
    queue.read_position = (queue.read_position + tone_entry_size) % ring_size;
    queue.used.fetch_sub(tone_entry_size, std::memory_order_relaxed);
    if (entry.kind == 1) player.tones_waiting.fetch_sub(1, std::memory_order_relaxed);
    player.remaining_ticks.store(entry.ticks, std::memory_order_relaxed);
    player.divisor.store(entry.divisor, std::memory_order_relaxed);
}

void tone_tick_locked(ToneService& tones) {
    TonePlayer& player = *tones.player;
    if (!player.player_active.load(std::memory_order_relaxed)) return;
    const std::uint16_t beep = player.beep_remaining.load(std::memory_order_relaxed);
    if (beep > 0) player.beep_remaining.store(beep - 1, std::memory_order_relaxed);
    const std::uint16_t remaining = player.remaining_ticks.load(std::memory_order_relaxed);
    if (remaining > 0) {
        const bool was_busy = tones_busy(tones);
        player.remaining_ticks.store(remaining - 1, std::memory_order_relaxed);
        if (was_busy && !tones_busy(tones)) note_change_locked(player);
        if (remaining > 1) return;
    }
    if (ring_empty(tones)) {
        if (player.beep_remaining.load(std::memory_order_relaxed) == 0) {
            stop_player_locked(player);
        } else if (remaining > 0) {
            // The last record has run out; the beep goes on alone.
            player.remaining_ticks.store(0, std::memory_order_relaxed);
            player.divisor.store(silent_divisor, std::memory_order_relaxed);
            note_change_locked(player);
        }
        return;
    }
    take_entry_locked(player);
    note_change_locked(player);
}

}  // namespace

void open_ring(ToneService& tones) {
    std::unique_ptr<std::uint8_t[]> buffer;
    if (!has_queue_buffer(tones)) {
        buffer.reset(new (std::nothrow) std::uint8_t[queue_buffer_size]());
        if (!buffer) common::fail(common::out_of_memory);
    }
    {
        // A backend may already tick: the buffer changes hands under the lock.
        Lock lock(tones.player->lock);
        if (buffer) tones.player->queue.buffer = std::move(buffer);
        stop_player_locked(*tones.player);
    }
    tell_waiters(*tones.player);
}

void close_ring(ToneService& tones) {
    {
        Lock lock(tones.player->lock);
        stop_player_locked(*tones.player);
        tones.player->queue.buffer.reset();
    }
    tell_waiters(*tones.player);
}

bool append_entry(ToneService& tones, const ToneEntry& entry) {
    if (!has_room(tones)) return false;
    TonePlayer& player = *tones.player;
    Lock lock(player.lock);
    ToneQueue& queue = player.queue;
    const std::uint8_t bytes[tone_entry_size] = {entry.kind, low_byte(entry.ticks),
                                                 high_byte(entry.ticks), low_byte(entry.divisor),
                                                 high_byte(entry.divisor)};
    for (std::uint8_t byte : bytes) {
        queue.buffer[queue.write_position] = byte;
        queue.write_position = (queue.write_position + 1) % ring_size;
    }
    queue.used.fetch_add(tone_entry_size, std::memory_order_relaxed);
    player.tones_waiting.fetch_add(entry.kind, std::memory_order_relaxed);
    return true;
}

std::vector<ToneEntry> queued_entries(ToneService& tones) {
    Lock lock(tones.player->lock);
    std::vector<ToneEntry> entries;
    const ToneQueue& queue = tones.player->queue;
    if (!queue.buffer) return entries;
    const std::size_t used = queue.used.load(std::memory_order_relaxed);
    for (std::size_t offset = 0; offset < used; offset += tone_entry_size) {
        entries.push_back(peek_entry(queue, offset));
    }
    return entries;
}

RingFill ring_fill(ToneService& tones) {
    Lock lock(tones.player->lock);
    return {tones.player->queue.used.load(std::memory_order_relaxed),
            tones.player->tones_waiting.load(std::memory_order_relaxed)};
}

bool service_sounding(const ToneService& tones) {
    return player_active(tones) && (!ring_empty(tones) || tones.player->remaining_ticks.load(
                                                              std::memory_order_relaxed) > 0);
}

void start_beep(ToneService& tones) {
    TonePlayer& player = *tones.player;
    {
        Lock lock(player.lock);
        // Counted down by the next tick first, so it sounds for beep_ticks whole ticks.
        player.beep_remaining.store(beep_ticks + 1, std::memory_order_relaxed);
        if (player.player_active.load(std::memory_order_relaxed)) return;
        start_player_locked(player);
    }
    player.started.notify_all();
}

void start_player(ToneService& tones) {
    TonePlayer& player = *tones.player;
    {
        Lock lock(player.lock);
        if (player.player_active.load(std::memory_order_relaxed)) return;
        start_player_locked(player);
    }
    // The switch was made under the lock, which a sleeping output waits with: an output that
    // looked before it is already waiting, one that looks after it sees the player active.
    player.started.notify_all();
}

void stop_player(ToneService& tones) {
    {
        Lock lock(tones.player->lock);
        stop_player_locked(*tones.player);
    }
    tell_waiters(*tones.player);
}

void tone_tick(ToneService& tones) {
    std::uint32_t before = 0;
    {
        Lock lock(tones.player->lock);
        before = tones.player->changes.load(std::memory_order_relaxed);
        tone_tick_locked(tones);
    }
    tell_changes_since(tones, before);
}

void tone_tick_in_batch(ToneService& tones) {
    Lock lock(tones.player->lock);
    tone_tick_locked(tones);
}

void run_ticks_in_batch(ToneService& tones, std::uint64_t count) {
    TonePlayer& player = *tones.player;
    std::uint32_t before = 0;
    {
        Lock lock(player.lock);
        before = player.changes.load(std::memory_order_relaxed);
        for (std::uint64_t tick = 0;
             tick < count && player.player_active.load(std::memory_order_relaxed); ++tick) {
            tone_tick_locked(tones);
        }
    }
    tell_changes_since(tones, before);
}

void tell_changes_since(ToneService& tones, std::uint32_t changes) {
    if (tones.player->changes.load(std::memory_order_relaxed) != changes)
        tell_waiters(*tones.player);
}

std::uint64_t run_player_ticks(ToneService& tones, std::uint32_t starts, std::uint64_t count,
                               std::atomic<std::uint64_t>& counted) {
    TonePlayer& player = *tones.player;
    std::uint32_t before = 0;
    std::uint64_t run = 0;
    {
        Lock lock(player.lock);
        before = player.changes.load(std::memory_order_relaxed);
        if (player.starts.load(std::memory_order_relaxed) != starts) return 0;
        while (run < count && player.player_active.load(std::memory_order_relaxed)) {
            tone_tick_locked(tones);
            counted.fetch_add(1, std::memory_order_relaxed);
            ++run;
        }
    }
    tell_changes_since(tones, before);
    return run;
}

std::uint64_t ticks_to_next_change(ToneService& tones) {
    Lock lock(tones.player->lock);
    const std::uint16_t remaining = tones.player->remaining_ticks.load(std::memory_order_relaxed);
    if (remaining <= 1) return 1;
    const bool busy_may_end = tones.player->tones_waiting.load(std::memory_order_relaxed) < 2;
    return busy_may_end ? remaining - 1u : remaining;
}

bool player_used_since(ToneService& tones, std::uint32_t& starts) {
    Lock lock(tones.player->lock);
    const bool used = player_active(tones) || player_starts(tones) != starts;
    starts = player_starts(tones);
    return used;
}

bool wait_for_player_change(ToneService& tones, std::uint32_t seen, Nanoseconds limit) {
    std::unique_lock lock(tones.player->lock);
    return tones.player->changed.wait_for(
        lock, limit, [&] { return tones.player->changes.load(std::memory_order_relaxed) != seen; });
}

#if defined(__cpp_lib_jthread)
bool wait_for_player_start(ToneService& tones, std::stop_token stop) {
    std::unique_lock lock(tones.player->lock);
    return tones.player->started.wait(lock, stop, [&] { return player_active(tones); });
}

bool wait_for_player_restart(ToneService& tones, std::uint32_t starts,
                             std::chrono::steady_clock::time_point deadline, std::stop_token stop) {
    std::unique_lock lock(tones.player->lock);
    return tones.player->started.wait_until(lock, stop, deadline,
                                            [&] { return player_starts(tones) != starts; });
}
#endif

}  // namespace console
