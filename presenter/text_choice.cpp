#include "presenter/text_choice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/program_error.h"
#include "presenter/presenter.h"
#include "text_source/text_reader.h"

namespace presenter {
namespace {

// 0 when `path` is a folder or a file this process can open for reading; else the errno.
int readable(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return errno;
    if (S_ISDIR(status.st_mode)) return 0;
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) return errno;
    ::close(descriptor);
    return 0;
}

}  // namespace

bool choose_text(TextChoice& choice, console::KeyQueue& keys, const std::string& path) {
    if (const int error = readable(path); error != 0) {
        std::fprintf(stderr, "sunvarolmi: cannot present %s: %s\n", path.c_str(),
                     std::strerror(error));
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
    presenter.text_is_screen_bytes = true;  // decoded: the screen's bytes already
    if (presenter.state.speed > 0) {
        presenter.start = {.speed = presenter.state.speed, .sound_on = presenter.state.sound_on};
    }
    presenter.state.page = 0;
    presenter.trap = {};
    presenter.pace_started = false;
    return true;
}

}  // namespace presenter
