#pragma once
// The real tone output: one SDL audio device whose callback counts the player's ticks in samples
// and renders the square wave, running only while the player has something to sound, or,
// without a device, the silent ticker (backends/posix/silent_ticker) on the output's own thread.
// open_audio_output is called on the main thread; the waits run on the presenter thread; the
// device is opened and closed on a thread of its own (sdl_tone_device). No SDL type appears here.

#include <cstdint>
#include <memory>

#include "console/clock.h"

namespace console {
struct ToneService;
}  // namespace console

namespace backends::sdl {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;     // closes the device or stops the ticker; unsets the port
    virtual bool has_device() const = 0;  // a device opened at start-up
    virtual int sample_rate() const = 0;  // of that device; 0 for the silent ticker
    // Player ticks run so far. A running device ticks all the time; the silent ticker only while
    // the player is active and the device does not call back. The device is closed once the
    // player has been idle for about a second and opened again by the next start, whose first
    // tick waits for it a moment. A device's ticks are counted at the end of each buffer, so the
    // count may trail the player's state by that buffer. Any thread.
    virtual std::uint64_t ticks_run() const = 0;
};

// Opens the output and sets the service's port. Never fails: without a device (the audio
// subsystem or the device can't be opened) it falls back to the silent ticker. With a clock,
// the waits sleep on it (so a quit request ends them with QuitRequested); without one they sleep
// on the monotonic clock. Keep the output alive until the presenter thread has ended.
std::unique_ptr<AudioOutput> open_audio_output(console::ToneService& tones);
std::unique_ptr<AudioOutput> open_audio_output(console::ToneService& tones, console::Clock& clock);

// True once an output ended while its device was still held by the sound server: SDL's audio
// must then not be ended (it would wait on that device too). Main thread.
bool tone_device_abandoned();

}  // namespace backends::sdl
