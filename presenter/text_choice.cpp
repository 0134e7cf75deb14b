/*
 * Hands a new or altered text from other threads to the presenter. choose_text and text_changed
 * leave a note in TextChoice under its mutex and then ask for a restart through the key queue;
 * take_chosen_text, on the presenter thread, empties the notes and resets the presenter to match.
 * The note must be in place before the restart is asked for, or the presenter could wake and find
 * nothing to do.
 */
#include "presenter/text_choice.h"

#include <cstdio>

#include "common/language_in_use.h"
#include "common/message_text.h"
#include "common/program_error.h"
#include "presenter/presenter.h"
#include "text_source/text_reader.h"

namespace presenter {

// A second path handed over before the first is taken replaces it, so the last one wins.
bool choose_text(TextChoice& choice, console::KeyQueue& keys, const std::string& path) {
    // What a FILE on the command line must be, a dropped one must be too.
    if (const std::string reason = text_source::person_text_refusal(path); !reason.empty()) {
        const std::string line =
            common::message("cannot present %s: %s", {common::escaped_for_terminal(path), reason});
        std::fprintf(stderr, "sunvarolmi: %s\n", line.c_str());
        return false;
    }
    {
        std::lock_guard lock(choice.mutex);
        choice.chosen = path;
    }
    console::request_restart(keys);
    return true;
}

bool text_changed(TextChoice& choice, console::KeyQueue& keys, const std::string& path,
                  const std::string& name) {
    {
        // Once a chosen text has taken over, a change to the earlier file must not cause a
        // restart.
        std::lock_guard lock(choice.mutex);
        if (choice.replaced) return false;
    }
    const std::string shown = common::escaped_for_terminal(name);
    if (const std::string reason = text_source::person_text_refusal(path); !reason.empty()) {
        const std::string line = common::message(
            "cannot read %s again: %s; the text already read stays", {shown, reason});
        std::fprintf(stderr, "sunvarolmi: %s\n", line.c_str());
        return false;
    }
    {
        std::lock_guard lock(choice.mutex);
        choice.reload = true;
    }
    console::request_restart(keys);
    return true;
}

ChosenStart take_chosen_text(Presenter& presenter) {
    if (presenter.choice == nullptr || !console::take_restart(presenter.keys))
        return ChosenStart::none;
    TextChoice& choice = *presenter.choice;
    std::optional<std::string> path;
    bool reload = false;
    {
        // Both notes are taken and cleared under one lock. A chosen path outranks a reload noted
        // beside it, which is then dropped, as it concerned the text being left.
        std::lock_guard lock(choice.mutex);
        path.swap(choice.chosen);
        std::swap(reload, choice.reload);
    }
    if (!path && reload) {
        // The same page number of the text as it is now: whole when it was presented.
        const int page = to_console_int(presenter.state.page);
        // A state page of 7 gives target 7; a page of 0 falls back to start_page.
        presenter.book.target = page >= 1 ? page : presenter.book.start_page;
        presenter.book.last_page = 0;
        presenter.book.next_whole = false;
        presenter.trap.in_handler = false;
        presenter.trap.error_number = 0;
        presenter.pace_started = false;
        const std::string line =
            common::message("%s changed; read again, at page %s",
                            {common::escaped_for_terminal(choice.presented_name),
                             std::to_string(presenter.book.target)});
        std::fprintf(stderr, "sunvarolmi: %s\n", line.c_str());
        return ChosenStart::same_page;
    }
    if (!path) return ChosenStart::none;
    {
        std::lock_guard lock(choice.mutex);
        choice.replaced = true;
    }
    try {
        text_source::close_text(presenter.reader);
    } catch (const common::ProgramError&) {
        // The text left behind has nothing more to say.
    }
    // presented_name is set only after this returns, so a throw here reaches the caller with the
    // old name still in place.
    text_source::read_person_text(presenter.reader, choice.files, *path);
    choice.presented_name = *path;
    // With a speed of 0 or less the earlier start settings stay as they were.
    if (presenter.state.speed > 0) {
        presenter.start = {.speed = presenter.state.speed, .sound_on = presenter.state.sound_on};
    }
    presenter.state.page = 0;
    presenter.book.start_page = 1;  // a chosen text is presented from its start
    presenter.trap = {};
    presenter.pace_started = false;
    return ChosenStart::start_up;
}

}  // namespace presenter
