#pragma once
// The tone service's record: the presenter's music settings, the ring with the player that
// plays it, and the port of the tone output. Made once at start-up (the program, the page, the
// renderer, the tests), then shared by the presenter thread and the output's tick. The presenter
// reaches it through tones.h, which works the ring through tone_ring.h; the square-wave renderer
// and the backends reach it through tone_player.h.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>
#include <version>
#if defined(__cpp_lib_jthread)
#include <stop_token>
#endif

#include "console/clock.h"
#include "console/tones/tone_port.h"
#include "console/tones/tone_records.h"

namespace console {

struct ToneService;

// The ring lives in the first ring_size bytes of the buffer init_tones obtains. Bytes and
// positions are written under the player's lock; `used` is also read without it (the room
// test), so it is atomic. The buffer itself changes only on the presenter thread.
struct ToneQueue {
    std::unique_ptr<std::uint8_t[]> buffer;
    std::size_t read_position = 0;
    std::size_t write_position = 0;
    std::atomic<std::size_t> used{0};
};

// How full the ring is, read under the player's lock: for tests and diagnostics.
struct RingFill {
    std::size_t bytes = 0;    // in use, tone_entry_size for each record
    std::uint16_t notes = 0;  // the note records among them
};

// The ring and the player that takes its records off, one tick at a time. Its fields are
// written only in tone_player.cpp, always under `lock` (appends, start and stop on the
// presenter thread, the tick on the output's); the counts are read without the lock by the
// looks of tone_ring.h and tone_player.h (and tones_busy), hence atomic. Nothing else reaches
// them: the procedures named below are the player's own.
class TonePlayer {
    ToneQueue queue;
    std::atomic<bool> player_active{false};
    std::atomic<std::uint16_t> remaining_ticks{0};
    std::atomic<std::uint16_t> tones_waiting{0};
    std::atomic<std::uint16_t> divisor{silent_divisor};  // the pitch of the sounding record
    std::atomic<std::uint32_t> starts{0};                // raised by every start of an idle player
    // The steady clock's nanoseconds at the last start, written before `starts` is raised: an
    // output that plays ahead places the first tick at that moment of its own timeline.
    std::atomic<std::int64_t> started_at{0};
    // The system beep's ticks to go, counted down by every tick. It sounds beside the ring, on
    // the same output, and is none of the ring's records or counts: the player stays on for
    // it while the ring is empty, and it sounds while no record does.
    std::atomic<std::uint16_t> beep_remaining{0};
    // Raised whenever the tick takes a record, the player stops, or tones_busy turns false: the
    // moments a caller waiting for room or for silence has to look again.
    std::atomic<std::uint32_t> changes{0};
    std::mutex lock;  // held off the tick during appends, start and stop
    // Notified when an idle player is started, for an output that sleeps while it is idle.
    std::condition_variable_any started;
    // Notified after `changes` has moved, once the lock is released, for the waits for a change.
    std::condition_variable changed;

    friend struct TonePlayerSteps;  // tone_player.cpp's steps under the lock

    // The looks, without the lock (tone_ring.h, tone_player.h, tones.h).
    friend inline bool has_queue_buffer(const ToneService&);
    friend inline bool has_room(const ToneService&);
    friend inline bool ring_empty(const ToneService&);
    friend inline bool player_active(const ToneService&);
    friend inline std::uint32_t player_starts(const ToneService&);
    friend inline std::int64_t player_started_at(const ToneService&);
    friend inline std::uint32_t player_changes(const ToneService&);
    friend inline std::uint16_t output_divisor(const ToneService&);
    friend bool service_sounding(const ToneService&);
    friend bool tones_busy(const ToneService&);

    // The ring's side (tone_ring.h), on the presenter thread.
    friend void open_ring(ToneService&);
    friend void close_ring(ToneService&);
    friend bool append_entry(ToneService&, const ToneEntry&);
    friend std::vector<ToneEntry> queued_entries(ToneService&);
    friend RingFill ring_fill(ToneService&);
    friend void start_beep(ToneService&);
    friend void start_player(ToneService&);
    friend void stop_player(ToneService&);

    // The output's side (tone_player.h).
    friend void tone_tick(ToneService&);
    friend void tone_tick_in_batch(ToneService&);
    friend void run_ticks_in_batch(ToneService&, std::uint64_t);
    friend void tell_changes_since(ToneService&, std::uint32_t);
    friend std::uint64_t run_player_ticks(ToneService&, std::uint32_t, std::uint64_t,
                                          std::atomic<std::uint64_t>&);
    friend std::uint64_t ticks_to_next_change(ToneService&);
    friend bool player_used_since(ToneService&, std::uint32_t&);
    friend bool wait_for_player_change(ToneService&, std::uint32_t, Nanoseconds);
#if defined(__cpp_lib_jthread)
    friend bool wait_for_player_start(ToneService&, std::stop_token);
    friend bool wait_for_player_restart(ToneService&, std::uint32_t,
                                        std::chrono::steady_clock::time_point, std::stop_token);
#endif
};

struct ToneService {
    MusicSettings settings;   // presenter thread only
    std::uint32_t waits = 0;  // presenter thread only: the waits for the player (tone_waits)
    TonePlayer player;
    TonePort* port = nullptr;  // set by the backend; none: waits run the tick themselves
};

}  // namespace console
