#pragma once
// The band-limited square wave of the tone output, and the stream that runs the player's ticks
// between its samples. Pure over the caller's buffer: the audio callback, the tests and the
// benchmarks all call render_tones on their own thread; nothing here allocates or waits.

#include <cstdint>
#include <span>

#include "console/tones/tone_records.h"

namespace console {

struct ToneService;

inline constexpr std::int16_t wave_amplitude = 6000;  // about -15 dB of full scale

// The wave's phase, 0 to 1 over one period; it carries on across pitch changes and silences and
// is never reset, so back-to-back records make one unbroken wave.
struct SquareWave {
    double phase = 0.25;  // starts on the high plateau, away from an edge
};

// Fills `out` with the square wave of `frequency_hz` at `sample_rate` (PolyBLEP edges), or with
// silence for a frequency of 0 or one the sample rate cannot carry.
void render_square(std::span<std::int16_t> out, SquareWave& wave, double frequency_hz,
                   std::uint32_t sample_rate);

// The output's own record: its rate, the tick counter and the wave. Owned by one thread.
struct ToneStream {
    std::uint32_t sample_rate = 48'000;
    // Counts tone clock periods in units of 1/sample_rate: a tick falls due whenever it reaches
    // tick_divisor * sample_rate, so ticks come exactly every 2048 / 1,193,180 s of samples.
    std::uint64_t tick_accumulator = 0;
    std::uint64_t ticks_run = 0;
    // The player's start count at the last look: a player found newly started gets its first
    // tick on the very next sample, so a click starts within the buffer being rendered.
    std::uint32_t starts_seen = 0;
    // Samples of silence a newly seen start waits for before its first tick, set by an output
    // that places the start on its own timeline; used up as they pass.
    std::uint64_t start_delay = 0;
    SquareWave wave;
};

// Renders the next samples of the tone output: the player's tick runs at each tick boundary
// (before the sample it falls on), and each stretch between boundaries is the sounding pitch.
// The ticks are counted from the sample on which a started player was first seen.
void render_tones(ToneService& tones, ToneStream& stream, std::span<std::int16_t> out);

// The same ticks over `samples` samples as render_tones runs, for a caller that wants no sound:
// the wave does not move on.
void run_tone_ticks(ToneService& tones, ToneStream& stream, std::uint64_t samples);

// Samples until the next tick boundary (at least 1).
std::uint64_t samples_to_next_tick(const ToneStream& stream);

}  // namespace console
