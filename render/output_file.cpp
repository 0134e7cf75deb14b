/*
 * Writes a file under a temporary name and renames it into place on commit, or removes it on
 * discard. Callers open, put bytes through the buffer, flush and then commit; the buffer doesn't
 * flush itself when destroyed.
 */
#include "render/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace render {
namespace {

std::atomic<unsigned> names_made{0};

[[noreturn]] void fail(const std::string& path, int error) {
    throw std::runtime_error(path + ": " + std::strerror(error));
}

}  // namespace

// For "out/a.gif" in process 123 the first name is "out/.a.gif.part-123-0". Staying in the same
// folder lets the rename replace the final name in one step.
std::string temporary_name_beside(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Hidden, and marked with the process and a count so that two writers never meet.
    return folder + "." + name + ".part-" + std::to_string(getpid()) + "-" +
           std::to_string(names_made.fetch_add(1));
}

OutputFile open_output_file(const std::string& path) {
    for (int attempt = 0;; ++attempt) {
        OutputFile file{path, temporary_name_beside(path), -1};
        file.descriptor =
            open(file.temporary_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file.descriptor >= 0) return file;
        // O_EXCL refuses a name that exists, so a leftover file is never overwritten; the next
        // attempt gets a new count.
        if (errno != EEXIST || attempt > 100) fail(path, errno);
    }
}

void commit_output_file(OutputFile& file) {
    if (file.descriptor >= 0) {
        const int closed = close(file.descriptor);
        // Cleared even when the close failed, so that discard_output_file() doesn't close it
        // again.
        file.descriptor = -1;
        if (closed != 0) {
            // Saved first, because the cleanup may change errno.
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
    file.temporary_path.clear();
}

// Can be called again, or after a commit: the cleared fields leave nothing to do.
void discard_output_file(OutputFile& file) noexcept {
    if (file.descriptor >= 0) close(file.descriptor);
    file.descriptor = -1;
    if (!file.temporary_path.empty()) unlink(file.temporary_path.c_str());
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
        // A signal came before any byte was written, so the same piece is tried again.
        if (written < 0 && errno == EINTR) continue;
        // A write of 0 bytes sets no errno, so it is reported as a full disk.
        if (written <= 0) fail(file_.final_path, written < 0 ? errno : ENOSPC);
        done += static_cast<std::size_t>(written);
    }
    buffer_.clear();
}

}  // namespace render
