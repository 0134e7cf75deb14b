#pragma once
// The sound device fed with finished samples, for the presentation clock that renders the tone
// output itself (backends/posix/system_presentation_clock): SDL converts 48 kHz mono to whatever
// the device plays. Made and ended on the main thread, played into from the presenter thread;
// the device itself opens and closes on a thread of its own as the sound comes and goes. No SDL
// type appears here.

#include <memory>

#include "console/tones/sound_port.h"

namespace backends::sdl {

// Always a port: without a device the samples go nowhere until one can be had.
std::unique_ptr<console::SoundPort> open_sound_queue();

}  // namespace backends::sdl
