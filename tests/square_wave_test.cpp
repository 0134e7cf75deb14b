// The tone output's samples, rendered offline by the same code the audio callback runs: pitch,
// lengths counted in ticks, an unbroken wave across records, silence for rests and after the end.
#include "console/tones/square_wave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "console/tones/tone_player.h"
#include "console/tones/tone_records.h"
#include "console/tones/tone_service.h"
#include "console/tones/tones.h"

namespace console {
namespace {

constexpr std::string_view click = "mbo4t255l64g";
constexpr double click_hz = 1'193'180.0 / 760;  // 1,569.97 Hz
constexpr int click_ticks = 6;
constexpr std::size_t device_frames = 512;

std::vector<std::int16_t> render(ToneService& tones, ToneStream& stream, std::size_t count) {
    std::vector<std::int16_t> samples(count);
    for (std::size_t at = 0; at < count; at += device_frames) {
        render_tones(tones, stream,
                     std::span(samples).subspan(at, std::min(device_frames, count - at)));
    }
    return samples;
}

// Where the wave crosses zero going up, interpolated between samples.
std::vector<double> rising_crossings(const std::vector<std::int16_t>& samples) {
    std::vector<double> crossings;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const bool rises =
            samples[i] > 0 || (samples[i] == 0 && i + 1 < samples.size() && samples[i + 1] > 0);
        if (samples[i - 1] < 0 && rises) {  // but not the fall into silence
            const double fall = samples[i] - samples[i - 1];
            crossings.push_back(static_cast<double>(i - 1) - samples[i - 1] / fall);
        }
    }
    return crossings;
}

struct SoundingRun {
    std::size_t first = 0;
    std::size_t length = 0;
};

// The stretch from the first to the last sample that is not silent.
SoundingRun sounding_run(const std::vector<std::int16_t>& samples) {
    const auto loud = [](std::int16_t s) { return s != 0; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    if (first == samples.end()) return {};
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud);
    return {static_cast<std::size_t>(first - samples.begin()),
            static_cast<std::size_t>(samples.rend() - last) -
                static_cast<std::size_t>(first - samples.begin())};
}

// Samples from the tick that takes a started player's first record to the tick `k` after it,
// at `rate`: each tick falls on the first sample whose count reaches it.
std::size_t samples_to_tick(std::uint64_t k, std::uint32_t rate) {
    const std::uint64_t threshold = std::uint64_t{tick_divisor} * rate;
    return static_cast<std::size_t>((k * threshold + tone_clock_hz - 1) / tone_clock_hz);
}

double samples_per_tick(std::uint32_t rate) {
    return static_cast<double>(tick_divisor) * rate / tone_clock_hz;
}

class ClickAtRate : public ::testing::TestWithParam<std::uint32_t> {};

// Twenty clicks, one appended while the others sound: one tone of 120 ticks at the click's
// pitch, every period the same length, silence before the first tick and after the last.
TEST_P(ClickAtRate, BackToBackClicksAreOneUnbrokenToneOfTheRightPitchAndLength) {
    const std::uint32_t rate = GetParam();
    ToneService tones;
    init_tones(tones);
    ToneStream stream;
    stream.sample_rate = rate;
    for (int i = 0; i < 19; ++i) play_music(tones, click);
    std::vector<std::int16_t> samples = render(tones, stream, 300);
    play_music(tones, click);
    const std::vector<std::int16_t> rest = render(tones, stream, 2 * rate);
    samples.insert(samples.end(), rest.begin(), rest.end());
    constexpr int clicks = 20;

    const SoundingRun run = sounding_run(samples);
    EXPECT_EQ(run.first, 0u);  // the player's first tick comes with the next sample
    EXPECT_EQ(run.length, samples_to_tick(clicks * click_ticks, rate));
    EXPECT_NEAR(static_cast<double>(run.length), clicks * click_ticks * samples_per_tick(rate),
                1.0);
    EXPECT_FALSE(player_active(tones));

    const auto crossings = rising_crossings(samples);
    ASSERT_GT(crossings.size(), 100u);
    const double period = (crossings.back() - crossings.front()) / (crossings.size() - 1);
    EXPECT_NEAR(rate / period, click_hz, click_hz * 0.001);
    for (std::size_t i = 1; i < crossings.size(); ++i) {
        ASSERT_NEAR(crossings[i] - crossings[i - 1], period, 0.25) << "period " << i;
    }
    // No sample of the sounding run falls silent: the wave never breaks.
    for (std::size_t i = run.first; i < run.first + run.length; ++i) {
        ASSERT_NE(samples[i], 0) << "sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, ClickAtRate, ::testing::Values(48'000u, 44'100u, 22'050u),
                         [](const auto& info) { return std::to_string(info.param) + "Hz"; });

TEST(ToneStreamTest, OneClickLastsSixTicksWithinOneSample) {
    ToneService tones;
    init_tones(tones);
    ToneStream stream;
    std::vector<std::int16_t> samples = render(tones, stream, 1000);
    play_music(tones, click);
    const std::vector<std::int16_t> after = render(tones, stream, 4000);
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](std::int16_t s) { return s == 0; }));

    const SoundingRun run = sounding_run(after);
    EXPECT_EQ(run.first, 0u);
    EXPECT_EQ(run.length, samples_to_tick(click_ticks, stream.sample_rate));
    EXPECT_NEAR(static_cast<double>(run.length), click_ticks * samples_per_tick(stream.sample_rate),
                1.0);
    const auto peak = std::max_element(after.begin(), after.end(),
                                       [](auto a, auto b) { return std::abs(a) < std::abs(b); });
    EXPECT_LE(std::abs(*peak), wave_amplitude);
    EXPECT_GE(std::abs(*peak), wave_amplitude * 9 / 10);
}

