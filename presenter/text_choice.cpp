#include "presenter/text_choice.h"

#include <cstdio>

#include "common/program_error.h"
#include "presenter/presenter.h"
#include "text_source/text_reader.h"

namespace presenter {

bool choose_text(TextChoice& choice, console::KeyQueue& keys, const std::string& path) {
    // What a FILE on the command line must be, a dropped one must be too.
    if (const std::string reason = text_source::person_text_refusal(path); !reason.empty()) {
        std::fprintf(stderr, "sunvarolmi: cannot present %s: %s\n", path.c_str(), reason.c_str());
        return false;
    }
    {
        std::lock_guard lock(choice.mutex);
        choice.chosen = path;
    }
    console::request_restart(keys);
    return true;
}

bool take_chosen_text(Presenter& presenter) {
    if (presenter.choice == nullptr || !console::take_restart(presenter.keys)) return false;
    TextChoice& choice = *presenter.choice;
    std::optional<std::string> path;
    {
        std::lock_guard lock(choice.mutex);
        path.swap(choice.chosen);
    }
    if (!path) return false;
    try {
        text_source::close_text(presenter.reader);
    } catch (const common::ProgramError&) {
        // The text left behind has nothing more to say.
    }
    text_source::read_person_text(presenter.reader, choice.files, *path);
    choice.presented_name = *path;
    if (presenter.state.speed > 0) {
        presenter.start = {.speed = presenter.state.speed, .sound_on = presenter.state.sound_on};
    }
    presenter.state.page = 0;
    presenter.book.start_page = 1;  // a chosen text is presented from its start
    presenter.trap = {};
    presenter.pace_started = false;
    return true;
}

}  // namespace presenter
