// The two error handlers: the file missing at the start-up check, and the end of the text, which
// leads to the restart. Each runs from its first step and ends by unwinding (end_program or
// resume_at); neither ever returns.
#include "common/program_error.h"
#include "console/keys/named_keys.h"
#include "console/screen/colours.h"
#include "presenter/controls.h"
#include "presenter/delay.h"
#include "presenter/error_routing.h"
#include "presenter/page_header.h"
#include "presenter/screen_texts.h"
#include "text_source/text_reader.h"

namespace presenter {
namespace {

constexpr int message_colour = console::light_green;

[[noreturn]] void on_end_of_text(Presenter& presenter) {
    presenter.section = end_of_text_section;
    console::set_colour(presenter.screen, message_colour);
    // No locate: the message lands below whatever was printed last.
    print_run_text(presenter.screen, presenter.texts.end_of_text_message, true);
    text_source::close_text(presenter.reader);
    if (presenter.book.enabled) presenter.book.last_page = to_console_int(presenter.state.page);
    if (presenter.speaker) presenter.speaker->text_ended(to_console_int(presenter.state.page));
    page_presented(presenter);
    for (;;) {
        const std::string key = prompt_key(presenter);
        if (key == console::esc_key) end_program(presenter);
        if (key == console::enter_key) resume_at(presenter);
    }
}

[[noreturn]] void on_file_missing(Presenter& presenter) {
    presenter.section = file_missing_section;
    console::set_colour(presenter.screen, message_colour);
    print_run_text(presenter.screen, presenter.texts.file_missing_message, true);
    wait_for_prompt_key(presenter);
    end_program(presenter);
}

}  // namespace

void run_handler(Presenter& presenter) {
    switch (presenter.trap.active_handler) {
        case Handler::on_end_of_text:
            on_end_of_text(presenter);
        case Handler::on_file_missing:
            on_file_missing(presenter);
        case Handler::none:
            break;
    }
    // The driver enters a handler only when one is armed.
    common::fail(common::resume_without_error);
}

}  // namespace presenter
