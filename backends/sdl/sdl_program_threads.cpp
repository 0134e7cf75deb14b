#include "backends/sdl/sdl_program_threads.h"

#include <pthread.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <thread>

#include "backends/posix/system_exit_guard.h"
#include "backends/posix/system_signals.h"
#include "backends/posix/system_sound_state.h"
#include "backends/posix/terminal.h"
#include "backends/sdl/sdl_audio.h"
#include "backends/sdl/sdl_sound_queue.h"
#include "backends/sdl/sdl_window.h"
#include "backends/sdl/sdl_x11_errors.h"

namespace backends::sdl {

void prepare_for_threads() {
    backends::posix::block_quit_signals();
    backends::posix::keep_sound_state_private();
    // Where SDL draws through OpenGL (the window's fallback where it gets neither a window
    // surface nor Wayland's shared memory) and the machine has no GPU, Mesa's llvmpipe renders
    // with a thread per core that all wake for every frame: 3,400 wake-ups a second while typing
    // at the top speed, against 220 when it renders on the calling thread, for a picture this
    // small. A setting of the user's holds.
    setenv("LP_NUM_THREADS", "0", 0);
    start_sdl();
}

namespace {

// Ends after the audio output, however run_program_threads ends.
struct PrivateSoundState {
    PrivateSoundState() = default;
    ~PrivateSoundState() { backends::posix::remove_private_sound_state(); }
    PrivateSoundState(const PrivateSoundState&) = delete;
    PrivateSoundState& operator=(const PrivateSoundState&) = delete;
};

}  // namespace

ProgramEnd run_program_threads(const ProgramThreads& threads) {
    console::KeyQueue& keys = threads.keys;
    SdlWindow& window = threads.window;
    backends::posix::ExitGuard* const guard = threads.guard;
    ProgramEnd end;
    backends::posix::QuitSignalThread signals(keys, [&window] { window.wake(); });
    const PrivateSoundState sound_state;
    std::unique_ptr<AudioOutput> audio;
    if (threads.tones != nullptr) {
        audio = threads.clock != nullptr ? open_audio_output(*threads.tones, *threads.clock)
                                         : open_audio_output(*threads.tones);
    }
    std::unique_ptr<console::SoundPort> sound;
    if (threads.attach_sound) {
        sound = open_sound_queue();
        threads.attach_sound(sound.get());
    }
    if (guard != nullptr) {
        watch_for_lost_display(keys, [&audio, &sound, guard, failure = threads.failure_status] {
            // Inside Xlib, on the main thread, with the connection gone: the presenter ends the
            // orderly way on its own (the window asks for nothing more); then the rest, and out.
            guard->force_status(failure, lost_display_reason());
            guard->wait_for_presenter(backends::posix::quit_bound / 2);
            // The last words first: closing the device may block in the sound server.
            backends::posix::restore_terminal_settings();
            guard->say_final_words();
            audio.reset();
            sound.reset();
            backends::posix::remove_private_sound_state();
            ::_exit(failure);
        });
    }
    {
        std::jthread presenter_thread([&] {
            pthread_setname_np(pthread_self(), "presenter");  // for top, gdb and bench/
            end.status = threads.presenter();
            // A lost display asked for the end: the end is not the orderly one it looks like.
            const bool lost = guard != nullptr && display_lost();
            if (lost) {
                guard->force_status(threads.failure_status, lost_display_reason());
                backends::posix::restore_terminal_settings();
                guard->say_final_words();
            } else if (threads.last_words) {
                threads.last_words(end.status);
            }
            if (guard != nullptr) guard->presenter_ended(end.status);
            window.stop_event_loop();
        });
        try {
            window.run_event_loop();
        } catch (...) {
            // The presenter ends at its next wait; nobody answers its requests any more.
            console::request_quit(keys);
            throw;
        }
    }  // the presenter thread is joined here
    // A display lost while the window closed: its line before the teardown, which may block.
    const auto tell_lost_display = [&] {
        if (guard == nullptr || !display_lost()) return;
        guard->force_status(threads.failure_status, lost_display_reason());
        guard->say_final_words();
        end.status = threads.failure_status;
        end.display_lost = true;
    };
    tell_lost_display();
    audio.reset();
    if (threads.attach_sound) threads.attach_sound(nullptr);
    sound.reset();
    end_sdl();
    tell_lost_display();  // or lost while SDL ended; the line is said once
    return end;
}

}  // namespace backends::sdl
