#pragma once
// The presenter's error routing: the armed handler, entering it, resuming, the orderly end and
// the fatal end with its report. Console and reader operations throw common::ProgramError; the
// driver loop of run_presenter (page_loop.cpp) catches it and routes it here. Presenter thread.

#include <string>

#include "presenter/presenter.h"

namespace presenter {

// Unwinds to run_presenter, which then runs the shutdown steps. Thrown by end_program only.
struct EndProgram {};
// Unwinds to the driver loop, which continues at restart_point. Thrown by resume_at only.
struct ResumeAt {};

// The fatal report's fixed parts.
inline constexpr const char* module_name = "SUNVAROL";
inline constexpr int module_name_width = 8;
inline constexpr const char* failing_address = "1F4C:03A6";

// Arms `handler`, replacing the one armed before.
void set_error_handler(Presenter& presenter, Handler handler);
// Ends the running handler and continues at restart_point; error 20 when no handler is running.
[[noreturn]] void resume_at(Presenter& presenter);
// The orderly end of the program: nothing printed, no key awaited. Never returns.
[[noreturn]] void end_program(Presenter& presenter);

// What the driver does with an error that reached it.
enum class Route { enter_handler, fatal_end };
// Records the error and decides: the armed handler when none is running, else the fatal end.
Route route_error(Presenter& presenter, int number);
// The handler armed now, run from its first step (end_handlers.cpp); ends by throwing.
[[noreturn]] void run_handler(Presenter& presenter);

// The report line of the fatal end for `number` in the current section.
std::string fatal_report(const Presenter& presenter, int number);
// The run ended in the file-missing handler.
bool ended_on_missing_text(const Presenter& presenter);
// The shutdown steps in order: close the file, stop the tones, give the screen back. Errors of
// the steps are ignored; returns the exit status of an orderly end, 0.
int shut_down(Presenter& presenter);
// The exit status of end_program: 1 when it ends the file-missing screen, else 0.
int ending_status(const Presenter& presenter);
// The report, the shutdown with the terminal key prompt between tones and screen; exit status 1.
int fatal_end(Presenter& presenter);

}  // namespace presenter
