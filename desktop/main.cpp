// The program's entry: reads the command line, makes the records, starts the presenter on a
// thread of its own and runs the window's event loop on the main thread, as SDL wants, until
// the presenter has ended.

#include <signal.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "backends/posix/file_watch.h"
#include "backends/posix/system_clock.h"
#include "backends/posix/system_exit_guard.h"
#include "backends/posix/system_presentation_clock.h"
#include "backends/posix/system_signals.h"
#include "backends/posix/terminal.h"
#include "backends/sdl/sdl_program_threads.h"
#include "backends/sdl/sdl_window.h"
#include "common/catalogue.h"
#include "common/gettext_language.h"
#include "common/message_text.h"
#include "desktop/talk_broadcast.h"
#include "presenter/command_line.h"
#include "presenter/error_routing.h"
#include "presenter/key_recording.h"
#include "presenter/key_script.h"
#include "presenter/presenter.h"
#include "presenter/records.h"
#include "presenter/run_texts.h"
#include "presenter/screen_texts.h"
#include "presenter/speaker_view.h"
#include "presenter/text_choice.h"
#include "text_source/decoding_files.h"

namespace {

constexpr int failure_status = 1;

// Everything that lives for the whole run, on the heap: the picture alone is 300 KiB, more than
// a small stack (ulimit -s) holds.
struct ProgramRecords : presenter::Records {
    backends::sdl::SdlWindow window{screen, keys};  // looks at the screen only once it runs
    backends::posix::SystemClock system_clock{keys, window};  // tells the window before each wait
    // A talk recorded or driven by a key script runs on the presentation's time instead, the
    // tones ticking on it.
    std::unique_ptr<backends::posix::PresentationClock> presentation_clock;
    backends::posix::ProcessTerminal terminal{keys};
    presenter::Presenter presenter;
    presenter::TextChoice choice{decoding};                // a text dropped onto the window
    std::unique_ptr<presenter::KeyRecording> recording;    // --record
    desktop::TalkBroadcast broadcast;                      // --broadcast, also to the recording
    std::unique_ptr<presenter::SpeakerView> speaker_view;  // --presenter-view

    explicit ProgramRecords(bool presentation_time)
        : presenter::Records(window),
          presentation_clock(
              presentation_time
                  ? std::make_unique<backends::posix::PresentationClock>(keys, tones, window)
                  : nullptr),
          presenter(presenter::make_presenter(*this, clock(), terminal)) {
        presenter.choice = &choice;
        window.on_dropped_file(
            [this](const std::string& path) {
                // The replay of a recorded talk types the text of the command line: a talk
                // that changed its text would replay as one the audience never saw.
                if (recording || broadcast.log) {
                    const std::string line = common::message(
                        broadcast.log ? "cannot present %s: a talk being broadcast keeps its text "
                                        "(--broadcast)"
                                      : "cannot present %s: a talk being recorded keeps its text "
                                        "(--record)",
                        {common::escaped_for_terminal(path)});
                    std::fprintf(stderr, "sunvarolmi: %s\n", line.c_str());
                    return;
                }
                presenter::choose_text(choice, keys, path);
            },
            [](int left) {
                const std::string line = common::message(
                    "%s files dropped at once; only the first is taken, one text at a time",
                    {std::to_string(left + 1)});
                std::fprintf(stderr, "sunvarolmi: %s\n", line.c_str());
            });
    }
    console::Clock& clock() {
        if (presentation_clock) return *presentation_clock;
        return system_clock;
    }
};

// Where the program is, as installed or built: its example and its catalogues are beside it.
std::string program_path() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? "/usr/bin/sunvarolmi" : program.string();
}

// The languages a run of a person's text speaks, from the command line or the environment.
void choose_languages(const presenter::CommandLine& command) {
    const auto variable = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    };
    common::use_languages(common::asked_languages(command.language, variable),
                          common::locale_folder_of(program_path()));
}

// A quit signal while the command line's files are opened and read, before any thread: a FIFO
// without a writer, a key script read from the terminal, may hold the program there. The signal
// is noted and the open or read that it interrupts gives up; the end is then the orderly one.
volatile std::sig_atomic_t set_up_signal = 0;
void note_set_up_signal(int signal_number) { set_up_signal = signal_number; }
bool set_up_interrupted() { return set_up_signal != 0; }

