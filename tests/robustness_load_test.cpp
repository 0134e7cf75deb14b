// Load in virtual time with the real text reader: a thousand restarts at the end-of-text prompt,
// and a big file paged through to its end. Descriptors, threads and heap in use must stay where
// they were after the first runs or pages, and every line must be shown.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "presenter/screen_texts.h"
#include "support/pass_through_files.h"
#include "support/session.h"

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
    return {count_entries("/proc/self/fd"), count_entries("/proc/self/task"), mallinfo2().uordblks};
}

// The real file system; at chosen opens it notes what the process holds (before the open, so
// the previous run has closed its file).
class CountingFiles final : public test_support::PassThroughFiles {
public:
    int opens = 0;
    std::function<void(int)> at_open;

    int open_for_reading(const std::string& path) override {
        at_open(opens++);
        return PassThroughFiles::open_for_reading(path);
    }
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

// A big file that costs no disk: every line is followed by a hole of NUL bytes, which the reader
// reads and drops. The lines are numbered, 22 to a page.
constexpr int big_file_lines = 22 * 6;
constexpr off_t hole_bytes = 1 << 20;  // 132 MiB in all

std::string big_line(int number) { return "Rivi " + std::to_string(number); }

void write_sparse_text(const std::filesystem::path& path) {
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(file, 0);
    for (int i = 1; i <= big_file_lines; ++i) {
        // The hole comes first: the NULs belong to the line that follows them.
        ASSERT_GE(::lseek(file, hole_bytes, SEEK_CUR), 0);
        const std::string line = big_line(i) + "\r\n";
        ASSERT_EQ(::write(file, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    }
    ::close(file);
}

TEST(BigFile, PagedThroughToItsEndWithTheHeapFlat) {
    Session session(std::nullopt);
    write_sparse_text(session.directory() / "teksti.txt");
    const int pages = big_file_lines / 22;
    // ENTER at each page prompt; the last page's ENTER brings the empty page with the message.
    for (int i = 0; i < pages; ++i) session.key_on_wait(keys::enter);
    std::size_t heap_at_page_2 = 0;
    std::size_t heap_peak = 0;
    // Every tick of the tone player looks at the heap: cheap, and often enough to see growth.
    session.clock.add_periodic(1'000'000, 1, [&] {
        const std::size_t heap = mallinfo2().uordblks;
        if (session.presenter.state.page == 2 && heap_at_page_2 == 0) heap_at_page_2 = heap;
        if (session.presenter.state.page >= 2) heap_peak = std::max(heap_peak, heap);
    });
    ASSERT_FALSE(session.run().ended);
    EXPECT_EQ(session.presenter.state.page, pages + 1);
    EXPECT_EQ(session.text(3, 1, static_cast<int>(presenter::end_of_text_message.size())),
              presenter::end_of_text_message);
    EXPECT_LE(heap_peak, heap_at_page_2 + heap_slack_bytes)
        << "heap in use grew from " << heap_at_page_2 << " to " << heap_peak;
}

TEST(BigFile, EveryLineOfAPageIsShown) {
    Session session(std::nullopt);
    write_sparse_text(session.directory() / "teksti.txt");
    session.key_on_wait(keys::enter);
    ASSERT_FALSE(session.run().ended);  // at page 2's prompt
    for (int row = 0; row < 22; ++row) {
        EXPECT_EQ(session.row(4 + row), big_line(22 + row + 1)) << "row " << 4 + row;
    }
}

}  // namespace
