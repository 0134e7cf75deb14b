// The program's entry: reads the command line, makes the records, starts the presenter on a
// thread of its own and runs the window's event loop on the main thread, as SDL wants, until
// the presenter has ended.

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include "console/backend/sdl_audio.h"
#include "console/backend/sdl_window.h"
#include "console/backend/sdl_x11_errors.h"
#include "console/backend/system_clock.h"
#include "console/backend/system_exit_guard.h"
#include "console/backend/system_signals.h"
#include "console/backend/terminal.h"
#include "console/key_queue.h"
#include "console/text_screen.h"
#include "console/tone_service.h"
#include "presenter/command_line.h"
#include "presenter/error_routing.h"
#include "presenter/presenter.h"
#include "presenter/screen_texts.h"
#include "text_source/decoding_files.h"
#include "text_source/text_reader.h"

namespace {

constexpr int failure_status = 1;

// Everything that lives for the whole run, on the heap: the picture alone is 300 KiB, more than
// a small stack (ulimit -s) holds.
struct ProgramRecords {
    console::KeyQueue keys;
    console::SdlWindow window{screen, keys};  // looks at the screen only once it runs
    console::TextScreen screen{window};
    console::ToneService tones;
    console::SystemClock clock{keys};
    console::ProcessTerminal terminal{keys};
    text_source::TextReader reader;
    text_source::DecodingFiles decoding;  // a FILE given on the command line, decoded
    presenter::Presenter presenter{
        presenter::make_presenter(screen, keys, tones, clock, terminal, reader)};

    ProgramRecords() { screen.tones = &tones; }
};

int run_presenter_thread(presenter::Presenter& presenter) {
    try {
        return presenter::run_presenter(presenter);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sunvarolmi: unexpected failure: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "sunvarolmi: unexpected failure\n");
    }
    return failure_status;
}

int run_program(const presenter::CommandLine& command) {
    auto records = std::make_unique<ProgramRecords>();
    console::KeyQueue& keys = records->keys;
    console::SdlWindow& window = records->window;
    const std::string text_name =
        presenter::set_up_run(command, records->presenter, records->decoding);
    if (command.full_screen) window.start_in_full_screen();

    console::ExitGuard guard(keys);
    int status = 0;
    console::QuitSignalThread signals(keys, [&window] { window.wake(); });
    std::unique_ptr<console::AudioOutput> audio =
        console::open_audio_output(records->tones, records->clock);
    console::watch_for_lost_display(keys, [&] {
        // Inside Xlib, on the main thread, with the connection gone: the presenter ends the
        // orderly way on its own (the window asks for nothing more); then the rest, and out.
        guard.force_status(failure_status, console::lost_display_reason());
        guard.wait_for_presenter(console::quit_bound / 2);
        audio.reset();
        console::restore_terminal_settings();
        guard.say_final_words();
        ::_exit(failure_status);
    });
    {
        std::jthread presenter_thread([&] {
            pthread_setname_np(pthread_self(), "presenter");  // for top, gdb and bench/
            status = run_presenter_thread(records->presenter);
            // A lost display asked for the end: the end is not the orderly one it looks like.
            if (console::display_lost()) {
                guard.force_status(failure_status, console::lost_display_reason());
            }
            guard.presenter_ended(status);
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
    audio.reset();
    console::end_sdl();
    if (console::display_lost()) {
        guard.force_status(failure_status, console::lost_display_reason());
        guard.say_final_words();
        return failure_status;
    }
    const presenter::Presenter& presenter = records->presenter;
    std::fputs(presenter::failure_line({.status = status,
                                        .window_failure = window.open_failure(),
                                        .text_missing = presenter::ended_on_missing_text(presenter),
                                        .text_name = text_name,
                                        .open_error = records->decoding.last_open_error(),
                                        .error_number = presenter.trap.error_number})
                   .c_str(),
               stderr);
    return status;
}

}  // namespace

int main(int argc, char* argv[]) {
    console::handle_ending_signals();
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
    try {
        return run_program(command);
    } catch (const std::system_error& error) {
        std::fprintf(stderr, "sunvarolmi: cannot run: %s\n", error.what());
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "sunvarolmi: cannot run: out of memory\n");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "sunvarolmi: cannot run: %s\n", error.what());
    }
    console::restore_terminal_settings();
    return failure_status;
}
