/*
 * Attaches itself to the tone service as its port for as long as the object lives, with a wait
 * that returns at once.
 */
#include "console/backend/headless_tones.h"

namespace console {

struct HeadlessTones::State {
    std::uint64_t ticks = 0;
    std::vector<SoundSpan> sound;
};

HeadlessTones::HeadlessTones(ToneService& tones, VirtualClock& clock)
    : tones_(tones), clock_(clock), state_(std::make_shared<State>()) {
    tones_.port = this;
}
// Writes to the service, which must therefore outlive this object.
HeadlessTones::~HeadlessTones() { tones_.port = nullptr; }
void HeadlessTones::wait_for_tick() {}
std::uint64_t HeadlessTones::ticks() const { return state_->ticks; }
const std::vector<SoundSpan>& HeadlessTones::sound() const { return state_->sound; }
std::vector<SoundSpan> HeadlessTones::tones_heard() const { return {}; }

}  // namespace console
