#pragma once
// A text the person chooses while the program runs, by dropping a file onto the window: the
// window thread hands the file's path over, and the presenter, at its next wait, leaves what it
// was doing and starts again on that text, read decoded as a FILE on the command line is.

#include <mutex>
#include <optional>
#include <string>

#include "console/key_queue.h"
#include "text_source/decoding_files.h"

namespace presenter {

struct Presenter;

struct TextChoice {
    explicit TextChoice(text_source::DecodingFiles& decoding) : files(decoding) {}

    // The reader of a chosen text, the program's own for the whole run.
    text_source::DecodingFiles& files;
    // The path handed over and not yet taken; guarded by `mutex`.
    std::optional<std::string> chosen;
    // The text being presented, as the program's last line names it; presenter thread only.
    std::string presented_name;
    std::mutex mutex;
};

// Any thread: `path` is to be presented next. A path a FILE on the command line could not be
// (text_source::person_text_refusal) is refused with one line on the standard error, and the
// presentation goes on; returns whether it was taken.
bool choose_text(TextChoice& choice, console::KeyQueue& keys, const std::string& path);

// Presenter thread, after a quit request ended its steps: true when it was a choice's, with
// the presenter then set to start again from its start-up on the chosen text, the speed and
// the clicks kept.
bool take_chosen_text(Presenter& presenter);

}  // namespace presenter
