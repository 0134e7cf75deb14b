// sunvarolmi-render's entry: reads the command line and renders, turning every failure into one
// line on standard error and an exit status (2 bad input, 1 a failed write, 128 + n ended by
// signal n).

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "common/catalogue.h"
#include "common/gettext_language.h"
#include "common/language_in_use.h"
#include "common/message_text.h"
#include "output/output_file.h"
#include "render/live_keys.h"
#include "render/render_options.h"
#include "render/render_run.h"

namespace {

constexpr const char* program_name = "sunvarolmi-render";

// Ctrl+C, kill or a closed terminal: the temporary files go, then the signal ends the process
// as it would have without the handler (status 128 + n).
void end_on_signal(int signal_number) {
    output::remove_temporary_files_now();
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(signal_number, &plain, nullptr);
    raise(signal_number);
}

// A live render's first quit signal ends the talk where the video is, so that the stream and the
// playlist end whole; a second one ends the run at once.
void end_live_on_signal(int signal_number) {
    if (render::live_end_signal() != 0) end_on_signal(signal_number);
    render::request_live_end(signal_number);
}

// Before any thread starts. A signal the caller ignores (nohup) stays ignored.
void handle_ending_signals(bool live) {
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction before {};
        if (sigaction(signal_number, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction ending {};
        ending.sa_handler = live ? end_live_on_signal : end_on_signal;
        sigemptyset(&ending.sa_mask);
        sigaction(signal_number, &ending, nullptr);
    }
}

// The languages of the header, the prompts and the chapter titles: --language, else the
// environment's; the catalogues beside the program, as installed or built.
void choose_languages(render::RenderOptions& options) {
    const auto variable = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    };
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    common::use_languages(
        common::asked_languages(options.language, variable),
        common::locale_folder_of(error ? "/usr/bin/sunvarolmi-render" : program.string()));
    options.translate = common::gettext_translated;
}

// A failure's line is "NAME: REASON"; the reasons the program's own parts give are in the run's
// language already, and a system's reason that came through the output's files (strerror's, in
// the C locale's words) is put into it here.
std::string translated_reason(const std::string& reason) {
    const std::size_t colon = reason.rfind(": ");
    if (colon == std::string::npos) return reason;
    return reason.substr(0, colon + 2) + common::gettext_translated(reason.substr(colon + 2));
}

}  // namespace

int main(int argc, char** argv) {
    render::ParsedCommandLine parsed = render::parse_command_line(argc, argv);
    handle_ending_signals(parsed.options.live);
    choose_languages(parsed.options);
    if (!parsed.mistake.empty()) {
        // Read again, now that its language is known.
        parsed = render::parse_command_line(argc, argv);
        const std::string line = common::message("%s (see sunvarolmi-render --help)",
                                                 {common::escaped_for_terminal(parsed.mistake)});
        std::fprintf(stderr, "%s: %s\n", program_name, line.c_str());
        return 2;
    }
    if (parsed.request == render::Request::help) {
        return common::write_and_close_standard_output(render::translated_usage(), program_name);
    }
    if (parsed.request == render::Request::version) {
        return common::write_and_close_standard_output("sunvarolmi-render 1.0\n", program_name);
    }
    try {
        render::run_render(parsed.options, isatty(STDERR_FILENO) == 1);
    } catch (const render::RenderFailure& failure) {
        std::fprintf(stderr, "%s: %s\n", program_name,
                     common::escaped_for_terminal(translated_reason(failure.reason)).c_str());
        return failure.status;
    }
    // The talk ended whole; the status still says what ended it.
    if (const int signal_number = render::live_end_signal(); signal_number != 0) {
        end_on_signal(signal_number);
    }
    return EXIT_SUCCESS;
}