void hear_quit_signals_while_setting_up() {
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction before {};
        // A signal ignored by whoever started the program (nohup) stays ignored.
        if (sigaction(signal_number, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction noting {};
        noting.sa_handler = note_set_up_signal;  // no SA_RESTART: a blocked open or read ends
        sigemptyset(&noting.sa_mask);
        sigaction(signal_number, &noting, nullptr);
    }
}

// What the command line asks of a recorded or driven talk, read and opened before any thread.
struct PresentationSetUp {
    std::vector<console::ScriptedKey> key_script;
    std::unique_ptr<presenter::KeyRecording> recording;
    desktop::TalkBroadcast broadcast;
    bool refused = false;      // a line on the standard error said why
    bool interrupted = false;  // a quit signal came meanwhile
};

// The files a recording must never replace: the text and the key script.
std::vector<presenter::KeptFile> files_kept_from_recording(const presenter::CommandLine& command) {
    std::vector<presenter::KeptFile> kept{
        {"is the text %s", command.file ? text_source::person_text_path(*command.file)
                                        : std::string(presenter::text_file_name)}};
    if (command.key_script) kept.push_back({"is the key script %s", *command.key_script});
    return kept;
}

PresentationSetUp set_up_presentation_time(const presenter::CommandLine& command) {
    PresentationSetUp set_up;
    if (!presenter::on_presentation_time(command)) return set_up;
    const auto refuse = [&set_up](const std::string& line) {
        std::fputs(line.c_str(), stderr);
        set_up.refused = true;
        return std::move(set_up);
    };
    if (command.record) {
        const std::string reason =
            presenter::record_refusal(*command.record, files_kept_from_recording(command));
        if (!reason.empty()) {
            return refuse("sunvarolmi: --record " + common::escaped_for_terminal(*command.record) +
                          ": " + common::escaped_for_terminal(reason) + "\n");
        }
    }
    if (command.key_script) {
        const std::string shown_name = common::escaped_for_terminal(*command.key_script);
        std::string text;
        try {
            text = presenter::read_key_script(*command.key_script, set_up_interrupted);
        } catch (const presenter::KeyScriptError& error) {
            if (set_up_interrupted()) {
                set_up.interrupted = true;
                return set_up;
            }
            return refuse(
                "sunvarolmi: " +
                common::message("cannot read %s: %s",
                                {shown_name, common::escaped_for_terminal(error.reason)}) +
                "\n");
        }
        try {
            int cut_line = 0;
            set_up.key_script = presenter::parse_key_script(text, &cut_line);
            if (cut_line != 0) {
                const std::string line = common::message("%s: line %s is cut off and left out",
                                                         {shown_name, std::to_string(cut_line)});
                std::fprintf(stderr, "sunvarolmi: %s\n", line.c_str());
            }
        } catch (const presenter::KeyScriptError& error) {
            return refuse("sunvarolmi: " + shown_name + ": " +
                          common::escaped_for_terminal(error.reason) + "\n");
        }
    }
    if (command.record) {
        try {
            set_up.recording = std::make_unique<presenter::KeyRecording>(
                *command.record, presenter::replay_options(command, common::language_in_use()),
                set_up_interrupted);
        } catch (const std::system_error& error) {
            if (set_up_interrupted()) {
                set_up.interrupted = true;
                return set_up;
            }
            return refuse("sunvarolmi: " +
                          common::message("cannot write %s: %s",
                                          {common::escaped_for_terminal(*command.record),
                                           common::system_reason(error.code().value())}) +
                          "\n");
        }
    }
    if (command.broadcast) {
        std::string refusal;
        set_up.broadcast = desktop::make_talk_broadcast(command, set_up.recording.get(), refusal);
        if (!refusal.empty()) return refuse(refusal);
    }
    set_up.interrupted = set_up_interrupted();
    return set_up;
}

// A person's text is read again when it changes on disk; none for the classic run.
std::unique_ptr<backends::posix::FileWatch> watch_text(const presenter::CommandLine& command,
                                                       ProgramRecords& records) {
    // A broadcast talk keeps its text: its followers have only the text it started with.
    if (command.classic || command.broadcast) return nullptr;
    const std::string path = command.file.value_or(".");
    std::string folder = path;
    std::string name(presenter::text_file_name);
    const bool folder_text = std::filesystem::is_directory(path);
    if (!folder_text) {
        const std::size_t slash = path.rfind('/');
        folder = slash == std::string::npos ? "." : path.substr(0, std::max<std::size_t>(slash, 1));
        name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    }
    records.decoding.keeps_last_text = true;
    const std::string shown = records.choice.presented_name;
    try {
        return std::make_unique<backends::posix::FileWatch>(
            folder, name, folder_text, [&records, path, shown] {
                presenter::text_changed(records.choice, records.keys, path, shown);
            });
    } catch (const std::system_error&) {
        // Without a watch (no inotify left, nothing that can be watched) the talk goes on as
        // before; it is no mistake of the person's worth a line.
    }
    return nullptr;
}

// The speaker's window beside the presentation, in the run's language.
void show_speaker_view(ProgramRecords& records) {
    const auto label = [](std::string_view english) {
        return presenter::screen_text_of(common::gettext_translated(english));
    };
    records.speaker_view = std::make_unique<presenter::SpeakerView>(
        records.reader, records.decoding,
        presenter::SpeakerLabels{
            // TRANSLATORS: the speaker's view: "Page 3 of 12", the word before the number
            .page = label("Page"),
            // TRANSLATORS: the speaker's view: "Page 3 of 12", the word before the total
            .of = label("of"),
            .this_page = label("This page:"),
            .in_all = label("In all:"),
            .speed = label("Speed:"),
            .next_page = label("Next page"),
            .text_ends = label("The text ends"),
        });
    records.presenter.speaker = records.speaker_view.get();
    presenter::SpeakerView& view = *records.speaker_view;
    records.window.open_side_view(
        {.title = std::string(backends::sdl::window_title) + " - " +
                  common::gettext_translated("speaker's view"),
         .version = [&view] { return view.version(); },
         .draw = [&view](console::Picture& picture) { view.draw_view(picture); }});
}

int run_presenter_thread(presenter::Presenter& presenter) {
    try {
        return presenter::run_presenter(presenter);
    } catch (const std::exception& error) {
        const std::string line = common::message("unexpected failure: %s", {error.what()});
        std::fprintf(stderr, "sunvarolmi: %s\n", line.c_str());
    } catch (...) {
        std::fprintf(stderr, "sunvarolmi: %s\n", common::message("unexpected failure").c_str());
    }
    return failure_status;
}

int run_program(const presenter::CommandLine& command, PresentationSetUp set_up) {
    auto records = std::make_unique<ProgramRecords>(presenter::on_presentation_time(command));
    records->choice.presented_name =
        presenter::set_up_run(command, records->presenter, records->decoding);
    if (!command.classic) {
        records->presenter.texts = presenter::make_run_texts(
            common::gettext_translated, {.title = command.title,
                                         .author = command.author,
                                         .text_name = records->choice.presented_name});
    }
    if (records->presentation_clock) {
        if (command.page_wait) records->presentation_clock->set_page_wait(*command.page_wait);
        records->presentation_clock->set_key_script(std::move(set_up.key_script));
    }
    records->recording = std::move(set_up.recording);
    records->broadcast = std::move(set_up.broadcast);
    records->presenter.key_log = records->broadcast.log
                                     ? static_cast<presenter::KeyLog*>(records->broadcast.log.get())
                                     : records->recording.get();
    if (command.full_screen) records->window.start_in_full_screen();
    if (command.whole_factors_only) records->window.keep_whole_factors();
    if (command.mirror) records->window.mirror_picture();
    if (command.presenter_view) show_speaker_view(*records);
    // Ended after the presenter thread, whose records it tells of a change.
    const std::unique_ptr<backends::posix::FileWatch> watch = watch_text(command, *records);

    // The threads, in the order they start; they end the other way round. The exit guard's
    // watch: from here on every end is bounded, down to the last line on the standard error.
    backends::posix::ExitGuard guard(records->keys);
    // Then the quit-signal thread, the tone output's thread (which opens the sound device, whose
    // callback ticks, or else ticks silently), the presenter thread running the presenter, and
    // this thread running the window's event loop until the presenter has ended.
    backends::posix::PresentationClock* const presentation_clock =
        records->presentation_clock.get();
    std::function<void(console::SoundPort*)> attach_sound;
    if (presentation_clock) {
        attach_sound = [presentation_clock](console::SoundPort* sound) {
            presentation_clock->set_sound(sound);
        };
    }
    const presenter::KeyRecording* const recording = records->recording.get();
    const backends::sdl::ProgramEnd end = backends::sdl::run_program_threads({
        .keys = records->keys,
        .window = records->window,
        .presenter =
            [&] {
                const int status = run_presenter_thread(records->presenter);
                desktop::end_talk_broadcast(records->broadcast, records->clock().now());
                // The talk went on; the recording has every key up to the line that failed.
                if (status == 0 && recording && recording->write_error() != 0)
                    return failure_status;
                return status;
            },
        // On the presenter thread, before the window, the sound device and SDL end: whatever
        // they do, the line is out. What it reads is the presenter thread's, or was handed to it
        // with the answer to its last window request.
        .last_words =
            [&](int status) {
                const presenter::Presenter& presenter = records->presenter;
                std::string line = presenter::failure_line(
                    {.status = status,
                     .window_failure = records->window.open_failure(),
                     .text_missing = presenter::ended_on_missing_text(presenter),
                     .text_name = records->choice.presented_name,
                     .open_error = records->decoding.last_open_error(),
                     .error_number = presenter.trap.error_number});
                // Every text presented (a dropped one too), each for the lines it showed.
                const std::string notice =
                    text_source::no_glyph_notices("sunvarolmi", records->decoding.glyph_counts());
                if (recording && recording->write_error() != 0 && !recording->write_error_told()) {
                    line += "sunvarolmi: " +
                            common::message("cannot write %s: %s",
                                            {common::escaped_for_terminal(*command.record),
                                             common::system_reason(recording->write_error())}) +
                            "\n";
                }
                backends::posix::restore_terminal_settings();
                std::fputs(notice.c_str(), stderr);
                std::fputs(line.c_str(), stderr);
                std::fflush(stderr);
            },
        .tones = presentation_clock ? nullptr : &records->tones,
        .clock = presentation_clock ? nullptr : &records->clock(),
        .attach_sound = attach_sound,
        .guard = &guard,
        .failure_status = failure_status,
    });
    return end.display_lost ? failure_status : end.status;
}

}  // namespace

