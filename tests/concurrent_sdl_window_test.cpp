// The window's handshake between the presenter thread and the main thread, on SDL's memory-only
// video driver (no display needed): opening, a storm of picture changes and wake-ups from other
// threads, giving the screen back, and stopping; with no hang and, under ThreadSanitizer, no race.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "backends/sdl/sdl_window.h"
#include "console/clock.h"
#include "console/keys/key_queue.h"
#include "console/screen/picture_writer.h"
#include "console/screen/text_screen.h"

namespace {

constexpr int picture_changes = 20000;
constexpr int wake_ups = 2000;

struct WindowRun {
    console::KeyQueue keys;
    backends::sdl::SdlWindow window{screen, keys};
    console::TextScreen screen{window};

    explicit WindowRun(const char* video_driver) {
        setenv("SDL_VIDEODRIVER", video_driver, 1);
        backends::sdl::start_sdl();
    }
    ~WindowRun() {
        backends::sdl::end_sdl();
        unsetenv("SDL_VIDEODRIVER");
    }
};

TEST(ConcurrentSdlWindow, PaintsWhileTheLoopPresentsThenGivesBack) {
    WindowRun run("dummy");
    std::atomic<bool> opened{false};
    std::atomic<bool> painting_done{false};
    std::jthread presenter([&] {
        opened = run.window.provide_screen();
        for (int i = 0; i < picture_changes; ++i) {
            {
                console::PictureWriter writer(run.screen);
                writer.change().picture[static_cast<std::size_t>(i) % run.screen.picture.size()] =
                    static_cast<std::uint8_t>(i % 16);
            }
            run.window.picture_changed();
            // In the second half the wakes come at the presenter's waits, as in the program.
            if (i > picture_changes / 2 && i % 7 == 0) run.window.presenter_waits();
        }
        run.window.presenter_waits();
        painting_done = true;
        run.window.give_back_screen();
        // Asking twice is harmless: the second give-back finds nothing open.
        run.window.give_back_screen();
        run.window.stop_event_loop();
    });
    std::jthread waker([&] {
        for (int i = 0; i < wake_ups; ++i) run.window.wake();
    });
    run.window.run_event_loop();
    presenter.join();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(painting_done);
}

TEST(ConcurrentSdlWindow, NoDisplayAnswersFalseAndTheLoopStillEnds) {
    WindowRun run("no_such_video_driver");
    std::atomic<int> answer{-1};
    std::jthread presenter([&] {
        answer = run.window.provide_screen() ? 1 : 0;
        run.window.stop_event_loop();
    });
    run.window.run_event_loop();
    presenter.join();
    EXPECT_EQ(answer, 0);
}

// A quit request from another thread (a signal, say) at any moment of the handshake: the
// presenter's requests no longer wait for an answer (an open that has not been answered ends
// with QuitRequested), nothing hangs, and the loop still ends when stopped.
TEST(ConcurrentSdlWindow, QuitRequestLeavesTheHandshakeWorking) {
    WindowRun run("dummy");
    std::atomic<bool> answered{false};
    std::jthread presenter([&] {
        try {
            run.window.provide_screen();
            answered = true;
        } catch (const console::QuitRequested&) {
            answered = true;
        }
        console::wait_for_quit_or(run.keys, [] { return false; });
        run.window.give_back_screen();
        run.window.stop_event_loop();
    });
    std::jthread signal([&] {
        console::request_quit(run.keys);
        run.window.wake();
    });
    run.window.run_event_loop();
    presenter.join();
    EXPECT_TRUE(answered);
}

// The main thread held up in SDL (an X server that does not answer): after a quit request the
// presenter's requests return at once, so its orderly end never waits for the main thread.
TEST(ConcurrentSdlWindow, AfterAQuitRequestNothingWaitsForAMainThreadThatIsHeldUp) {
    WindowRun run("dummy");
    console::request_quit(run.keys);
    std::jthread presenter([&] {
        EXPECT_THROW(run.window.provide_screen(), console::QuitRequested);
        run.window.give_back_screen();
    });
    presenter.join();  // no event loop ran at all
    run.window.stop_event_loop();
    run.window.run_event_loop();
}

// A quit request made while a request waits for a main thread that does not answer (the display
// lost inside Xlib, where nothing can be woken): the request returns all the same.
TEST(ConcurrentSdlWindow, AQuitRequestNobodyAnnouncesEndsAWaitingRequest) {
    WindowRun run("dummy");
    std::jthread presenter(
        [&] { EXPECT_THROW(run.window.provide_screen(), console::QuitRequested); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the request is out
    console::request_quit(run.keys);
    presenter.join();  // no event loop ran at all
    run.window.stop_event_loop();
    run.window.run_event_loop();
}

}  // namespace
