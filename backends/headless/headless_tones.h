#pragma once
// The tone output of tests: the player's tick runs as a periodic hook of the VirtualClock, and
// what the output sounds is kept as a list of spans in ticks. Waiting for a tick advances the
// virtual clock to the next one. Single-threaded, like the VirtualClock.

#include <cstdint>
#include <memory>
#include <vector>

#include "backends/headless/headless_clock.h"
#include "console/tones/tone_port.h"

namespace console {
struct ToneService;
}  // namespace console

namespace backends::headless {

// A stretch of ticks during which the output did not change.
struct SoundSpan {
    std::uint64_t first_tick = 0;  // ticks are counted from 1, the first tick after construction
    std::uint64_t tick_count = 0;
    std::uint16_t divisor = 0;  // 0: silent
    friend bool operator==(const SoundSpan&, const SoundSpan&) = default;
};

class HeadlessTones final : public console::TonePort {
public:
    // Sets the service's port to this and starts ticking on the clock; the destructor unsets it
    // (the clock keeps a hook that then does nothing).
    HeadlessTones(console::ToneService& tones, VirtualClock& clock);
    ~HeadlessTones() override;
    HeadlessTones(const HeadlessTones&) = delete;
    HeadlessTones& operator=(const HeadlessTones&) = delete;

    // Advances the virtual clock to the next tick.
    void wait_for_tick() override;

    std::uint64_t ticks() const;
    // What sounded in each tick so far (the output right after that tick's step), merged into
    // spans; the silent ones included.
    const std::vector<SoundSpan>& sound() const;
    // Only the spans that sounded a pitch.
    std::vector<SoundSpan> tones_heard() const;

    struct State;

private:
    console::ToneService& tones_;
    VirtualClock& clock_;
    std::shared_ptr<State> state_;
};

}  // namespace backends::headless
