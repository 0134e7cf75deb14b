// The delay unit and the pause. The unit is a count of steps of fixed length slept on the clock,
// so the pace is the same on every machine and costs no CPU.
#include "presenter/delay.h"

#include <algorithm>
#include <cmath>

#include "console/keys/keyboard.h"
#include "console/tones/tones.h"
#include "presenter/controls.h"

namespace presenter {
namespace {

constexpr float delay_constant = 5000000.0f;
constexpr console::Nanoseconds counting_step{4000};  // one step of the delay unit: 4 µs
constexpr int pause_units = 20;
// Keeps the step count a sane integer should the speed ever be 0 or not a number.
constexpr double longest_unit_steps = 1.0e9;

std::int64_t unit_steps(float speed) {
    const float bound = delay_constant / speed;  // single precision, as the count is defined
    const double steps = std::floor(static_cast<double>(bound));
    if (!(steps >= 0)) return 0;
    return static_cast<std::int64_t>(std::min(steps, longest_unit_steps));
}

}  // namespace

std::string take_key(Presenter& presenter) {
    std::string key = console::poll_key(presenter.keys, presenter.book.enabled);
    if (presenter.key_log) {
        const console::Nanoseconds now = presenter.clock.now();
        if (!key.empty()) presenter.key_log->key_taken(key, now);
        presenter.key_log->keys_known_until(now);
    }
    return key;
}

void char_delay(Presenter& presenter) {
    const console::Nanoseconds unit = counting_step * unit_steps(presenter.state.speed);
    const console::Nanoseconds now = presenter.clock.now();
    // Continue from the previous deadline so the printing between units does not add up; after
    // a long stop start afresh from now. After a wait (for a key, for room in the tone ring, for
    // silence) the unit starts when the wait ended and is whole: the wait is no part of it.
    const std::uint32_t tone_waits = console::tone_waits(presenter.tones);
    const bool waited = tone_waits != presenter.tone_waits_seen;
    presenter.tone_waits_seen = tone_waits;
    const bool keep_pace =
        presenter.pace_started && !waited && presenter.pace_deadline >= now - unit;
    const console::Nanoseconds deadline = (keep_pace ? presenter.pace_deadline : now) + unit;
    presenter.pace_deadline = deadline;
    presenter.pace_started = true;
    presenter.clock.sleep_until(deadline);
}

void pause(Presenter& presenter) {
    presenter.section = finish_and_pause_section;
    if (presenter.book.whole) return;  // a page shown whole does not stop
    for (int unit = 0; unit < pause_units; ++unit) {
        char_delay(presenter);
        if (!typing_control(presenter, take_key(presenter)).empty()) return;
    }
}

std::string wait_for_prompt_key(Presenter& presenter) {
    // However soon the key comes, the first unit after it is a whole one.
    presenter.pace_started = false;
    for (;;) {
        presenter.clock.wait_for_key();
        std::string key = take_key(presenter);
        if (!key.empty()) return key;
    }
}

}  // namespace presenter
