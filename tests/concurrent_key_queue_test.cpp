#include <gtest/gtest.h>

#include "console/keys/key_queue.h"

namespace console {
namespace {

TEST(KeyQueue, KeepsOrderAndDropsPressesBeyondSixteen) {
    KeyQueue queue;
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(push_key(queue, {static_cast<std::uint8_t>('a' + i), 0}), i < 16);
    }
    for (int i = 0; i < 16; ++i) {
        auto press = take_key(queue);
        ASSERT_TRUE(press);
        EXPECT_EQ(press->char_code, 'a' + i);
    }
    EXPECT_FALSE(take_key(queue));
}

}  // namespace
}  // namespace console

#include <thread>

#include "backends/posix/system_clock.h"

namespace console {
namespace {

// The window thread pushes while the presenter thread waits and takes: every press arrives once,
// in order, and a quit request wakes a waiting presenter.
TEST(KeyQueue, PressesFromAnotherThreadArriveOnceInOrder) {
    KeyQueue queue;
    backends::posix::SystemClock clock(queue);
    constexpr int presses = 2000;
    std::jthread producer([&] {
        for (int i = 0; i < presses; ++i) {
            while (!push_key(queue, {static_cast<std::uint8_t>(i % 251 + 1), 0})) {
                std::this_thread::yield();
            }
        }
    });
    for (int i = 0; i < presses; ++i) {
        clock.wait_for_key();
        auto press = take_key(queue);
        ASSERT_TRUE(press);
        ASSERT_EQ(press->char_code, i % 251 + 1);
    }
    std::jthread quitter([&] { request_quit(queue); });
    EXPECT_THROW(clock.wait_for_key(), QuitRequested);
    EXPECT_THROW(clock.sleep_until(clock.now() + std::chrono::hours(1)), QuitRequested);
}

}  // namespace
}  // namespace console

#include <atomic>

namespace console {
namespace {

using namespace std::chrono_literals;

// Texts dropped onto the window again and again while the presenter leaves its waits and starts
// over: each restart's request wakes a wait and is withdrawn when taken, and the request to end,
// coming meanwhile from another thread, is never lost nor taken for a restart. The exit guard's
// wait does not count a restart as an end.
TEST(KeyQueue, RestartsNeverSwallowTheEnd) {
    KeyQueue queue;
    request_restart(queue);
    EXPECT_FALSE(wait_for_quit_or(queue, [] { return true; })) << "a restart read as the end";
    EXPECT_TRUE(take_restart(queue));
    EXPECT_FALSE(quit_requested(queue));

    backends::posix::SystemClock clock(queue);
    std::atomic<bool> dropping{true};
    std::jthread dropper([&] {
        while (dropping) {
            request_restart(queue);
            std::this_thread::yield();
        }
    });
    std::jthread ender([&] {
        std::this_thread::sleep_for(20ms);
        request_quit(queue);
    });
    for (;;) {
        try {
            clock.sleep_until(clock.now() + std::chrono::hours(1));
        } catch (const QuitRequested&) {
            if (take_restart(queue)) continue;
            break;
        }
    }
    dropping = false;
    EXPECT_TRUE(quit_requested(queue));
    EXPECT_FALSE(take_restart(queue));
    EXPECT_TRUE(wait_for_quit_or(queue, [] { return false; }));
}

}  // namespace
}  // namespace console
