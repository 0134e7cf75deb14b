#include "output/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <stdexcept>

namespace output {
namespace {

std::atomic<unsigned> names_made{0};
// Set by remove_temporary_files_now; the temporary files being made right now.
std::atomic<bool> process_ending{false};
std::atomic<int> files_being_made{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

constexpr std::string_view part_marker = ".part-";

// The temporary files not yet committed or discarded, in fixed storage that a signal handler
// can read: a slot is taken by the writer that makes the name and given back once the file is
// gone or renamed.
enum SlotState : int { slot_free, slot_filling, slot_held };
constexpr std::size_t most_temporary_files = 32;  // two page writers, a GIF or a video
constexpr std::size_t longest_temporary_path = 4096;
struct TemporarySlot {
    std::atomic<int> state{slot_free};
    char path[longest_temporary_path];
};
TemporarySlot temporary_slots[most_temporary_files];

void remember_temporary_name(const std::string& temporary) {
    if (temporary.size() >= longest_temporary_path) return;  // too long to be opened anyway
    for (TemporarySlot& slot : temporary_slots) {
        int expected = slot_free;
        if (!slot.state.compare_exchange_strong(expected, slot_filling)) continue;
        std::memcpy(slot.path, temporary.c_str(), temporary.size() + 1);
        slot.state.store(slot_held, std::memory_order_release);
        return;
    }
}

bool all_digits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

bool page_file_name(std::string_view name) {
    constexpr std::string_view stem = "page-";
    constexpr std::string_view ending = ".png";
    if (!name.starts_with(stem) || !name.ends_with(ending)) return false;
    const std::string_view number =
        name.substr(stem.size(), name.size() - stem.size() - ending.size());
    return number.size() >= 3 && all_digits(number);
}

namespace {

// The process that made the temporary file `entry` (".NAME.part-PID-N") when NAME passes
// `wanted`; 0 when `entry` is no such name.
template <typename Wanted>
pid_t maker_of(std::string_view entry, Wanted wanted) {
    if (!entry.starts_with('.')) return 0;
    const std::size_t marker = entry.rfind(part_marker);
    if (marker == std::string_view::npos || marker < 2) return 0;
    const std::string_view name = entry.substr(1, marker - 1);
    const std::string_view numbers = entry.substr(marker + part_marker.size());
    const std::size_t dash = numbers.find('-');
    if (dash == std::string_view::npos || !all_digits(numbers.substr(0, dash)) ||
        !all_digits(numbers.substr(dash + 1)) || dash > 9 || !wanted(name)) {
        return 0;
    }
    return static_cast<pid_t>(std::stol(std::string(numbers.substr(0, dash))));
}

[[noreturn]] void fail(const std::string& path, int error) {
    throw std::runtime_error(path + ": " + std::strerror(error));
}

}  // namespace

std::string temporary_name_beside(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Hidden, and marked with the process and a count so that two writers never meet.
    std::string temporary = folder + "." + name + std::string(part_marker) +
                            std::to_string(getpid()) + "-" +
                            std::to_string(names_made.fetch_add(1));
    remember_temporary_name(temporary);
    return temporary;
}

void forget_temporary_name(const std::string& temporary) noexcept {
    for (TemporarySlot& slot : temporary_slots) {
        if (slot.state.load(std::memory_order_acquire) == slot_held && temporary == slot.path) {
            slot.state.store(slot_free, std::memory_order_release);
        }
    }
}

TemporaryFileMaking::TemporaryFileMaking() {
    files_being_made.fetch_add(1);
    if (!process_ending.load()) return;
    files_being_made.fetch_sub(1);
    for (;;) pause();  // the thread removing the files ends the process
}

TemporaryFileMaking::~TemporaryFileMaking() { files_being_made.fetch_sub(1); }

void remove_temporary_files_now() noexcept {
    // A file another thread is making now is waited for, so that it is removed below; briefly,
    // as the signal may have come to that very thread.
    process_ending.store(true);
    for (int look = 0; look < 100 && files_being_made.load() != 0; ++look) {
        timespec moment{0, 1'000'000};
        nanosleep(&moment, nullptr);
    }
    for (TemporarySlot& slot : temporary_slots) {
        if (slot.state.load(std::memory_order_acquire) == slot_held) unlink(slot.path);
    }
}

void remove_stale_temporary_files(const std::string& path) {
    const bool pages = path.ends_with('/');
    const std::size_t slash = path.rfind('/', pages ? path.size() - 2 : std::string::npos);
    std::string folder;
    std::string own_name;
    if (pages) {
        folder = path;
    } else {
        folder = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
        own_name = slash == std::string::npos ? path : path.substr(slash + 1);
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(folder.c_str()), closedir);
    if (!listing) return;  // the writer will say what is wrong with the folder
    while (const dirent* entry = readdir(listing.get())) {
        const pid_t maker = maker_of(entry->d_name, [&](std::string_view name) {
            return pages ? page_file_name(name) : name == own_name;
        });
        // Only a process that is gone: a render still running (or of another user) keeps its
        // files.
        if (maker <= 0 || maker == getpid() || kill(maker, 0) == 0 || errno != ESRCH) continue;
        unlink((folder + entry->d_name).c_str());
    }
}

OutputFile open_output_file(const std::string& path) {
    for (int attempt = 0;; ++attempt) {
        OutputFile file{path, temporary_name_beside(path), -1};
        {
            const TemporaryFileMaking making;
            file.descriptor =
                open(file.temporary_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        }
        if (file.descriptor >= 0) return file;
        const int error = errno;
        forget_temporary_name(file.temporary_path);
        if (error != EEXIST || attempt > 100) fail(path, error);
    }
}

void commit_output_file(OutputFile& file) {
    if (file.descriptor >= 0) {
        const int closed = close(file.descriptor);
        file.descriptor = -1;
        if (closed != 0) {
            const int error = errno;
            discard_output_file(file);
            fail(file.final_path, error);
        }
    }
    if (std::rename(file.temporary_path.c_str(), file.final_path.c_str()) != 0) {
        const int error = errno;
        discard_output_file(file);
        fail(file.final_path, error);
    }
    forget_temporary_name(file.temporary_path);
    file.temporary_path.clear();
}

void discard_output_file(OutputFile& file) noexcept {
    if (file.descriptor >= 0) close(file.descriptor);
    file.descriptor = -1;
    if (!file.temporary_path.empty()) {
        unlink(file.temporary_path.c_str());
        forget_temporary_name(file.temporary_path);
    }
    file.temporary_path.clear();
}

void BufferedOutput::put(std::span<const std::uint8_t> bytes) {
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    if (buffer_.size() >= flush_size) flush();
}

void BufferedOutput::flush() {
    std::size_t done = 0;
    while (done < buffer_.size()) {
        const ssize_t written =
            write(file_.descriptor, buffer_.data() + done, buffer_.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) fail(file_.final_path, written < 0 ? errno : ENOSPC);
        done += static_cast<std::size_t>(written);
    }
    buffer_.clear();
}

}  // namespace output
