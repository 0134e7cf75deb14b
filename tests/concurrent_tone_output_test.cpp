// The real outputs' ticks against the presenter thread: the audio callback of SDL's dummy device,
// and the silent ticker when no device opens; stopping while they tick, and a quit request that
// ends a wait for room; the silent ticker asleep while the player is idle. Runs under
// ThreadSanitizer too.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "backends/posix/system_clock.h"
#include "backends/sdl/sdl_audio.h"
#include "console/tones/tone_player.h"
#include "console/tones/tone_records.h"
#include "console/tones/tone_ring.h"
#include "console/tones/tone_service.h"
#include "console/tones/tones.h"

namespace console {
namespace {

constexpr std::string_view click = "mbo4t255l64g";
constexpr int clicks = 80;  // more than the ring holds, so the calls wait on the real tick

struct DriverCase {
    const char* driver;
    bool has_device;
    const char* name() const { return has_device ? "WithDevice" : "WithoutDevice"; }
    friend void PrintTo(const DriverCase& c, std::ostream* out) { *out << c.name(); }
};

class ConcurrentTones : public ::testing::TestWithParam<DriverCase> {
protected:
    void SetUp() override { setenv("SDL_AUDIODRIVER", GetParam().driver, 1); }
    void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
};

TEST_P(ConcurrentTones, EveryClickIsTakenOnceAndThePlayerFallsIdle) {
    ToneService tones;
    init_tones(tones);
    const auto output = backends::sdl::open_audio_output(tones);
    ASSERT_EQ(output->has_device(), GetParam().has_device);
    for (int i = 0; i < clicks; ++i) {
        play_music(tones, click);
        ASSERT_LE(ring_fill(tones).bytes, ring_size);
        ASSERT_LE(ring_fill(tones).notes, ring_size / tone_entry_size);
    }
    wait_until_silent(tones);
    EXPECT_FALSE(player_active(tones));
    EXPECT_TRUE(queued_entries(tones).empty());
    EXPECT_EQ(ring_fill(tones).notes, 0);
    stop_tones(tones);
}

TEST_P(ConcurrentTones, StopTonesWhileTheTickRunsLeavesNothingBehind) {
    ToneService tones;
    init_tones(tones);
    const auto output = backends::sdl::open_audio_output(tones);
    for (int i = 0; i < 40; ++i) play_music(tones, click);
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    stop_tones(tones);
    EXPECT_FALSE(player_active(tones));
    EXPECT_EQ(output_divisor(tones), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    EXPECT_FALSE(player_active(tones));
    EXPECT_TRUE(queued_entries(tones).empty());
}

// A call held up by a full ring ends with QuitRequested when the program is asked to end.
TEST_P(ConcurrentTones, AQuitRequestEndsAWaitForRoom) {
    KeyQueue keys;
    backends::posix::SystemClock clock(keys);
    ToneService tones;
    init_tones(tones);
    const auto output = backends::sdl::open_audio_output(tones, clock);
    // Long notes: the ring stays full for many seconds.
    play_music(tones, "mb ml t32 l1");
    std::jthread quitter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        request_quit(keys);
    });
    EXPECT_THROW(for (int i = 0; i < 100; ++i) play_music(tones, "c"), QuitRequested);
    stop_tones(tones);
}

// Without a device the ticker sleeps while the player is idle and ticks only for the player's run:
// a click from idle takes exactly its 6 ticks and the one that finds the ring empty, and no tick
// runs between clicks. Each click starts right as the ticker goes back to sleep, where a lost
// wake-up would leave the player active for ever. The counts are read after a call that
// takes the tick lock, under which the ticker counts.
class SilentTickerTest : public ::testing::Test {
protected:
    static constexpr std::uint64_t lone_click_ticks = 7;
    // Ticks a player left without its ticker may wait before the test gives up on it (about 17 s,
    // where a click takes 7): a lost wake-up fails the test instead of hanging it.
    static constexpr int patience_ticks = 10'000;
    void SetUp() override { setenv("SDL_AUDIODRIVER", "no-such-driver", 1); }
    void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
    static bool falls_silent(ToneService& tones) {
        for (int i = 0; i < patience_ticks; ++i) {
            if (!player_active(tones)) return true;
            tones.port->wait_for_tick();
        }
        return false;
    }
};

TEST_F(SilentTickerTest, TicksOnlyWhileThePlayerIsActive) {
    ToneService tones;
    init_tones(tones);
    const auto output = backends::sdl::open_audio_output(tones);
    ASSERT_FALSE(output->has_device());
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(output->ticks_run(), 0u);

    constexpr std::uint64_t runs = 60;
    for (std::uint64_t run = 1; run <= runs; ++run) {
        play_music(tones, click);
        ASSERT_TRUE(falls_silent(tones)) << "run " << run;
        EXPECT_TRUE(queued_entries(tones).empty());
        ASSERT_EQ(output->ticks_run(), run * lone_click_ticks);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(output->ticks_run(), runs * lone_click_ticks);
    stop_tones(tones);
}

// A player stopped from outside while the ticker waits for its next tick, and started again,
// gets a run of its own: the click after the restart takes its 7 ticks, then nothing ticks.
TEST_F(SilentTickerTest, AStopFromOutsideAndARestartTickTheNewRunThrough) {
    ToneService tones;
    init_tones(tones);
    const auto output = backends::sdl::open_audio_output(tones);
    for (int i = 0; i < 10; ++i) play_music(tones, click);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop_tones(tones);
    const std::uint64_t stopped_at = output->ticks_run();
    init_tones(tones);
    play_music(tones, click);
    ASSERT_TRUE(falls_silent(tones));
    EXPECT_TRUE(queued_entries(tones).empty());
    EXPECT_EQ(output->ticks_run(), stopped_at + lone_click_ticks);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(output->ticks_run(), stopped_at + lone_click_ticks);
    stop_tones(tones);
}

// A device runs only while something sounds: after a second without a click its ticks stand
// still (it is closed), and the next click opens it again and is played through.
TEST(DeviceOutputTest, ClosesWhenIdleAndOpensForTheNextClick) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ToneService tones;
    init_tones(tones);
    const auto output = backends::sdl::open_audio_output(tones);
    ASSERT_TRUE(output->has_device());
    play_music(tones, click);
    wait_until_silent(tones);
    std::this_thread::sleep_for(std::chrono::milliseconds(1600));
    const std::uint64_t closed_at = output->ticks_run();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(output->ticks_run(), closed_at) << "the device still runs";
    for (int i = 0; i < clicks; ++i) play_music(tones, click);
    wait_until_silent(tones);
    // The device counts its ticks once its buffer is done, a moment after the player fell
    // silent in it.
    const std::uint64_t expected = closed_at + clicks * 6;
    for (int look = 0; look < 100 && output->ticks_run() < expected; ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GE(output->ticks_run(), expected);
    EXPECT_TRUE(queued_entries(tones).empty());
    stop_tones(tones);
    unsetenv("SDL_AUDIODRIVER");
}

INSTANTIATE_TEST_SUITE_P(Outputs, ConcurrentTones,
                         ::testing::Values(DriverCase{"dummy", true},
                                           DriverCase{"no-such-driver", false}),
                         [](const auto& info) { return std::string(info.param.name()); });

}  // namespace
}  // namespace console
