#include "console/click_tone.h"

#include <new>

#include "common/program_error.h"
#include "console/music_reader.h"

namespace console {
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

// The ones below run with the tick lock held.
// Waiters are told once the lock is gone (tell_waiters), so that a woken waiter does not block
// on it at once.
// Release and acquire: a caller that reads the raised count also sees what the tick changed.
void note_change_locked(ToneService& tones) {
    tones.player.changes.fetch_add(1, std::memory_order_release);
}

void tell_waiters(ToneService& tones) { tones.player_changed.notify_all(); }

void stop_player_locked(ToneService& tones) {
    TonePlayer& player = tones.player;
    player.divisor.store(silent_divisor, std::memory_order_relaxed);
    player.player_active.store(false, std::memory_order_relaxed);
    tones.queue.read_position = tones.queue.write_position = 0;
    tones.queue.used.store(0, std::memory_order_relaxed);
    player.tones_waiting.store(0, std::memory_order_relaxed);
    player.remaining_ticks.store(0, std::memory_order_relaxed);
    note_change_locked(tones);
}

void take_entry_locked(ToneService& tones) {
    ToneQueue& queue = tones.queue;
    const ToneEntry entry = peek_entry(queue, 0);
    queue.read_position = (queue.read_position + tone_entry_size) % ring_size;
    queue.used.fetch_sub(tone_entry_size, std::memory_order_relaxed);
    TonePlayer& player = tones.player;
    if (entry.kind == 1) player.tones_waiting.fetch_sub(1, std::memory_order_relaxed);
    player.remaining_ticks.store(entry.ticks, std::memory_order_relaxed);
    player.divisor.store(entry.divisor, std::memory_order_relaxed);
}

bool has_room(const ToneService& tones) {
    return tones.queue.used.load(std::memory_order_relaxed) <= accept_limit;
}

// Appends a whole record in one step against the tick; false when the ring has no room.
bool append_entry(ToneService& tones, const ToneEntry& entry) {
    if (!has_room(tones)) return false;
    Lock lock(tones.tick_lock);
    ToneQueue& queue = tones.queue;
    const std::uint8_t bytes[tone_entry_size] = {entry.kind, low_byte(entry.ticks),
                                                 high_byte(entry.ticks), low_byte(entry.divisor),
                                                 high_byte(entry.divisor)};
    for (std::uint8_t byte : bytes) {
        queue.buffer[queue.write_position] = byte;
        queue.write_position = (queue.write_position + 1) % ring_size;
    }
    queue.used.fetch_add(tone_entry_size, std::memory_order_relaxed);
    tones.player.tones_waiting.fetch_add(entry.kind, std::memory_order_relaxed);
    return true;
}

std::uint32_t changes_seen(const ToneService& tones) {
    return tones.player.changes.load(std::memory_order_acquire);
}

// Until the player changes after `seen`: through the backend, or, with no backend, by running
// one step here.
void wait_for_player(ToneService& tones, std::uint32_t seen) {
    if (tones.port) {
        tones.port->wait_for_change(seen);
    } else {
        tone_tick(tones);
    }
}

bool ring_empty(const ToneService& tones) {
    return tones.queue.used.load(std::memory_order_relaxed) == 0;
}

// The state of one play_music call.
struct MusicCall {
    MusicCursor cursor;
    bool tried_note = false;  // appended, or tried to append, a note record
    bool closed_before = false;
    // A note whose record went in while its gap did not: the retry from `retry_position`
    // appends only the gap.
    bool note_appended = false;
    std::size_t retry_position = 0;
};

void close_first_time(ToneService& tones, MusicCall& call) {
    if (call.closed_before) return;
    call.closed_before = true;
    if (call.tried_note) start_player(tones);
}

// A record did not fit: wait until the player makes room, starting it when it has gone quiet.
void wait_for_room(ToneService& tones, MusicCall& call) {
    close_first_time(tones, call);
    for (;;) {
        // Read first: a record taken after this look raises the count, so the wait returns.
        const std::uint32_t seen = changes_seen(tones);
        if (!tones_busy(tones)) start_player(tones);
        if (has_room(tones)) return;
        wait_for_player(tones, seen);
    }
}

void play_note(ToneService& tones, MusicCall& call, std::size_t start, const NoteRecords& note) {
    call.tried_note = true;
    const bool retrying_gap = call.note_appended && call.retry_position == start;
    call.note_appended = false;
    if (!retrying_gap && !append_entry(tones, note.note)) {
        call.cursor.position = start;
        wait_for_room(tones, call);
        return;
    }
    if (note.gap && !append_entry(tones, *note.gap)) {
        call.note_appended = true;
        call.retry_position = start;
        call.cursor.position = start;
        wait_for_room(tones, call);
    }
}

}  // namespace

