// The first click after a long silence through the real tone output (SDL's driver as chosen by
// SDL_AUDIODRIVER; the bench sets "dummy" when none is chosen): the device has been closed
// meanwhile, so the time from play_music to the click's first sample includes opening it again.
// The first tick of a started player falls on the first sample of the first buffer the callback
// renders, so the moment the output's tick count moves is the moment that sample is made. For
// comparison, the same from a running device (a click right after another one ended).
//
// Counters: worst_ms and the iteration time (mean) per case; buffer_ms, one device buffer.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "backends/sdl/sdl_audio.h"
#include "console/tones/tone_service.h"
#include "console/tones/tones.h"

namespace {

using Steady = std::chrono::steady_clock;
constexpr std::string_view click = "mbo4t255l64g";
constexpr auto past_idle_close = std::chrono::milliseconds(1600);
constexpr auto poll_interval = std::chrono::microseconds(50);
constexpr double buffer_ms = 512 * 1000.0 / 48'000;

// Seconds from play_music to the click's first tick.
double time_to_first_tick(console::ToneService& tones, const backends::sdl::AudioOutput& output) {
    const std::uint64_t before = output.ticks_run();
    const auto start = Steady::now();
    console::play_music(tones, click);
    while (output.ticks_run() == before) std::this_thread::sleep_for(poll_interval);
    return std::chrono::duration<double>(Steady::now() - start).count();
}

// Argument: 1 after a long silence (the device closed), 0 with the device running.
void BM_ClickStart(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const bool after_silence = state.range(0) == 1;
    console::ToneService tones;
    console::init_tones(tones);
    const auto output = backends::sdl::open_audio_output(tones);
    if (!output->has_device()) {
        state.SkipWithError("no sound device");
        return;
    }
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (after_silence) {
            std::this_thread::sleep_for(past_idle_close);
        } else {
            console::play_music(tones, click);
            console::wait_until_silent(tones);
        }
        state.ResumeTiming();
        const double seconds = time_to_first_tick(tones, *output);
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds);
        console::wait_until_silent(tones);
    }
    console::stop_tones(tones);
    state.counters["worst_ms"] = worst * 1000;
    state.counters["buffer_ms"] = buffer_ms;
}
BENCHMARK(BM_ClickStart)
    ->ArgName("after_silence")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
