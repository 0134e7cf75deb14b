// The watch on a person's text, on its own thread against real files: a save in place, a new
// file renamed over the text and a removal each tell of a change once they settle; another
// file of the folder tells nothing; ending the watch joins its thread at once.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>

#include "backends/posix/file_watch.h"
#include "support/session.h"

namespace {

using namespace std::chrono_literals;

// Changes told so far, waited for by the test's thread.
struct Told {
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;

    void tell() {
        {
            std::lock_guard lock(mutex);
            ++count;
        }
        changed.notify_all();
    }
    // Until more than `seen` changes were told, or a while passed (a busy machine is slow).
    int after(int seen) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, 10s, [&] { return count > seen; });
        return count;
    }
    int now() {
        std::lock_guard lock(mutex);
        return count;
    }
};

void write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

struct SaveCase {
    const char* name;
    std::function<void(const std::filesystem::path& folder)> save;
};

TEST(FileWatch, EachWayOfSavingIsToldOnce) {
    const std::vector<SaveCase> saves = {
        {"in place", [](const auto& folder) { write(folder / "talk.txt", "uusi\n"); }},
        {"renamed over",
         [](const auto& folder) {
             write(folder / ".talk.txt.new", "uudempi\n");
             std::filesystem::rename(folder / ".talk.txt.new", folder / "talk.txt");
         }},
        {"removed", [](const auto& folder) { std::filesystem::remove(folder / "talk.txt"); }},
        {"made again", [](const auto& folder) { write(folder / "talk.txt", "taas\n"); }},
    };
    test_support::Session place(std::nullopt);  // for its temporary folder
    const std::filesystem::path folder = place.directory();
    write(folder / "talk.txt", "vanha\n");
    Told told;
    backends::posix::FileWatch watch(folder.string(), "talk.txt", false, [&] { told.tell(); });
    int seen = 0;
    for (const SaveCase& save : saves) {
        SCOPED_TRACE(save.name);
        save.save(folder);
        seen = told.after(seen);
        EXPECT_EQ(seen, &save - saves.data() + 1);
    }
    // Another file of the folder is none of the text's business.
    write(folder / "notes.txt", "muuta\n");
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(told.now(), seen);
}

TEST(FileWatch, AFolderTextIsFoundInAnyCase) {
    test_support::Session place(std::nullopt);
    const std::filesystem::path folder = place.directory();
    Told told;
    backends::posix::FileWatch watch(folder.string(), "teksti.txt", true, [&] { told.tell(); });
    write(folder / "TEKSTI.TXT", "iso\n");
    EXPECT_EQ(told.after(0), 1);
}

TEST(FileWatch, AFolderThatIsNotThereIsRefused) {
    EXPECT_THROW(backends::posix::FileWatch("/nonexistent/folder", "talk.txt", false, [] {}),
                 std::system_error);
}

}  // namespace
