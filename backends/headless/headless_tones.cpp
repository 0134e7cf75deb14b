/*
 * Runs the tone service's tick from a hook on the virtual clock and records the output divisor
 * after each one. The hook and the backend share one State, so the hook can outlive the backend:
 * the destructor clears the service pointer and later ticks return at once.
 */
#include "backends/headless/headless_tones.h"

#include "console/tones/tone_player.h"
#include "console/tones/tone_service.h"

namespace backends::headless {

struct HeadlessTones::State {
    console::ToneService* tones = nullptr;  // none once the backend is gone
    std::int64_t origin_ns = 0;
    std::uint64_t ticks = 0;
    std::vector<SoundSpan> sound;

    void tick() {
        if (!tones) return;
        ++ticks;
        console::tone_tick(*tones);
        const std::uint16_t divisor = console::output_divisor(*tones);
        // Divisors 0, 0, 5 in the first three ticks give the spans {1, 2, 0} and {3, 1, 5}.
        if (!sound.empty() && sound.back().divisor == divisor) {
            ++sound.back().tick_count;
        } else {
            sound.push_back({ticks, 1, divisor});
        }
    }
};

HeadlessTones::HeadlessTones(console::ToneService& tones, VirtualClock& clock)
    : tones_(tones), clock_(clock), state_(std::make_shared<State>()) {
    state_->tones = &tones;
    state_->origin_ns = clock.now().count();
    clock.add_periodic(console::tick_period.span.count(), console::tick_period.span_ticks,
                       [state = state_] { state->tick(); });
    tones_.port = this;
}

HeadlessTones::~HeadlessTones() {
    state_->tones = nullptr;
    // A port that has been set to another object since is left alone.
    if (tones_.port == this) tones_.port = nullptr;
}

void HeadlessTones::wait_for_tick() {
    const auto next = static_cast<std::int64_t>(state_->ticks + 1);
    // Reckoned from the origin rather than from now, so rounding does not add up over many waits.
    clock_.sleep_until(console::Nanoseconds(state_->origin_ns) + console::tick_period.after(next));
}

std::uint64_t HeadlessTones::ticks() const { return state_->ticks; }

const std::vector<SoundSpan>& HeadlessTones::sound() const { return state_->sound; }

std::vector<SoundSpan> HeadlessTones::tones_heard() const {
    std::vector<SoundSpan> heard;
    for (const SoundSpan& span : state_->sound) {
        if (span.divisor != 0) heard.push_back(span);
    }
    return heard;
}

}  // namespace backends::headless
