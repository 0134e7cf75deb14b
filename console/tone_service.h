#pragma once
// The tone service's record: the presenter's music settings, the ring with the player that
// plays it, and the port of the tone output. Made once at start-up (the program, the page, the
// renderer, the tests), then shared by the presenter thread and the output's tick. The presenter
// reaches it through tones.h; the square-wave renderer and the backends through tone_player.h.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "console/tone_port.h"
#include "console/tone_records.h"

namespace console {

// The ring lives in the first ring_size bytes of the buffer init_tones obtains. Bytes and
// positions are written under the player's lock; `used` is also read without it (the room
// test), so it is atomic. The buffer itself changes only on the presenter thread.
struct ToneQueue {
    std::unique_ptr<std::uint8_t[]> buffer;
    std::size_t read_position = 0;
    std::size_t write_position = 0;
    std::atomic<std::size_t> used{0};
};

// The ring and the player that takes its records off, one tick at a time. Only tone_player.cpp
// writes it, always under `lock` (appends, start and stop on the presenter thread, the tick on
// the output's); the counts are read without the lock through tone_player.h, hence atomic.
struct TonePlayer {
    ToneQueue queue;
    std::atomic<bool> player_active{false};
    std::atomic<std::uint16_t> remaining_ticks{0};
    std::atomic<std::uint16_t> tones_waiting{0};
    std::atomic<std::uint16_t> divisor{silent_divisor};  // the pitch of the sounding record
    std::atomic<std::uint32_t> starts{0};                // raised by every start of an idle player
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
};

struct ToneService {
    MusicSettings settings;   // presenter thread only
    std::uint32_t waits = 0;  // presenter thread only: the waits for the player (tone_waits)
    TonePlayer player;
    TonePort* port = nullptr;  // set by the backend; none: waits run the tick themselves
};

}  // namespace console
