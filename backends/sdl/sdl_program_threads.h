#pragma once
// The threads of a program on the SDL window and the one order they start and end in, for the
// presenter and the console demo tool: their main() calls prepare_for_threads, then
// run_program_threads, on the main thread, which runs the window until the end. No SDL type here.

#include <functional>

#include "console/keys/key_queue.h"

namespace backends::posix {
class ExitGuard;
}  // namespace backends::posix

namespace console {
class Clock;
struct ToneService;
class SoundPort;
}  // namespace console

namespace backends::sdl {

class SdlWindow;

// In main() before any other thread exists: the quit signals are blocked (every thread inherits
// the mask, so only the signal thread ever takes SIGINT and SIGTERM), the sound libraries are
// kept from leaving state behind (backends/posix/system_sound_state.h) and SDL is told to leave the
// signals to the program.
void prepare_for_threads();

struct ProgramThreads {
    console::KeyQueue& keys;
    SdlWindow& window;
    // The presenter thread's work; returns the exit status. Whatever it throws is its own to
    // catch.
    std::function<int()> presenter;
    // The presenter thread's last step before the teardown, given the status: the program's
    // last words (its line on the standard error, the terminal's settings back). It runs before
    // anything that can block (the window, the audio device, SDL), so the exit guard's bound on
    // the teardown never cuts them. Not run when the display was lost: that line is the guard's.
    std::function<void(int status)> last_words = nullptr;
    // With a tone service the audio output opens before the presenter starts (its waits sleep
    // on `clock` when given) and closes after the presenter has ended.
    console::ToneService* tones = nullptr;
    console::Clock* clock = nullptr;
    // Instead, for a clock that renders the tone output itself: told of a sound device fed
    // with its samples (none when there is no device) before the presenter starts, and of
    // nullptr once it has ended, before the device closes.
    std::function<void(console::SoundPort*)> attach_sound = nullptr;
    // The program's exit guard, made before and kept until main() ends: it hears the
    // presenter's end, and with it a lost display ends the process with `failure_status`.
    backends::posix::ExitGuard* guard = nullptr;
    int failure_status = 1;
};

struct ProgramEnd {
    int status = 0;             // the presenter's
    bool display_lost = false;  // the guard has said so and the status is `failure_status`
};

// Starts, in this order, the quit-signal thread, the audio output (with tones, or the sound
// device with attach_sound) and the display's
// error handlers (with a guard), then the presenter thread, and runs the window's event loop on the
// calling thread until the presenter has ended (its last words said); then the presenter thread
// is joined, the audio output closed and SDL ended. Should the event loop throw, the presenter is
// asked to end first, and it rethrows.
ProgramEnd run_program_threads(const ProgramThreads& threads);

}  // namespace backends::sdl
