#pragma once
// The sound device fed with finished samples, for the presentation clock that renders the tone
// output itself (backends/posix/system_presentation_clock): SDL converts 48 kHz mono to whatever
// the device plays. Opened and closed on the main thread, played into from the presenter thread. No
// SDL type appears here.

#include <memory>

#include "console/sound_port.h"

namespace console {

// None when there is no sound device; the clock then runs its ticks without sound.
std::unique_ptr<SoundPort> open_sound_queue();

}  // namespace console
