// The tone ring shared with the audio callback: clicks are queued on the presenter thread while
// the callback's own rendering code (render_tones) runs on another thread, and with SDL's real
// callback thread (the disk driver writes what it renders to a file). No click may be lost or
// doubled: the tone heard lasts exactly as many ticks as the clicks queued.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "backends/sdl/sdl_audio.h"
#include "console/tones/square_wave.h"
#include "console/tones/tone_player.h"
#include "console/tones/tone_records.h"
#include "console/tones/tone_ring.h"
#include "console/tones/tone_service.h"
#include "console/tones/tones.h"

namespace console {
namespace {

constexpr std::string_view click = "mbo4t255l64g";
constexpr std::size_t device_frames = 512;

// The ticks one click sounds, read off the records it queues while no tick runs.
std::uint64_t ticks_per_click() {
    ToneService tones;
    init_tones(tones);
    play_music(tones, click);
    std::uint64_t ticks = 0;
    for (const ToneEntry& entry : queued_entries(tones)) {
        if (entry.divisor != silent_divisor) ticks += entry.ticks;
    }
    stop_tones(tones);
    return ticks;
}

std::size_t loud_samples(const std::vector<std::int16_t>& samples) {
    std::size_t count = 0;
    for (std::int16_t sample : samples) count += sample != 0;
    return count;
}

// Samples that `ticks` whole ticks last at `rate`.
double samples_for(std::uint64_t ticks, std::uint32_t rate) {
    return static_cast<double>(ticks) * tick_divisor * rate / tone_clock_hz;
}

// A wait of the presenter thread for the next tick, without any clock of its own.
class SleepingPort final : public TonePort {
public:
    void wait_for_tick() override { std::this_thread::sleep_for(std::chrono::microseconds(300)); }
};

TEST(SharedToneRing, ClicksQueuedWhileAnotherThreadRendersAreAllHeardOnce) {
    constexpr int clicks = 300;
    ToneService tones;
    init_tones(tones);
    SleepingPort port;
    tones.port = &port;

    std::vector<std::int16_t> heard;
    std::atomic<bool> stop{false};
    ToneStream stream;
    std::jthread callback([&] {
        std::vector<std::int16_t> block(device_frames);
        while (!stop.load()) {
            render_tones(tones, stream, block);
            heard.insert(heard.end(), block.begin(), block.end());
            // A few times faster than the device would ask, so the ring runs dry now and then.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    for (int i = 0; i < clicks; ++i) play_music(tones, click);
    wait_until_silent(tones);
    stop = true;
    callback.join();

    EXPECT_EQ(ring_fill(tones).bytes, 0u);
    EXPECT_FALSE(tones_busy(tones));
    const double expected = samples_for(clicks * ticks_per_click(), stream.sample_rate);
    EXPECT_NEAR(static_cast<double>(loud_samples(heard)), expected, expected * 0.01);
    stop_tones(tones);
}

// SDL's disk driver plays the role of a sound card: its own thread calls the program's real
// callback at the device's pace and writes the samples to a file.
class DiskDevice : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = std::filesystem::temp_directory_path() /
                ("sunvarolmi-audio-" + std::to_string(getpid()) + ".raw");
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove(file_); }

    std::vector<std::int16_t> written() const {
        std::ifstream in(file_, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        std::vector<std::int16_t> samples(bytes.size() / sizeof(std::int16_t));
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(std::int16_t));
        return samples;
    }

    std::filesystem::path file_;
};

TEST_F(DiskDevice, TheRealCallbackThreadSoundsEveryQueuedClick) {
    constexpr int clicks = 60;
    ToneService tones;
    init_tones(tones);
    int rate = 0;
    {
        auto output = backends::sdl::open_audio_output(tones);
        ASSERT_TRUE(output->has_device()) << "the disk driver did not open";
        rate = output->sample_rate();
        for (int i = 0; i < clicks; ++i) play_music(tones, click);
        wait_until_silent(tones);
        // Let the device write out the last buffers it rendered.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(tones.port, nullptr) << "the closed output is still the service's port";
    stop_tones(tones);
    const double expected =
        samples_for(clicks * ticks_per_click(), static_cast<std::uint32_t>(rate));
    EXPECT_NEAR(static_cast<double>(loud_samples(written())), expected, expected * 0.01);
}

}  // namespace
}  // namespace console
