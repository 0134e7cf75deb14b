#include "presenter/key_recording.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "common/language_in_use.h"
#include "presenter/key_script.h"

namespace presenter {
namespace {

constexpr std::string_view heading_start =
    "# The keys of a talk given with sunvarolmi --record: SECONDS KEY, the moment each key\n";

std::string heading(std::string_view replay_options) {
    std::string text(heading_start);
    text +=
        "# was taken, in seconds of the presentation. Replayed with\n"
        "# sunvarolmi-render ";
    text += replay_options;
    if (!replay_options.empty()) text += ' ';
    text += "--keys THIS-FILE TEXT OUTPUT\n";
    return text;
}

// Whether the regular file at `path` is empty or begins as a recording does.
bool empty_or_recording(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) return false;
    std::string start(heading_start.size(), '\0');
    std::size_t got = 0;
    while (got < start.size()) {
        const ssize_t read = ::read(descriptor, start.data() + got, start.size() - got);
        if (read < 0 && errno == EINTR) continue;
        if (read <= 0) break;
        got += static_cast<std::size_t>(read);
    }
    ::close(descriptor);
    return got == 0 || (got == start.size() && start == heading_start);
}

// The name beside `path` that the recording has until its talk starts.
std::string temporary_beside(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, name) + "." + path.substr(name) + ".part-" + std::to_string(::getpid());
}

}  // namespace

std::string record_refusal(const std::string& keys, const std::vector<KeptFile>& kept) {
    if (keys == standard_output_name) return {};
    struct stat status {};
    if (::stat(keys.c_str(), &status) != 0) return {};  // a new file, or the open says why
    if (S_ISDIR(status.st_mode)) return common::message("is a folder");
    for (const KeptFile& file : kept) {
        struct stat other {};
        if (::stat(file.path.c_str(), &other) == 0 && other.st_dev == status.st_dev &&
            other.st_ino == status.st_ino) {
            return common::message(file.refusal, {file.path});
        }
    }
    if (S_ISREG(status.st_mode) && !empty_or_recording(keys)) {
        return common::message(
            "holds something other than a recording, and a recording replaces "
            "only an earlier one");
    }
    return {};
}

KeyRecording::KeyRecording(const std::string& path, std::string_view replay_options,
                           bool (*given_up)())
    : path_(path) {
    if (path == standard_output_name) {
        // The lines are the pipe's only bytes, so that a renderer reading it takes each as it
        // comes: the standard output moves to a descriptor of its own, and what the program or a
        // library would write to the standard output (a fatal report) goes to the standard error.
        fd_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
        if (fd_ < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
            throw std::system_error(errno, std::generic_category(), path);
        }
        write_line(heading(replay_options));
        if (write_error_ != 0) {
            const int error = write_error_;
            ::close(fd_);
            throw std::system_error(error, std::generic_category(), path);
        }
        to_standard_output_ = true;  // a failure from here on is the talk's, told as it comes
        return;
    }
    struct stat status {};
    const bool as_itself = ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
    const std::string opened = as_itself ? path : temporary_beside(path);
    const int flags = as_itself ? O_WRONLY | O_CLOEXEC | O_NOCTTY
                                : O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY;
    while ((fd_ = ::open(opened.c_str(), flags, 0666)) < 0 && errno == EINTR) {
        if (given_up != nullptr && given_up()) break;
    }
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), path);
    if (!as_itself) temporary_ = opened;
    write_line(heading(replay_options));
    if (write_error_ != 0) {
        const int error = write_error_;
        ::close(fd_);
        if (!temporary_.empty()) ::unlink(temporary_.c_str());
        throw std::system_error(error, std::generic_category(), path);
    }
}

KeyRecording::~KeyRecording() {
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void KeyRecording::talk_started() {
    if (temporary_.empty()) return;
    if (::rename(temporary_.c_str(), path_.c_str()) != 0 && write_error_ == 0) {
        write_error_ = errno;
        return;  // the lines still go beside KEYS, and the end says why KEYS has none
    }
    temporary_.clear();
}

void KeyRecording::key_taken(std::string_view key, console::Nanoseconds at) {
    write_line(key_script_line(key, at));
}

void KeyRecording::write_line(std::string_view text) {
    if (write_error_ != 0) return;  // a line after a lost one would mislead the replay
    off_t end = whole_;
    while (!text.empty()) {
        const ssize_t written = ::write(fd_, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            write_error_ = errno;
            if (to_standard_output_) {
                // A pipe's reader gone (EPIPE: SIGPIPE is ignored) leaves the talk to go on.
                const std::string line = common::message(
                    "--record -: cannot write the standard output (%s); the "
                    "talk goes on, its keys from here on not recorded",
                    {common::system_reason(write_error_)});
                std::fprintf(stderr, "sunvarolmi: %s\n", line.c_str());
                write_error_told_ = true;
                return;
            }
            // A full disk took part of the line: the file ends with the last whole one. (A FIFO
            // can't be cut back; its reader skips the cut line.)
            const int cut = ::ftruncate(fd_, whole_);
            static_cast<void>(cut);
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
        end += written;
    }
    whole_ = end;
}

}  // namespace presenter
