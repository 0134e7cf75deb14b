#pragma once
// The tone service: music strings become 5-byte tone records in a small ring, and the player
// takes them off on its own tick and drives a square-wave output. play_music, init_tones and
// stop_tones run on the presenter thread; tone_tick and output_divisor run on the backend's tick
// (the audio callback or a timer thread). The tick lock keeps the two apart.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "console/tone_port.h"

namespace console {

inline constexpr std::uint32_t tone_clock_hz = 1'193'180;
inline constexpr std::uint32_t tick_divisor = 2048;  // tone clock periods per player tick
inline constexpr std::uint16_t silent_divisor = 18;  // rests and gaps; rendered as silence
inline constexpr std::size_t tone_entry_size = 5;
inline constexpr std::size_t ring_size = 192;
inline constexpr std::size_t accept_limit = 187;  // append only while at most this many in use
inline constexpr std::size_t queue_buffer_size = 256;

enum class Articulation : std::uint8_t { normal, legato, staccato };

// Lasting settings of the music strings; only their commands change them.
struct MusicSettings {
    std::uint8_t tempo = 120;      // 32-255 quarter notes per minute
    std::uint8_t note_length = 4;  // 1-64
    std::uint8_t octave = 4;       // 0-6
    Articulation articulation = Articulation::normal;
    bool background = false;
    friend bool operator==(const MusicSettings&, const MusicSettings&) = default;
};

// One record; in the ring as kind, ticks (little-endian), divisor (little-endian).
struct ToneEntry {
    std::uint8_t kind = 0;  // 1 a note or a rest, 0 the gap after a note
    std::uint16_t ticks = 0;
    std::uint16_t divisor = silent_divisor;
    friend bool operator==(const ToneEntry&, const ToneEntry&) = default;
};

// The ring lives in the first ring_size bytes of the buffer init_tones obtains. Bytes and
// positions are written under the service's tick lock; `used` is also read without it (the room
// test), so it is atomic.
struct ToneQueue {
    std::unique_ptr<std::uint8_t[]> buffer;
    std::size_t read_position = 0;
    std::size_t write_position = 0;
    std::atomic<std::size_t> used{0};
};

// Written under the tick lock (by the tick, start_player and stop_player); read without it by
// tones_busy and by the renderer, hence atomic.
struct TonePlayer {
    std::atomic<bool> player_active{false};
    std::atomic<std::uint16_t> remaining_ticks{0};
    std::atomic<std::uint16_t> tones_waiting{0};
    std::atomic<std::uint16_t> divisor{silent_divisor};  // the pitch of the sounding record
    std::atomic<std::uint32_t> starts{0};                // raised by every start of an idle player
    // Raised whenever the tick takes a record, the player stops, or tones_busy turns false: the
    // moments a caller waiting for room or for silence has to look again.
    std::atomic<std::uint32_t> changes{0};
};

struct ToneService {
    MusicSettings settings;  // presenter thread only
    ToneQueue queue;
    TonePlayer player;
    TonePort* port = nullptr;  // set by the backend; none: waits run the tick themselves
    std::mutex tick_lock;      // held off the tick during appends, start and stop
    // Notified when start_player switches an idle player on, so that an output that sleeps while
    // the player is idle can wait on it with the tick lock and never miss a start.
    std::condition_variable_any player_started;
    // Notified after every raise of `changes`, once the tick lock is released, for a caller that
    // waits on it with the tick lock. A backend that runs tone_tick_locked notifies it itself.
    std::condition_variable player_changed;
};

// Start-up step: obtains the queue buffer (error 7 when it can't be had), empties the ring,
// leaves the player idle and sets the settings to their defaults.
void init_tones(ToneService& tones);
// Reads a music string, appends its records and starts the player; errors 5, 7 and 13.
void play_music(ToneService& tones, std::string_view text);
// Shutdown step: cuts the sound off, drops waiting records, releases the buffer.
void stop_tones(ToneService& tones);
// True while at least two note records wait or at least two ticks of the sounding one are left.
bool tones_busy(const ToneService& tones);
// Returns when no tone is sounding: the player has found the ring empty (byte 7).
void wait_until_silent(ToneService& tones);

void start_player(ToneService& tones);
void stop_player(ToneService& tones);
// The player's step, once per tick; does nothing while the player is idle. Backend thread.
void tone_tick(ToneService& tones);
// The same step for a backend that holds the tick lock already; it notifies `player_changed`
// after releasing the lock when `changes` has moved.
void tone_tick_locked(ToneService& tones);
// The divisor the output sounds now, or 0 for silence (player idle, rest or gap). Any thread.
std::uint16_t output_divisor(const ToneService& tones);

// The records waiting in the ring, oldest first: for tests and diagnostics, under the lock.
std::vector<ToneEntry> queued_entries(ToneService& tones);

}  // namespace console

namespace console {

// The system beep of byte 7 on the desktop: one short tone through the tone output, queued in
// the background like a click (the caller has waited for silence first). Nothing when the
// queue buffer is gone. Presenter thread.
inline constexpr std::uint16_t beep_divisor = 1331;  // 896 Hz
inline constexpr std::uint16_t beep_ticks = 116;     // 0.2 s
void sound_beep(ToneService& tones);

}  // namespace console
