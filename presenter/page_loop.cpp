// The presenter's driver: the services' start-up, the presenter's start-up, restart_point and the
// page loop, and the loop that routes errors to the handlers and ends the program.
#include "common/program_error.h"
#include "console/keys/named_keys.h"
#include "console/screen/colours.h"
#include "console/tones/tones.h"
#include "presenter/controls.h"
#include "presenter/delay.h"
#include "presenter/error_routing.h"
#include "presenter/line_typist.h"
#include "presenter/page_header.h"
#include "presenter/screen_texts.h"
#include "presenter/text_choice.h"
#include "text_source/text_reader.h"

namespace presenter {
namespace {

constexpr float row_offset = 3;
constexpr int text_column = 1;
constexpr std::size_t longest_line = 79;
constexpr int prompt_row = 27;
constexpr int prompt_column = 1;
constexpr int prompt_colour = console::light_green;

// More reads than the longest line of text can take (two buffers' worth with its NULs aside).
constexpr std::size_t reads_of_a_text_line = 3;

[[noreturn]] void page_loop(Presenter& presenter) {
    for (;;) {
        presenter.section = page_loop_section;
        presenter.state.page += 1;
        begin_page(presenter);
        console::clear_screen(presenter.screen);
        if (presenter.typing_log) presenter.typing_log->page_started(presenter.clock.now());
        draw_header(presenter);
        if (presenter.speaker)
            presenter.speaker->page_started(to_console_int(presenter.state.page),
                                            presenter.state.speed);
        for (float line_number = 1; line_number <= static_cast<float>(lines_per_page);
             line_number += 1) {
            presenter.section = page_loop_section;
            const std::string line = text_source::read_line(presenter.reader);
            if (line == pause_marker) {
                pause(presenter);
            } else {
                // The line's form is settled once, here: the typist gets its glyphs.
                std::vector<console::GlyphIndex> glyphs = line_glyphs(presenter, line);
                if (glyphs.size() > longest_line) glyphs.resize(longest_line);
                type_line(presenter, glyphs, to_console_int(line_number + row_offset), text_column);
            }
        }
        presenter.section = page_loop_section;
        console::set_colour(presenter.screen, prompt_colour);
        console::locate(presenter.screen, prompt_row, prompt_column);
        print_run_text(presenter.screen, presenter.texts.page_prompt, true);
        page_presented(presenter);
        for (;;) {
            const std::string key = prompt_key(presenter);
            if (key == console::esc_key) end_program(presenter);
            if (key == console::enter_key) break;
        }
    }
}

[[noreturn]] void restart_point(Presenter& presenter) {
    presenter.section = restart_section;
    text_source::open_text(presenter.reader, text_file_name);
    presenter.state.page = 0;
    forget_pages(presenter);
    page_loop(presenter);
}

// A person's presentation goes on at another page: the text read again up to its start.
[[noreturn]] void turn_point(Presenter& presenter) {
    presenter.section = restart_section;
    const int page = open_at_page(presenter, presenter.book.target);
    presenter.state.page = static_cast<float>(page - 1);
    page_loop(presenter);
}

[[noreturn]] void start_up(Presenter& presenter) {
    presenter.section = start_up_section;
    console::clear_screen(presenter.screen);
    console::open_screen(presenter.screen, console::graphics_mode);
    if (presenter.key_log) presenter.key_log->talk_started();
    set_error_handler(presenter, Handler::on_file_missing);
    text_source::open_text(presenter.reader, text_file_name);
    text_source::close_text(presenter.reader);
    set_error_handler(presenter, Handler::on_end_of_text);
    presenter.state.speed = presenter.start.speed;
    presenter.state.sound_on = presenter.start.sound_on;
    presenter.book.whole = false;  // a text chosen after a page was finished at once
    pause(presenter);              // the screen stays blank meanwhile
    if (presenter.book.enabled && presenter.book.start_page > 1) {
        forget_pages(presenter);
        presenter.book.target = presenter.book.start_page;
        turn_point(presenter);
    }
    restart_point(presenter);
}

enum class Step { start_up, restart_point, turn_point, handler };

// One outermost step; it ends only by throwing (an error, a resume, the end).
[[noreturn]] void run_step(Presenter& presenter, Step step) {
    switch (step) {
        case Step::start_up:
            start_up(presenter);
        case Step::restart_point:
            restart_point(presenter);
        case Step::turn_point:
            turn_point(presenter);
        case Step::handler:
            run_handler(presenter);
    }
    common::fail(common::resume_without_error);  // not reached: every step throws
}

}  // namespace

int run_presenter(Presenter& presenter) {
    presenter.section = start_up_section;
    // A quit request must not wait for a long read to give its line, nor must ESC while the
    // reader drops a long run of NUL bytes (a line of text never takes that many reads, so
    // ESC is otherwise left to the typist and the prompts, as always).
    presenter.reader.before_read = [&presenter] {
        if (console::quit_requested(presenter.keys)) throw console::QuitRequested{};
        if (presenter.reader.reads_in_line <= reads_of_a_text_line) return;
        // What was printed before a long read shows while it runs.
        presenter.screen.port.presenter_waits();
        if (console::holds_key(presenter.keys, console::escape_press.char_code)) {
            if (presenter.key_log)
                presenter.key_log->key_taken(console::esc_key, presenter.clock.now());
            end_program(presenter);
        }
    };
    try {
        console::init_tones(presenter.tones);
    } catch (const common::ProgramError& error) {
        presenter.trap.error_number = error.number();
        return fatal_end(presenter);
    }
    Step step = Step::start_up;
    for (;;) {
        try {
            run_step(presenter, step);
        } catch (const common::ProgramError& error) {
            // Everything the error interrupted is abandoned with the unwinding.
            if (route_error(presenter, error.number()) == Route::fatal_end) {
                return fatal_end(presenter);
            }
            step = Step::handler;
        } catch (const ResumeAt&) {
            step = Step::restart_point;
        } catch (const TurnPage& turn) {
            // A turn leaves the end of the text's handler as a resume does.
            presenter.trap.error_number = 0;
            presenter.trap.in_handler = false;
            presenter.book.target = turn.page;
            presenter.book.next_whole = turn.whole;
            step = Step::turn_point;
        } catch (const EndProgram&) {
            shut_down(presenter);
            return ending_status(presenter);
        } catch (const console::QuitRequested&) {
            // A text dropped onto the window: everything left, it is presented from the start.
            const ChosenStart chosen = take_chosen_text(presenter);
            if (chosen == ChosenStart::start_up) {
                step = Step::start_up;
                continue;
            }
            // The text changed on disk: read again, on the page it was at.
            if (chosen == ChosenStart::same_page) {
                step = Step::turn_point;
                continue;
            }
            // The window closed or a signal came: the same orderly end as ESC, and a recording
            // of the talk ends with an ESC at that moment, so that its replay ends there too.
            if (presenter.key_log)
                presenter.key_log->key_taken(console::esc_key, presenter.clock.now());
            presenter.trap.error_number = 0;
            return shut_down(presenter);
        }
    }
}

}  // namespace presenter
