#include "presenter/key_recording.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "presenter/key_script.h"

namespace presenter {
namespace {

std::string heading(std::string_view replay_options) {
    std::string text =
        "# The keys of a talk given with sunvarolmi --record: SECONDS KEY, the moment each key\n"
        "# was taken, in seconds of the presentation. Replayed with\n"
        "# sunvarolmi-render ";
    text += replay_options;
    if (!replay_options.empty()) text += ' ';
    text += "--keys THIS-FILE TEXT OUTPUT\n";
    return text;
}

}  // namespace

KeyRecording::KeyRecording(const std::string& path, std::string_view replay_options)
    : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) {
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), path);
    write_all(heading(replay_options));
    if (write_error_ != 0) {
        const int error = write_error_;
        ::close(fd_);
        throw std::system_error(error, std::generic_category(), path);
    }
}

KeyRecording::~KeyRecording() {
    if (fd_ >= 0) ::close(fd_);
}

void KeyRecording::key_taken(std::string_view key, console::Nanoseconds at) {
    write_all(key_script_line(key, at));
}

void KeyRecording::write_all(std::string_view text) {
    if (write_error_ != 0) return;  // a line after a lost one would mislead the replay
    while (!text.empty()) {
        const ssize_t written = ::write(fd_, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            write_error_ = errno;
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace presenter