int main(int argc, char* argv[]) {
    backends::posix::handle_ending_signals();
    presenter::CommandLine command = presenter::parse_command_line(argc, argv);
    if (command.example && !command.file) command.file = presenter::example_path(program_path());
    // The classic run speaks Finnish only, and reads no settings.
    if (!command.classic) choose_languages(command);
    // A refusal read again, now that its language is known.
    if (command.action == presenter::CommandAction::refuse)
        command = presenter::parse_command_line(argc, argv);
    switch (command.action) {
        case presenter::CommandAction::run:
            break;
        case presenter::CommandAction::show_help:
            return common::write_and_close_standard_output(
                presenter::translated_usage(common::gettext_translated), "sunvarolmi");
        case presenter::CommandAction::show_version:
            return common::write_and_close_standard_output(presenter::version_text, "sunvarolmi");
        case presenter::CommandAction::refuse:
            std::fputs(presenter::refusal_text(command).c_str(), stderr);
            return presenter::bad_command_line_status;
    }
    if (const std::string refusal = presenter::text_refusal_line(command); !refusal.empty()) {
        std::fputs(refusal.c_str(), stderr);
        return failure_status;
    }
    if (command.classic) {
        const text_source::TextLooks looks = text_source::look_at_text(
            text_source::real_system_files(), ".", presenter::text_file_name);
        std::fputs(presenter::classic_text_advice(looks).c_str(), stderr);
    }

    hear_quit_signals_while_setting_up();
    PresentationSetUp set_up = set_up_presentation_time(command);
    if (set_up.refused) return presenter::bad_command_line_status;
    // Before any thread exists, so that only the signal thread ever takes the quit signals.
    backends::sdl::prepare_for_threads();
    // A signal from here on waits for the signal thread; one that came while setting up is the
    // end, before anything was shown.
    if (set_up.interrupted || set_up_interrupted()) return 0;
    try {
        return run_program(command, std::move(set_up));
    } catch (const std::system_error& error) {
        const std::string line = common::message("cannot run: %s", {error.what()});
        std::fprintf(stderr, "sunvarolmi: %s\n", line.c_str());
    } catch (const std::bad_alloc&) {
        const std::string line =
            common::message("cannot run: %s", {common::message("out of memory")});
        std::fprintf(stderr, "sunvarolmi: %s\n", line.c_str());
    } catch (const std::exception& error) {
        const std::string line = common::message("cannot run: %s", {error.what()});
        std::fprintf(stderr, "sunvarolmi: %s\n", line.c_str());
    }
    backends::posix::restore_terminal_settings();
    return failure_status;
}
