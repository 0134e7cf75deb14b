/*
 * Turns each prompt's picture into a numbered PNG, through a bounded queue between the presenter's
 * thread and the writer threads. prompt waits for room and queues its own copy of the picture;
 * write_pages takes pages off and compresses them outside the lock. A writer's first exception is
 * kept in failure_ and rethrown by a later prompt or by finish, which joins the writers before it
 * deletes anything.
 */
#include "render/page_recording.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "common/language_in_use.h"
#include "output/output_file.h"
#include "render/picture_png.h"

namespace render {

// pages_ starts one below `first` because prompt counts up before naming: with `first` 5, the
// first file is page-005.png.
PageRecording::PageRecording(std::string folder, int scale, int first, bool whole)
    : folder_(std::move(folder)), scale_(scale), pages_(first - 1), whole_(whole) {
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
    for (std::thread& writer : writers_) writer = std::thread([this] { write_pages(); });
}

void PageRecording::prompt(const console::Picture& picture, bool) {
    char name[32];
    std::snprintf(name, sizeof name, "page-%03d.png", ++pages_);
    written_.insert(name);
    std::unique_lock lock(lock_);
    room_.wait(lock, [&] { return waiting_.size() < most_waiting || failure_; });
    if (failure_) std::rethrow_exception(failure_);
    waiting_.push_back({folder_ + name, std::make_unique<console::Picture>(picture)});
    work_.notify_one();
}

void PageRecording::finish(console::Nanoseconds) {
    stop();
    // The writers are joined by now, so failure_ can be read without the lock.
    if (failure_) std::rethrow_exception(failure_);
    if (!whole_) return;
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(folder_.c_str()), closedir);
    if (!listing) return;
    // Names are gathered first, so the folder doesn't change while it is being read.
    std::vector<std::string> stale;
    while (const dirent* entry = readdir(listing.get())) {
        const std::string name = entry->d_name;
        if (output::page_file_name(name) && !written_.contains(name)) stale.push_back(name);
    }
    for (const std::string& name : stale) {
        // A file that is already gone counts as removed.
        if (unlink((folder_ + name).c_str()) != 0 && errno != ENOENT) {
            throw std::runtime_error(folder_ + name + ": " + common::system_reason(errno));
        }
    }
}

void PageRecording::write_pages() {
    for (;;) {
        Page page;
        {
            std::unique_lock lock(lock_);
            work_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
            // Stopping alone doesn't end a writer: it leaves only when the queue is empty, so
            // pages still waiting get written.
            if (waiting_.empty()) return;
            page = std::move(waiting_.front());
            waiting_.pop_front();
            room_.notify_one();
        }
        try {
            write_picture_png(page.path, *page.picture, scale_);
        } catch (...) {
            std::lock_guard lock(lock_);
            if (!failure_) failure_ = std::current_exception();
            // After a failure the queued pages are dropped, and a prompt waiting for room wakes to
            // rethrow.
            waiting_.clear();
            room_.notify_all();
        }
    }
}

void PageRecording::stop() {
    {
        std::lock_guard lock(lock_);
        stopping_ = true;
    }
    work_.notify_all();
    // finish and the destructor both come here; the second time no thread is joinable.
    for (std::thread& writer : writers_) {
        if (writer.joinable()) writer.join();
    }
}

}  // namespace render
