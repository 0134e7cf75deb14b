#pragma once
// A text the person chooses while the program runs, by dropping a file onto the window: the
// window thread hands the file's path over, and the presenter, at its next wait, leaves what it
// was doing and starts again on that text, read decoded as a FILE on the command line is.

#include <mutex>
#include <optional>
#include <string>

#include "console/keys/key_queue.h"
#include "text_source/decoding_files.h"

namespace presenter {

struct Presenter;

struct TextChoice {
    explicit TextChoice(text_source::DecodingFiles& decoding) : files(decoding) {}

    // The reader of a chosen text, the program's own for the whole run.
    text_source::DecodingFiles& files;
    // The path handed over and not yet taken; guarded by `mutex`.
    std::optional<std::string> chosen;
    // The text presented changed on disk and is to be read again; guarded by `mutex`.
    bool reload = false;
    // A text was chosen in place of the one on the command line, which no change concerns any
    // more; guarded by `mutex`.
    bool replaced = false;
    // The text being presented, as the program's last line names it; presenter thread only.
    std::string presented_name;
    std::mutex mutex;
};

// Any thread: `path` is to be presented next. A path a FILE on the command line could not be
// (text_source::person_text_refusal) is refused with one line on the standard error, and the
// presentation goes on; returns whether it was taken.
bool choose_text(TextChoice& choice, console::KeyQueue& keys, const std::string& path);

// Any thread (the file watch's): the text presented, `name` as the person gave it at `path`,
// changed on disk. When it can be read it is to be read again, at the page on screen; when it
// can't (it vanished, or can no longer be read) one line on the standard error says why, and
// the text already read stays. Returns whether it is read again.
bool text_changed(TextChoice& choice, console::KeyQueue& keys, const std::string& path,
                  const std::string& name);

enum class ChosenStart {
    none,       // it was a request to end the program
    start_up,   // a text was chosen: from the start-up, the speed and the clicks kept
    same_page,  // the text changed: read again, at the page book's target
};

// Presenter thread, after a quit request ended its steps: whether it was a choice's, with the
// presenter then set up for it.
ChosenStart take_chosen_text(Presenter& presenter);

}  // namespace presenter
