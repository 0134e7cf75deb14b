// Costs of the click: the audio callback's work per 512-frame buffer, play_music of the click
// while the ring has room, and the latency from play_music to the click's first sample.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

#include "console/tones/square_wave.h"
#include "console/tones/tone_player.h"
#include "console/tones/tone_records.h"
#include "console/tones/tone_ring.h"
#include "console/tones/tone_service.h"
#include "console/tones/tones.h"

namespace {

using Steady = std::chrono::steady_clock;
constexpr std::string_view click = "mbo4t255l64g";
constexpr std::size_t device_frames = 512;
constexpr std::uint32_t device_rate = 48'000;
constexpr std::size_t ring_records = console::ring_size / console::tone_entry_size;

// One buffer of the callback while clicks keep sounding (ticks, record changes, the wave).
void BM_CallbackBufferClicking(benchmark::State& state) {
    console::ToneService tones;
    console::init_tones(tones);
    console::ToneStream stream;
    std::array<std::int16_t, device_frames> buffer{};
    for (auto _ : state) {
        state.PauseTiming();
        while (console::ring_fill(tones).bytes < console::accept_limit)
            console::play_music(tones, click);
        state.ResumeTiming();
        console::render_tones(tones, stream, buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(BM_CallbackBufferClicking);

// One buffer of the callback with the player idle: ticks counted, silence written.
void BM_CallbackBufferIdle(benchmark::State& state) {
    console::ToneService tones;
    console::init_tones(tones);
    console::ToneStream stream;
    std::array<std::int16_t, device_frames> buffer{};
    for (auto _ : state) {
        console::render_tones(tones, stream, buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(BM_CallbackBufferIdle);

// play_music of the click into a ring with room; the ring is emptied between batches.
void BM_PlayClickWithRoom(benchmark::State& state) {
    console::ToneService tones;
    console::init_tones(tones);
    std::size_t queued = 0;
    for (auto _ : state) {
        console::play_music(tones, click);
        if (++queued == ring_records) {
            state.PauseTiming();
            console::stop_player(tones);
            queued = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_PlayClickWithRoom);

// Latency: a thread plays the device, calling render_tones every 512 frames of real time as
// SDL's audio thread does and noting when each buffer is rendered. The benchmark thread calls
// play_music at a random moment; the latency is from that call to the moment the click's first
// sample is handed to the device: the rendering time of the buffer that holds it plus the
// sample's offset in it. The device's own hardware buffering (the same for every program) is
// not counted. The iteration time reported is that latency.
class DeviceModel {
public:
    explicit DeviceModel(console::ToneService& tones) : tones_(tones) {
        thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
        // Measure only once the device runs at its pace.
        while (buffers_.load() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // Plays the click and returns the seconds until its first sample reached the device.
    // `scheduled` gets the same for the moment the buffer was due, without the lateness with
    // which the system woke the device thread.
    double play_and_measure(double& scheduled) {
        std::unique_lock lock(mutex_);
        heard_ = false;
        played_at_ = Steady::now();
        console::play_music(tones_, click);
        waiting_ = true;
        changed_.wait(lock, [&] { return heard_; });
        waiting_ = false;
        scheduled = std::chrono::duration<double>(due_at_ - played_at_).count();
        return std::chrono::duration<double>(heard_at_ - played_at_).count();
    }

private:
    void run(std::stop_token stop) {
        const auto period = std::chrono::duration_cast<Steady::duration>(
            std::chrono::duration<double>(static_cast<double>(device_frames) / device_rate));
        auto deadline = Steady::now();
        std::array<std::int16_t, device_frames> buffer{};
        while (!stop.stop_requested()) {
            deadline += period;
            std::this_thread::sleep_until(deadline);
            const auto rendered_at = Steady::now();
            console::render_tones(tones_, stream_, buffer);
            buffers_.fetch_add(1);
            const auto loud =
                std::find_if(buffer.begin(), buffer.end(), [](std::int16_t s) { return s != 0; });
            std::lock_guard lock(mutex_);
            if (waiting_ && !heard_ && loud != buffer.end()) {
                const auto offset =
                    std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(
                        static_cast<double>(loud - buffer.begin()) / device_rate));
                heard_at_ = std::max(rendered_at + offset, played_at_);
                due_at_ = std::max(deadline + offset, played_at_);
                heard_ = true;
                changed_.notify_all();
            }
        }
    }

    console::ToneService& tones_;
    console::ToneStream stream_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool waiting_ = false;
    bool heard_ = false;
    Steady::time_point played_at_;
    Steady::time_point heard_at_;
    Steady::time_point due_at_;
    std::atomic<int> buffers_{0};
    std::jthread thread_;
};

void BM_ClickLatency(benchmark::State& state) {
    console::ToneService tones;
    console::init_tones(tones);
    DeviceModel device(tones);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pause_us(0, 12'000);
    double worst = 0;
    double worst_scheduled = 0;
    for (auto _ : state) {
        double scheduled = 0;
        const double latency = device.play_and_measure(scheduled);
        worst = std::max(worst, latency);
        worst_scheduled = std::max(worst_scheduled, scheduled);
        state.SetIterationTime(latency);
        // Let the click end and the player fall idle, then wait a random part of a buffer.
        while (console::player_active(tones)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(pause_us(random)));
    }
    state.counters["worst_ms"] = worst * 1000;
    state.counters["worst_scheduled_ms"] = worst_scheduled * 1000;
    state.counters["buffer_ms"] = 1000.0 * device_frames / device_rate;
}
BENCHMARK(BM_ClickLatency)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
