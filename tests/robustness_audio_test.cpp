// The tone output without a working sound device. With no device at all, or one that cannot be
// opened, the program falls back to the silent ticker: clicks take as long as with sound, so the
// typing keeps its pace. A device that fails while playing (SDL's disk driver writing to a full
// disk) leaves the ticks running too. Real time, so only lower bounds are tight.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "backends/sdl/sdl_audio.h"
#include "console/tones/tone_records.h"
#include "console/tones/tone_ring.h"
#include "console/tones/tone_service.h"
#include "console/tones/tones.h"

namespace console {
namespace {

constexpr std::string_view click = "mbo4t255l64g";
constexpr int click_ticks = 6;
constexpr int clicks = 120;
constexpr double tick_seconds = static_cast<double>(tick_divisor) / tone_clock_hz;
constexpr double device_lead_seconds = 0.1;

struct NoSound {
    const char* name;
    const char* driver;
    const char* disk_file;  // for the disk driver; nullptr: unset
    bool device;            // whether a device opens at all
    friend void PrintTo(const NoSound& c, std::ostream* out) { *out << c.name; }
};

class WithoutSound : public ::testing::TestWithParam<NoSound> {};

// Plays the clicks as the typist does and returns the seconds until the last one has sounded.
double seconds_for_clicks(ToneService& tones) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < clicks; ++i) play_music(tones, click);
    wait_until_silent(tones);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST_P(WithoutSound, ClicksKeepThePaceOfTheTicks) {
    const NoSound& c = GetParam();
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    if (c.disk_file) setenv("SDL_DISKAUDIOFILE", c.disk_file, 1);
    ToneService tones;
    init_tones(tones);
    double seconds = 0;
    {
        auto output = backends::sdl::open_audio_output(tones);
        EXPECT_EQ(output->has_device(), c.device);
        EXPECT_EQ(output->sample_rate() == 0, !c.device);
        seconds = seconds_for_clicks(tones);
        EXPECT_FALSE(tones_busy(tones));
    }
    EXPECT_EQ(tones.port, nullptr);
    stop_tones(tones);
    // All but the ring's worth of clicks wait for the ticks before they are queued; the last
    // ones then sound out before wait_until_silent returns. A device renders its buffers ahead
    // of time, its ticks with them: a few buffers of 512 frames.
    const double expected = clicks * click_ticks * tick_seconds;
    const double render_ahead = c.device ? device_lead_seconds : 0;
    EXPECT_GE(seconds, expected * 0.98 - render_ahead);
    EXPECT_LE(seconds, expected * 4 + 2) << "the ticks fell far behind";
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, WithoutSound,
    ::testing::Values(NoSound{"no_driver", "no-such-driver", nullptr, false},
                      NoSound{"device_cannot_open", "disk", "/nonexistent-dir/audio.raw", false},
                      NoSound{"device_fails_while_playing", "disk", "/dev/full", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace console
