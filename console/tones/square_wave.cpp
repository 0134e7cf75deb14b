#include "console/tones/square_wave.h"

#include <algorithm>
#include <cmath>

#include "console/tones/tone_player.h"

namespace console {
namespace {

// The correction that turns a jump of the naive square into a band-limited step; `t` is the
// phase since (or before) the edge, `step` the phase advance per sample.
double poly_blep(double t, double step) {
    if (t < step) {
        t /= step;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - step) {
        t = (t - 1.0) / step;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

std::uint64_t tick_threshold(const ToneStream& stream) {
    return std::uint64_t{tick_divisor} * stream.sample_rate;
}

// Moves the tick count on over `count` samples as the ticks between them would.
void skip_idle_samples(ToneStream& stream, std::uint64_t count) {
    const std::uint64_t threshold = tick_threshold(stream);
    const std::uint64_t total = stream.tick_accumulator + count * std::uint64_t{tone_clock_hz};
    stream.ticks_run += total / threshold;
    stream.tick_accumulator = total % threshold;
}

}  // namespace

void render_square(std::span<std::int16_t> out, SquareWave& wave, double frequency_hz,
                   std::uint32_t sample_rate) {
    const double step = sample_rate > 0 ? frequency_hz / sample_rate : 0.0;
    // Half the rate or more has no wave to show; such a pitch is heard as nothing at all.
    if (step <= 0.0 || step >= 0.5) {
        std::fill(out.begin(), out.end(), std::int16_t{0});
        return;
    }
    double phase = wave.phase;
    for (std::int16_t& sample : out) {
        double value = phase < 0.5 ? 1.0 : -1.0;
        value += poly_blep(phase, step);
        double falling = phase + 0.5;
        if (falling >= 1.0) falling -= 1.0;
        value -= poly_blep(falling, step);
        // Rounds half away from zero; |value| <= 1, so the sum always fits.
        const double scaled = value * wave_amplitude;
        sample = static_cast<std::int16_t>(scaled + (scaled < 0 ? -0.5 : 0.5));
        phase += step;
        if (phase >= 1.0) phase -= 1.0;
    }
    wave.phase = phase;
}

std::uint64_t samples_to_next_tick(const ToneStream& stream) {
    const std::uint64_t left = tick_threshold(stream) - stream.tick_accumulator;
    return (left + tone_clock_hz - 1) / tone_clock_hz;
}

namespace {

// The ticks between `count` samples, handing each stretch of one pitch to `sound(run, divisor)`.
template <typename Sound>
void run_ticks(ToneService& tones, ToneStream& stream, std::size_t count, Sound sound) {
    const std::uint64_t threshold = tick_threshold(stream);
    const std::uint32_t changes = player_changes(tones);
    while (count > 0) {
        const std::uint32_t starts = player_starts(tones);
        if (starts != stream.starts_seen && stream.start_delay > 0) {
            const std::size_t wait =
                static_cast<std::size_t>(std::min<std::uint64_t>(stream.start_delay, count));
            stream.start_delay -= wait;
            sound(wait, std::uint16_t{0});
            count -= wait;
            continue;
        }
        if (starts != stream.starts_seen) {
            stream.starts_seen = starts;
            stream.tick_accumulator = threshold - tone_clock_hz;
        } else if (!player_active(tones)) {
            // An idle player's ticks change nothing: the rest is silence, and the ticks are only
            // counted, without the lock. A start meanwhile is seen at the next call.
            skip_idle_samples(stream, count);
            sound(count, std::uint16_t{0});
            break;
        }
        std::size_t run = 0;
        if (samples_to_next_tick(stream) == 1) {
            // The tick falls on this sample: run it, then sound this sample and the ones up to
            // the next boundary at the new pitch.
            stream.tick_accumulator = stream.tick_accumulator + tone_clock_hz - threshold;
            ++stream.ticks_run;
            tone_tick_in_batch(tones);
            run = static_cast<std::size_t>(
                std::min<std::uint64_t>(samples_to_next_tick(stream), count));
            stream.tick_accumulator += (run - 1) * std::uint64_t{tone_clock_hz};
        } else {
            run = static_cast<std::size_t>(
                std::min<std::uint64_t>(samples_to_next_tick(stream) - 1, count));
            stream.tick_accumulator += run * std::uint64_t{tone_clock_hz};
        }
        sound(run, output_divisor(tones));
        count -= run;
    }
    // A waiting caller is told once per buffer, when this is done with the ticks.
    tell_changes_since(tones, changes);
}

}  // namespace

void render_tones(ToneService& tones, ToneStream& stream, std::span<std::int16_t> out) {
    run_ticks(tones, stream, out.size(), [&](std::size_t run, std::uint16_t divisor) {
        render_square(out.first(run), stream.wave, divisor ? double{tone_clock_hz} / divisor : 0.0,
                      stream.sample_rate);
        out = out.subspan(run);
    });
}

void run_tone_ticks(ToneService& tones, ToneStream& stream, std::uint64_t samples) {
    // Nobody listens, so the ticks over the samples run in a row, in one hold of the lock.
    const std::uint64_t threshold = tick_threshold(stream);
    const std::uint32_t starts = player_starts(tones);
    if (starts != stream.starts_seen) {
        stream.starts_seen = starts;
        stream.tick_accumulator = threshold - tone_clock_hz;
    }
    const std::uint64_t before = stream.ticks_run;
    skip_idle_samples(stream, samples);
    if (player_active(tones)) run_ticks_in_batch(tones, stream.ticks_run - before);
}

}  // namespace console
