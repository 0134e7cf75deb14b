#include "backends/posix/file_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>

namespace backends::posix {
namespace {

// What a save does to the folder's entry for the text: written and closed, renamed onto it or
// away, made, removed, its permissions changed. The folder itself moved or removed ends the
// watch's use, which is said the same way.
constexpr std::uint32_t watched_events = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE |
                                         IN_DELETE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr std::uint32_t watched_file_events =
    IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
// An editor's save is a few steps (a backup renamed away, the new file made, written, closed):
// the text is looked at once they have been quiet this long.
constexpr int settle_milliseconds = 150;
constexpr int wait_forever = -1;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(std::string_view entry, std::string_view name, bool any_case) {
    if (!any_case) return entry == name;
    return entry.size() == name.size() &&
           std::equal(entry.begin(), entry.end(), name.begin(),
                      [](char a, char b) { return lower(a) == lower(b); });
}

// True when one of the events read concerns the text.
bool read_events(int watch, std::string_view name, bool any_case) {
    alignas(inotify_event) char buffer[16 * 1024];
    bool concerned = false;
    for (;;) {
        const ssize_t got = read(watch, buffer, sizeof buffer);
        if (got <= 0) return concerned;  // EAGAIN: all read
        for (ssize_t at = 0; at < got;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const std::string_view entry(buffer + at + sizeof event,
                                         std::strlen(buffer + at + sizeof event));
            // An event of the watched folder or file itself has no name.
            if (event.len == 0 || same_name(entry, name, any_case)) concerned = true;
            at += static_cast<ssize_t>(sizeof event + event.len);
        }
    }
}

}  // namespace

FileWatch::FileWatch(const std::string& folder, std::string name, bool any_case,
                     std::function<void()> changed) {
    watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch_ < 0) throw std::system_error(errno, std::generic_category(), "inotify");
    // A folder that can't be listed can't be watched: the file itself then is, which sees it
    // saved in place but not replaced.
    if (inotify_add_watch(watch_, folder.c_str(), watched_events | IN_ONLYDIR) < 0 &&
        inotify_add_watch(watch_, (folder + "/" + name).c_str(), watched_file_events) < 0) {
        const int error = errno;
        close(watch_);
        throw std::system_error(error, std::generic_category(), folder);
    }
    stop_ = eventfd(0, EFD_CLOEXEC);
    if (stop_ < 0) {
        const int error = errno;
        close(watch_);
        throw std::system_error(error, std::generic_category(), "eventfd");
    }
    thread_ = std::jthread([this, name = std::move(name), any_case, changed = std::move(changed)] {
        bool pending = false;
        for (;;) {
            pollfd waits[2] = {{watch_, POLLIN, 0}, {stop_, POLLIN, 0}};
            const int ready = poll(waits, 2, pending ? settle_milliseconds : wait_forever);
            if (ready < 0 && errno == EINTR) continue;
            if (ready < 0 || (waits[1].revents & POLLIN) != 0) return;
            if (ready == 0) {  // settled
                pending = false;
                changed();
                continue;
            }
            if (read_events(watch_, name, any_case)) pending = true;
        }
    });
}

FileWatch::~FileWatch() {
    const std::uint64_t one = 1;
    if (write(stop_, &one, sizeof one) < 0) {
        // The thread ends with the process anyway.
    }
    if (thread_.joinable()) thread_.join();
    close(stop_);
    close(watch_);
}

}  // namespace backends::posix
