#pragma once
// What the tone service needs from its tone output: a way to let one player tick pass. The
// backends (backend/sdl_audio, backend/headless_tones) implement it and run `tone_tick` on their
// own tick. Called on the presenter thread, from play_music's waits and wait_until_silent.

namespace console {

class TonePort {
public:
    virtual ~TonePort() = default;
    // Returns after about one player tick, so that a waiting caller looks at the ring again.
    // Never spins. A real backend may throw QuitRequested when the program is asked to end.
    virtual void wait_for_tick() = 0;
};

}  // namespace console
