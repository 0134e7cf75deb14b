#pragma once
// The pages as PNG pictures in a folder, page-001.png onwards: each prompt's picture is one page.
// Pictures are compressed on two threads while the presentation goes on; at most a few wait,
// so memory stays flat however many pages there are. Fed on the presenter's thread.

#include <array>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "render/recording.h"

namespace render {

class PageRecording final : public OutputRecording {
public:
    // The first page written is page number `first`. `whole`: the run is of the whole text, so
    // finish removes the pages an earlier run left in the folder that this one did not write.
    PageRecording(std::string folder, int scale, int first, bool whole);
    ~PageRecording() override { stop(); }
    void show(console::Nanoseconds, console::Nanoseconds, const console::Picture&, bool) override {}
    void sound(std::span<const std::int16_t>) override {}
    void silence(std::int64_t) override {}
    void prompt(const console::Picture& picture, bool) override;
    // Waits for every page to be written; rethrows the first failure. Then, for a run of the
    // whole text, removes the pages an earlier run left in the folder that this one did not
    // write, so the folder holds this text's pages and no others; a run of some pages replaces
    // only those.
    void finish(console::Nanoseconds end) override;

private:
    struct Page {
        std::string path;
        std::unique_ptr<console::Picture> picture;
    };
    static constexpr std::size_t most_waiting = 4;

    void write_pages();
    void stop();

    std::string folder_;
    int scale_;
    int pages_ = 0;
    bool whole_;
    std::set<std::string> written_;
    std::mutex lock_;
    std::condition_variable work_;
    std::condition_variable room_;
    std::deque<Page> waiting_;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::array<std::thread, 2> writers_;
};

}  // namespace render
