// The pace of typing on the real clock, against its nominal time: with clicks off a line of L
// characters takes L delay units of floor(5,000,000 / speed) steps of 4 µs; with clicks on and
// fast typing the clicks set the pace instead, one 6-tick record at a time once the tone ring
// is full. Headless display; the clicks go to the real tone output, which on a machine without
// a sound card is the silent ticker with the same ticks. Also reports the CPU time the typing
// costs, as a share of one core.
//
// Counters: nominal_s and real_s of the measured lines, pace_error_pct (real over nominal, minus
// one, in percent), cpu_pct (process CPU time over wall time), chars_per_s, audio_device.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "backends/headless/headless_display.h"
#include "backends/posix/system_clock.h"
#include "backends/sdl/sdl_audio.h"
#include "console/keys/key_queue.h"
#include "console/screen/text_screen.h"
#include "console/terminal_port.h"
#include "console/tones/tone_service.h"
#include "console/tones/tones.h"
#include "presenter/line_typist.h"
#include "presenter/presenter.h"
#include "support/headless_records.h"
#include "text_source/text_reader.h"

namespace {

constexpr double step_seconds = 4e-6;
constexpr double delay_constant = 5000000.0;
constexpr double tick_seconds = 2048.0 / 1193180.0;
constexpr int ticks_per_click = 6;
constexpr int clicks_per_character = 2;  // the test lines hold no spaces
constexpr int first_row = 4;
constexpr int line_length = 79;

struct TypingRecords : test_support::HeadlessRecords<backends::posix::SystemClock> {
    std::unique_ptr<backends::sdl::AudioOutput> audio;

    explicit TypingRecords(bool clicks) {
        audio = backends::sdl::open_audio_output(tones, clock);
        presenter.state.sound_on =
            clicks ? presenter::clicks_on_value : presenter::clicks_off_value;
    }
    ~TypingRecords() {
        // The clicks fall silent before their output closes.
        console::stop_tones(tones);
        audio.reset();
    }
};

double cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Arguments: speed, clicks (0 or 1), lines measured. Where the clicks set the pace one line is
// typed first, so that the ring is as full as it gets before the measurement starts.
void typing_pace(benchmark::State& state) {
    const float speed = static_cast<float>(state.range(0));
    const bool clicks = state.range(1) != 0;
    const int lines = static_cast<int>(state.range(2));
    const std::string line(line_length, 'k');
    const double unit = std::floor(delay_constant / speed) * step_seconds;
    const double delay_bound = lines * line_length * unit;
    // Every pass but the closing one clicks twice; the closing delay overlaps the queued clicks.
    const double click_bound =
        clicks ? lines * (line_length - 1) * clicks_per_character * ticks_per_click * tick_seconds
               : 0.0;
    const double nominal = std::max(delay_bound, click_bound);

    double real_total = 0;
    double cpu_total = 0;
    bool device = false;
    for (auto _ : state) {
        TypingRecords records(clicks);
        device = records.audio->has_device();
        records.presenter.state.speed = speed;
        const auto glyphs = [&] { return presenter::line_glyphs(records.presenter, line); };
        if (click_bound > delay_bound)
            presenter::type_line(records.presenter, glyphs(), first_row, 1);
        const auto start = std::chrono::steady_clock::now();
        const double cpu_start = cpu_seconds();
        for (int n = 0; n < lines; ++n) {
            presenter::type_line(records.presenter, glyphs(), first_row + 1 + n, 1);
        }
        const double cpu = cpu_seconds() - cpu_start;
        const double real =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(real);
        real_total += real;
        cpu_total += cpu;
    }
    const double iterations = static_cast<double>(state.iterations());
    const double real = real_total / iterations;
    state.counters["nominal_s"] = nominal;
    state.counters["real_s"] = real;
    state.counters["pace_error_pct"] = (real / nominal - 1.0) * 100.0;
    state.counters["cpu_pct"] = cpu_total / real_total * 100.0;
    state.counters["chars_per_s"] = lines * line_length / real;
    state.counters["audio_device"] = device ? 1 : 0;
}

// Speed, clicks, lines: about 2.5 to 5 s of typing each.
BENCHMARK(typing_pace)
    ->ArgNames({"speed", "clicks", "lines"})
    ->Args({300, 0, 1})
    ->Args({300, 1, 1})
    ->Args({2560, 0, 4})
    ->Args({2560, 1, 2})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // Unless told otherwise, the clicks go to the silent ticker: a sound server's or the disk
    // driver's own pacing would be measured instead of the program's.
    setenv("SDL_AUDIODRIVER", "sunvarolmi-silent-ticker", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
