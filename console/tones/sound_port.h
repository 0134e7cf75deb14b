#pragma once
// Where a clock that renders the tone output itself sends its samples: 48 kHz, mono, signed 16
// bits, each call the next stretch of sound (backends/sdl/sdl_sound_queue queues them on the sound
// device). Called on the presenter thread.

#include <chrono>
#include <cstdint>
#include <span>

namespace console {

inline constexpr std::uint32_t rendered_sound_rate = 48'000;

// The sample of the tone output that sounds at `at`, at rendered_sound_rate.
inline std::int64_t rendered_sample_at(std::chrono::nanoseconds at) {
    // 48,000 / 10^9 reduced, so the product stays in 64 bits for some 48 years.
    return at.count() * 6 / 125'000;
}

class SoundPort {
public:
    virtual ~SoundPort() = default;
    virtual void play(std::span<const std::int16_t> samples) = 0;
};

}  // namespace console
