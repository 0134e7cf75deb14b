#pragma once
// The tone records and the constants of the tone clock and the ring: what the music reader
// makes, the ring holds and the player sounds. Plain values, no locks; any thread.

#include <cstddef>
#include <cstdint>

namespace console {

inline constexpr std::uint32_t tone_clock_hz = 1'193'180;
inline constexpr std::uint32_t tick_divisor = 2048;  // tone clock periods per player tick
inline constexpr std::uint16_t silent_divisor = 18;  // rests and gaps; rendered as silence
inline constexpr std::size_t tone_entry_size = 5;
inline constexpr std::size_t ring_size = 192;
inline constexpr std::size_t accept_limit = 187;  // append only while at most this many in use
inline constexpr std::size_t queue_buffer_size = 256;

// The system beep of byte 7 on the desktop: one short tone, sounded beside the ring.
inline constexpr std::uint16_t beep_divisor = 1331;  // 896 Hz
inline constexpr std::uint16_t beep_ticks = 116;     // 0.2 s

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

}  // namespace console
