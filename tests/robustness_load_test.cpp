// Load in virtual time with the real text reader: a thousand restarts at the end-of-text prompt.
// The file is opened and closed at every run; descriptors, threads and heap in use must stay
// exactly where they were after the first runs, and every run must show the text again.

#include <gtest/gtest.h>
#include <malloc.h>

#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "presenter/screen_texts.h"
#include "support/session.h"
#include "text_source/system_files.h"

namespace {

using test_support::Session;
namespace keys = test_support::keys;

constexpr int restarts = 1000;
constexpr int warm_runs = 10;  // allocations the first runs make once (buffers, caches)
// Heap in use may wobble by a few small blocks (the allocator's own bookkeeping).
constexpr std::size_t heap_slack_bytes = 16 * 1024;

std::size_t count_entries(const char* directory) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory)) {
        ++count;
    }
    return count;
}

struct Resources {
    std::size_t descriptors = 0;
    std::size_t threads = 0;
    std::size_t heap_bytes = 0;
};

Resources resources_now() {
    return {count_entries("/proc/self/fd"), count_entries("/proc/self/task"),
            mallinfo2().uordblks};
}

// The real file system; at chosen opens it notes what the process holds (before the open, so
// the previous run has closed its file).
class CountingFiles final : public text_source::SystemFiles {
public:
    int opens = 0;
    std::function<void(int)> at_open;

    int open_for_reading(const std::string& path) override {
        at_open(opens++);
        return real().open_for_reading(path);
    }
    int file_mode(int descriptor) override { return real().file_mode(descriptor); }
    long read_bytes(int descriptor, std::span<char> into) override {
        return real().read_bytes(descriptor, into);
    }
    int close_file(int descriptor) override { return real().close_file(descriptor); }
    int list_names(const std::string& directory,
                   const std::function<void(std::string_view)>& visit) override {
        return real().list_names(directory, visit);
    }

private:
    static text_source::SystemFiles& real() { return text_source::real_system_files(); }
};

TEST(Restarts, AThousandRestartsHoldNoMoreDescriptorsThreadsOrMemory) {
    Session session("Rivi yksi\r\nRivi kaksi\r\n");
    CountingFiles files;
    Resources warm, last;
    // Open 0 is the start-up check, open n the n-th run.
    files.at_open = [&](int open) {
        if (open == warm_runs) warm = resources_now();
        if (open == restarts) last = resources_now();
    };
    session.reader.system = &files;
    for (int i = 0; i < restarts; ++i) session.key_on_wait(keys::enter);
    ASSERT_FALSE(session.run().ended);  // the last end-of-text prompt waits for a key

    EXPECT_EQ(files.opens, restarts + 2);
    EXPECT_EQ(session.row(4), "Rivi yksi");
    EXPECT_EQ(session.row(5), "Rivi kaksi");
    EXPECT_EQ(session.row(6), presenter::end_of_text_message);
    EXPECT_EQ(session.presenter.state.page, 1);
    EXPECT_EQ(last.descriptors, warm.descriptors);
    EXPECT_EQ(last.threads, warm.threads);
    // Under AddressSanitizer mallinfo2 reports nothing; its leak check at exit stands in.
    EXPECT_LE(last.heap_bytes, warm.heap_bytes + heap_slack_bytes)
        << "heap in use grew from " << warm.heap_bytes << " to " << last.heap_bytes;
    EXPECT_EQ(session.reader.descriptor, -1);
}

}  // namespace
