// The error routing's rules and the two ends of the program. The unwinding itself is done with
// exceptions that the driver loop of run_presenter catches.
#include "presenter/error_routing.h"

#include "common/program_error.h"
#include "console/tones/tones.h"
#include "text_source/text_reader.h"

namespace presenter {
namespace {

// An orderly end; an end that leaves the job undone (the text missing, the fatal end).
constexpr int orderly_status = 0;
constexpr int failed_status = 1;
constexpr std::string_view line_break = "\r\n";
constexpr std::string_view key_prompt = "Hit any key to return to system";
// The busy pause before the key prompt's wait: 200 x 1000 counting steps of 4 µs.
constexpr console::Nanoseconds prompt_pause{200LL * 1000 * 4000};

template <typename Step>
void ignoring_errors(Step step) {
    try {
        step();
    } catch (const common::ProgramError&) {
        // From end_program on no error is handed to anyone.
    }
}

// Keys typed on the terminal are not shown from the prompt, before its busy pause, to the key's
// end.
class SilentInput {
public:
    explicit SilentInput(console::TerminalPort& terminal) : terminal_(terminal) {
        terminal_.begin_silent_input();
    }
    ~SilentInput() { terminal_.end_silent_input(); }
    SilentInput(const SilentInput&) = delete;
    SilentInput& operator=(const SilentInput&) = delete;

private:
    console::TerminalPort& terminal_;
};

void terminal_key_prompt(Presenter& presenter) {
    console::TerminalPort& terminal = presenter.terminal;
    if (!terminal.input_and_output_are_terminals()) return;
    terminal.write_output(line_break);
    {
        // Silent before the prompt shows: a key typed the moment it appears is never echoed.
        SilentInput silent(terminal);
        terminal.write_output(key_prompt);
        try {
            presenter.clock.sleep_until(presenter.clock.now() + prompt_pause);
            terminal.discard_typed_keys();
            terminal.wait_for_terminal_key();
        } catch (const console::QuitRequested&) {
            // The end was asked for already: no point waiting for a key.
        }
    }
    terminal.write_output(line_break);
}

}  // namespace

void set_error_handler(Presenter& presenter, Handler handler) {
    presenter.trap.active_handler = handler;
}

void resume_at(Presenter& presenter) {
    if (!presenter.trap.in_handler) common::fail(common::resume_without_error);
    presenter.trap.error_number = 0;
    presenter.trap.in_handler = false;
    throw ResumeAt{};
}

void end_program(Presenter& presenter) {
    presenter.trap.error_number = 0;
    throw EndProgram{};
}

bool ended_on_missing_text(const Presenter& presenter) {
    return presenter.trap.in_handler && presenter.trap.active_handler == Handler::on_file_missing;
}

Route route_error(Presenter& presenter, int number) {
    ErrorTrap& trap = presenter.trap;
    trap.error_number = number;
    if (trap.active_handler == Handler::none || trap.in_handler) return Route::fatal_end;
    trap.in_handler = true;
    return Route::enter_handler;
}

std::string fatal_report(const Presenter& presenter, int number) {
    std::string module(module_name);
    module.resize(module_name_width, ' ');
    std::string report(line_break);
    report += common::error_text(number);
    report += " in line ";
    report += std::to_string(presenter.section);
    report += " of module ";
    report += module;
    report += " at address ";
    report += failing_address;
    report += line_break;
    return report;
}

int shut_down(Presenter& presenter) {
    ignoring_errors([&] { text_source::close_text(presenter.reader); });
    ignoring_errors([&] { console::stop_tones(presenter.tones); });
    ignoring_errors([&] { console::close_screen(presenter.screen); });
    return orderly_status;
}

int ending_status(const Presenter& presenter) {
    return ended_on_missing_text(presenter) ? failed_status : orderly_status;
}

int fatal_end(Presenter& presenter) {
    presenter.terminal.write_output(fatal_report(presenter, presenter.trap.error_number));
    ignoring_errors([&] { text_source::close_text(presenter.reader); });
    ignoring_errors([&] { console::stop_tones(presenter.tones); });
    ignoring_errors([&] { terminal_key_prompt(presenter); });
    ignoring_errors([&] { console::close_screen(presenter.screen); });
    return failed_status;
}

}  // namespace presenter
