// The renderer's threads (the page writers, the video's sound thread beside the encoder's) in
// whole runs, in-process so that ThreadSanitizer sees them; a failing disk on the way too.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "render/render_run.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its folder made anew and removed afterwards. The process id in its name keeps
// test processes running side by side out of each other's files.
class ConcurrentRenderTest : public ::testing::Test {
protected:
    fs::path folder = fs::temp_directory_path() / ("concurrent-render-" + std::to_string(getpid()));
    render::RenderOptions options;
    void SetUp() override {
        fs::create_directories(folder);
        std::ofstream text(folder / "teksti.txt", std::ios::binary);
        // A page holds 22 lines, so 66 of the 70 fill three pages and the last 4 make the fourth,
        // the page-004.png looked for below.
        for (int n = 0; n < 70; ++n) text << "Rivi " << n << "\r\n";  // four pages
        options.speed = 2560;
        options.clicks = true;
        options.scale = 1;
        options.page_wait = std::chrono::milliseconds(100);
        options.file = (folder / "teksti.txt").string();
    }
    void TearDown() override { fs::remove_all(folder); }
};

TEST_F(ConcurrentRenderTest, PagesAndVideo) {
    options.kind = render::OutputKind::pages;
    options.output = (folder / "pages").string() + "/";
    fs::create_directories(options.output);
    render::run_render(options, false);
    EXPECT_TRUE(fs::exists(folder / "pages" / "page-004.png"));
    options.kind = render::OutputKind::webm;
    options.output = (folder / "talk.webm").string();
    render::run_render(options, false);
    EXPECT_GT(fs::file_size(options.output), 0u);
    // Prompts long enough that the sound thread writes their silence as copies, beside the
    // presenter's thread writing the frames.
    options.page_wait = std::chrono::seconds(2);
    options.kind = render::OutputKind::mp4;
    options.output = (folder / "talk.mp4").string();
    render::run_render(options, false);
    EXPECT_GT(fs::file_size(options.output), 0u);
}

TEST_F(ConcurrentRenderTest, FailingWritesStopTheThreads) {
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the file size limit raises SIGXFSZ, which by default kills the process. Ignored,
    // it lets the write fail with an error that the renderer can report.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered; the hard one stays, so the old value can be set again at the
    // end.
    small.rlim_cur = 2048;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    for (const auto kind : {render::OutputKind::pages, render::OutputKind::webm}) {
        options.kind = kind;
        options.output =
            (folder / (kind == render::OutputKind::pages ? "full/" : "full.webm")).string();
        // Starts at 0 so that a run that throws nothing fails the check below.
        int status = 0;
        try {
            render::run_render(options, false);
        } catch (const render::RenderFailure& failure) {
            status = failure.status;
        }
        EXPECT_EQ(status, 1);
    }
    // The limit and the handler belong to the whole process, so later tests would inherit them.
    // The limit goes back first, while the signal is still ignored.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
}

// A talk's keys coming through a FIFO as it is given, read on their own thread while the
// presenter's thread waits for them and the sound thread encodes: a live playlist, ended.
TEST_F(ConcurrentRenderTest, LiveKeysThroughAFifo) {
    const fs::path fifo = folder / "keys.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread talk([&fifo] {
        std::ofstream keys(fifo);
        keys << "# The keys of a talk" << std::endl;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        keys << "0.2 Return" << std::endl;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        keys << "0.5 Escape" << std::endl;
    });
    options.live = true;
    options.constant_frame_rate = true;
    options.key_script = fifo.string();
    options.kind = render::OutputKind::hls;
    options.output = (folder / "talk.m3u8").string();
    render::run_render(options, false);
    talk.join();
    std::ifstream playlist(options.output);
    const std::string text((std::istreambuf_iterator<char>(playlist)), {});
    EXPECT_NE(text.find("talk-00000.ts"), std::string::npos) << text;
    EXPECT_NE(text.find("#EXT-X-ENDLIST"), std::string::npos) << text;
}

}  // namespace
