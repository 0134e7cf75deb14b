// The program's entry: makes the records, starts the presenter on a thread of its own and runs
// the window's event loop on the main thread, as SDL wants, until the presenter has ended.

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <thread>

#include "console/backend/sdl_audio.h"
#include "console/backend/sdl_window.h"
#include "console/backend/system_clock.h"
#include "console/backend/system_signals.h"
#include "console/backend/terminal.h"
#include "console/click_tone.h"
#include "console/key_queue.h"
#include "console/text_screen.h"
#include "presenter/presenter.h"
#include "text_source/text_reader.h"

int main() {
    // Before any thread exists, so that only the signal thread ever takes SIGINT and SIGTERM.
    console::block_quit_signals();
    console::start_sdl();

    console::KeyQueue keys;
    console::TextScreen screen;
    console::SdlWindow window(screen, keys);
    console::ToneService tones;
    screen.port = &window;
    screen.tones = &tones;
    console::SystemClock clock(keys);
    console::ProcessTerminal terminal(keys);
    text_source::TextReader reader;
    presenter::Presenter presenter =
        presenter::make_presenter(screen, keys, tones, clock, terminal, reader);

    int status = 0;
    {
        console::QuitSignalThread signals(keys, [&window] { window.wake(); });
        std::unique_ptr<console::AudioOutput> audio = console::open_audio_output(tones, clock);
        {
            std::jthread presenter_thread([&] {
                pthread_setname_np(pthread_self(), "presenter");  // for top, gdb and bench/
                try {
                    status = presenter::run_presenter(presenter);
                } catch (const std::exception& error) {
                    std::fprintf(stderr, "sunvarolmi: unexpected failure: %s\n", error.what());
                    status = EXIT_FAILURE;
                } catch (...) {
                    std::fprintf(stderr, "sunvarolmi: unexpected failure\n");
                    status = EXIT_FAILURE;
                }
                window.stop_event_loop();
            });
            window.run_event_loop();
        }  // the presenter thread is joined here
        audio.reset();
    }
    console::end_sdl();
    return status;
}
