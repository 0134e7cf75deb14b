// The pace of typing on the real clock: one page (clear, header, 22 typed lines) against its
// nominal time, the sum of its delay units at 4 µs a counting step. The print work between
// units must not stretch the page: the delay keeps a running deadline. Headless display, clicks
// off, so only the clock and the console's drawing are measured.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <string_view>

#include "backends/headless/headless_display.h"
#include "backends/posix/system_clock.h"
#include "console/keys/key_queue.h"
#include "console/screen/text_screen.h"
#include "console/terminal_port.h"
#include "console/tones/tone_service.h"
#include "presenter/line_typist.h"
#include "presenter/page_header.h"
#include "support/headless_records.h"
#include "text_source/text_reader.h"

namespace {

constexpr int lines_per_page = 22;
constexpr int first_row = 4;
constexpr double step_seconds = 4e-6;

using PageRecords = test_support::HeadlessRecords<backends::posix::SystemClock>;

// Arguments: speed, characters per line. A line of L >= 2 characters takes L delay units.
void page_pace(benchmark::State& state) {
    const float speed = static_cast<float>(state.range(0));
    const int length = static_cast<int>(state.range(1));
    const std::string line(static_cast<std::size_t>(length), 'k');
    const double unit = std::floor(5000000.0f / speed) * step_seconds;
    const double nominal = lines_per_page * length * unit;
    double real_total = 0;
    for (auto _ : state) {
        PageRecords records;
        records.presenter.state.speed = speed;
        records.presenter.state.previous_speed = speed;
        const auto start = std::chrono::steady_clock::now();
        console::clear_screen(records.screen);
        presenter::draw_header(records.presenter);
        for (int n = 0; n < lines_per_page; ++n) {
            presenter::type_line(records.presenter, presenter::line_glyphs(records.presenter, line),
                                 first_row + n, 1);
        }
        const std::chrono::duration<double> real = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(real.count());
        real_total += real.count();
    }
    const double real = real_total / static_cast<double>(state.iterations());
    state.counters["nominal_s"] = nominal;
    state.counters["real_s"] = real;
    state.counters["deviation_pct"] = 100.0 * (real - nominal) / nominal;
}

BENCHMARK(page_pace)
    ->Args({300, 4})
    ->Args({2560, 30})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
