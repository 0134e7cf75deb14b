// The program's entry: reads the command line, makes the records, starts the presenter on a
// thread of its own and runs the window's event loop on the main thread, as SDL wants, until
// the presenter has ended.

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
#include "presenter/command_line.h"
#include "presenter/error_routing.h"
#include "presenter/presenter.h"
#include "presenter/screen_texts.h"
#include "text_source/decoding_files.h"
#include "text_source/text_reader.h"

int main(int argc, char* argv[]) {
    const presenter::CommandLine command = presenter::parse_command_line(argc, argv);
    switch (command.action) {
        case presenter::CommandAction::run:
            break;
        case presenter::CommandAction::show_help:
            std::fwrite(presenter::usage_text().data(), 1, presenter::usage_text().size(), stdout);
            return EXIT_SUCCESS;
        case presenter::CommandAction::show_version:
            std::fputs(presenter::version_text.data(), stdout);
            return EXIT_SUCCESS;
        case presenter::CommandAction::refuse:
            std::fputs(presenter::refusal_text(command).c_str(), stderr);
            return presenter::bad_command_line_status;
    }
    if (command.classic) {
        const text_source::TextLooks looks = text_source::look_at_text(
            text_source::real_system_files(), ".", presenter::text_file_name);
        std::fputs(presenter::classic_text_advice(looks).c_str(), stderr);
    }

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
    text_source::DecodingFiles decoding;
    const std::string text_name = presenter::set_up_run(command, presenter, decoding);
    if (command.full_screen) window.start_in_full_screen();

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
    std::fputs(presenter::failure_line({.status = status,
                                        .window_failure = window.open_failure(),
                                        .text_missing = presenter::ended_on_missing_text(presenter),
                                        .text_name = text_name,
                                        .open_error = decoding.last_open_error(),
                                        .error_number = presenter.trap.error_number})
                   .c_str(),
               stderr);
    return status;
}