void init_tones(ToneService& tones) {
    std::unique_ptr<std::uint8_t[]> buffer;
    if (!tones.queue.buffer) {
        buffer.reset(new (std::nothrow) std::uint8_t[queue_buffer_size]());
        if (!buffer) common::fail(common::out_of_memory);
    }
    {
        // A backend may already tick: the buffer changes hands under the lock.
        Lock lock(tones.tick_lock);
        if (buffer) tones.queue.buffer = std::move(buffer);
        stop_player_locked(tones);
    }
    tell_waiters(tones);
    tones.settings = MusicSettings{};
}

void play_music(ToneService& tones, std::string_view text) {
    // Without the queue buffer (before init_tones or after stop_tones) nothing can be queued.
    if (!tones.queue.buffer) common::fail(common::illegal_function_call);
    MusicCall call{{text, 0}};
    while (!music_exhausted(call.cursor)) {
        const std::size_t start = call.cursor.position;
        if (const auto note = read_music_command(tones.settings, call.cursor)) {
            play_note(tones, call, start, *note);
        }
    }
    close_first_time(tones, call);
    if (tones.settings.background) return;
    for (;;) {
        const std::uint32_t seen = changes_seen(tones);
        if (!tones_busy(tones)) return;
        // Records left behind by an earlier failing call, or a player that ran dry while this
        // call was held up, would otherwise keep the counts up forever.
        if (!tones.player.player_active.load(std::memory_order_relaxed) && !ring_empty(tones)) {
            start_player(tones);
        }
        wait_for_player(tones, seen);
    }
}

void stop_tones(ToneService& tones) {
    {
        Lock lock(tones.tick_lock);
        stop_player_locked(tones);
        tones.queue.buffer.reset();
    }
    tell_waiters(tones);
}

bool tones_busy(const ToneService& tones) {
    return tones.player.tones_waiting.load(std::memory_order_relaxed) >= 2 ||
           tones.player.remaining_ticks.load(std::memory_order_relaxed) >= 2;
}

void wait_until_silent(ToneService& tones) {
    for (;;) {
        const std::uint32_t seen = changes_seen(tones);
        if (!tones.player.player_active.load(std::memory_order_relaxed)) return;
        wait_for_player(tones, seen);
    }
}

void start_player(ToneService& tones) {
    {
        Lock lock(tones.tick_lock);
        if (tones.player.player_active.load(std::memory_order_relaxed)) return;
        // The output stays silent until the first tick takes a record.
        tones.player.remaining_ticks.store(0, std::memory_order_relaxed);
        tones.player.divisor.store(silent_divisor, std::memory_order_relaxed);
        tones.player.player_active.store(true, std::memory_order_relaxed);
        tones.player.starts.fetch_add(1, std::memory_order_relaxed);
    }
    // The switch was made under the tick lock, which a sleeping ticker waits with: a ticker that
    // looked before it is already waiting, one that looks after it sees the player active.
    tones.player_started.notify_all();
}

void stop_player(ToneService& tones) {
    {
        Lock lock(tones.tick_lock);
        stop_player_locked(tones);
    }
    tell_waiters(tones);
}

void tone_tick(ToneService& tones) {
    std::uint32_t before = 0;
    {
        Lock lock(tones.tick_lock);
        before = tones.player.changes.load(std::memory_order_relaxed);
        tone_tick_locked(tones);
    }
    if (tones.player.changes.load(std::memory_order_relaxed) != before) tell_waiters(tones);
}

void tone_tick_locked(ToneService& tones) {
    TonePlayer& player = tones.player;
    if (!player.player_active.load(std::memory_order_relaxed)) return;
    const std::uint16_t remaining = player.remaining_ticks.load(std::memory_order_relaxed);
    if (remaining > 0) {
        const bool was_busy = tones_busy(tones);
        player.remaining_ticks.store(remaining - 1, std::memory_order_relaxed);
        if (was_busy && !tones_busy(tones)) note_change_locked(tones);
        if (remaining > 1) return;
    }
    if (ring_empty(tones)) {
        stop_player_locked(tones);
        return;
    }
    take_entry_locked(tones);
    note_change_locked(tones);
}

std::uint16_t output_divisor(const ToneService& tones) {
    if (!tones.player.player_active.load(std::memory_order_relaxed)) return 0;
    const std::uint16_t divisor = tones.player.divisor.load(std::memory_order_relaxed);
    return divisor == silent_divisor ? 0 : divisor;
}

std::vector<ToneEntry> queued_entries(ToneService& tones) {
    Lock lock(tones.tick_lock);
    std::vector<ToneEntry> entries;
    if (!tones.queue.buffer) return entries;
    const std::size_t used = tones.queue.used.load(std::memory_order_relaxed);
    for (std::size_t offset = 0; offset < used; offset += tone_entry_size) {
        entries.push_back(peek_entry(tones.queue, offset));
    }
    return entries;
}

}  // namespace console

namespace console {

void sound_beep(ToneService& tones) {
    if (!tones.queue.buffer) return;
    if (!append_entry(tones, ToneEntry{1, beep_ticks, beep_divisor})) return;
    start_player(tones);
}

}  // namespace console
