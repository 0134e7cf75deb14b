#pragma once
// What the tone service needs from its tone output: a way to wait for the player. The backends
// (backends/sdl/sdl_audio, backends/headless/headless_tones) implement it and run `tone_tick` on
// their own tick. Called on the presenter thread, from play_music's waits and wait_until_silent.

#include <cstdint>

namespace console {

class TonePort {
public:
    virtual ~TonePort() = default;
    // Returns after about one player tick, so that a waiting caller looks at the ring again.
    // Never spins. A real backend may throw QuitRequested when the program is asked to end.
    virtual void wait_for_tick() = 0;
    // Returns once the player's change count (TonePlayer::changes) differs from `seen`, or
    // sooner; the caller looks again either way. An output whose tick wakes the waiter
    // overrides it, so a wait costs one wake-up per change, not one per tick.
    virtual void wait_for_change(std::uint32_t /*seen*/) { wait_for_tick(); }
};

}  // namespace console