// An output that places a start on its own timeline delays the first tick by so many samples,
// across buffers too: the click is as long as ever and starts exactly there.
TEST(ToneStreamTest, AStartDelayedOnTheTimelineStartsAtThatSample) {
    for (const std::uint64_t delay : {1u, 37u, 300u, 700u}) {
        ToneService tones;
        init_tones(tones);
        ToneStream stream;
        render(tones, stream, 100);
        play_music(tones, click);
        stream.start_delay = delay;
        std::vector<std::int16_t> after = render(tones, stream, 512);
        const std::vector<std::int16_t> rest = render(tones, stream, 4000);
        after.insert(after.end(), rest.begin(), rest.end());
        const SoundingRun run = sounding_run(after);
        EXPECT_EQ(run.first, delay) << delay;
        EXPECT_EQ(run.length, samples_to_tick(click_ticks, stream.sample_rate)) << delay;
        EXPECT_EQ(stream.start_delay, 0u);
    }
}

TEST(ToneStreamTest, RestsSoundAsSilenceWhileThePlayerRuns) {
    ToneService tones;
    init_tones(tones);
    ToneStream stream;
    play_music(tones, "mbt255l64 p64 p64 p64");  // three silent records of 6 ticks
    const auto samples = render(tones, stream, 1000);
    EXPECT_TRUE(player_active(tones));
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](std::int16_t s) { return s == 0; }));
    render(tones, stream, 1000);
    EXPECT_FALSE(player_active(tones));
}

TEST(ToneStreamTest, TicksFollowTheToneClockWithoutDrift) {
    ToneService tones;
    init_tones(tones);
    ToneStream stream;
    constexpr std::uint64_t seconds = 100;
    render(tones, stream, seconds * stream.sample_rate);
    // 100 s of 1,193,180 / 2048 Hz: 58,260.7 ticks.
    EXPECT_EQ(stream.ticks_run, seconds * tone_clock_hz / tick_divisor);
}

struct PitchCase {
    double frequency;
    std::uint32_t rate;
    // "440Hz_at_48000"
    std::string name() const {
        return std::to_string(std::lround(frequency)) + "Hz_at_" + std::to_string(rate);
    }
    friend void PrintTo(const PitchCase& c, std::ostream* out) { *out << c.name(); }
};

class SquarePitch : public ::testing::TestWithParam<PitchCase> {};

TEST_P(SquarePitch, PeriodMatchesTheFrequency) {
    const auto [frequency, rate] = GetParam();
    SquareWave wave;
    std::vector<std::int16_t> samples(rate);
    render_square(samples, wave, frequency, rate);
    const auto crossings = rising_crossings(samples);
    ASSERT_GT(crossings.size(), 10u);
    const double period = (crossings.back() - crossings.front()) / (crossings.size() - 1);
    EXPECT_NEAR(rate / period, frequency, frequency * 0.001);
}

INSTANTIATE_TEST_SUITE_P(Pitches, SquarePitch,
                         ::testing::Values(PitchCase{click_hz, 48'000},
                                           PitchCase{1'193'180.0 / 2711, 48'000},
                                           PitchCase{1'193'180.0 / 18356, 48'000},
                                           PitchCase{1'193'180.0 / 150, 48'000},
                                           PitchCase{1'193'180.0 / 150, 22'050}),
                         [](const auto& info) { return info.param.name(); });

TEST(SquareWaveTest, PitchesTheRateCannotCarryAreSilent) {
    SquareWave wave;
    std::vector<std::int16_t> samples(256, 1);
    render_square(samples, wave, 12'000.0, 22'050);
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](std::int16_t s) { return s == 0; }));
}

}  // namespace
}  // namespace console
