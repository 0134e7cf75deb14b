// The cost of one redraw of the speed gauge, which the line typist makes whenever the speed
// changes between two characters: two filled bars and the frame, on the headless display.

#include <benchmark/benchmark.h>

#include <string_view>

#include "backends/headless/headless_clock.h"
#include "backends/headless/headless_display.h"
#include "console/keys/key_queue.h"
#include "console/screen/text_screen.h"
#include "console/terminal_port.h"
#include "console/tones/tone_service.h"
#include "presenter/page_header.h"
#include "support/headless_records.h"
#include "text_source/text_reader.h"

namespace {

using GaugeRecords = test_support::HeadlessRecords<backends::headless::VirtualClock>;

// Alternates a short and the longest bar, so every call repaints the most pixels a speed change
// can touch.
void speed_gauge_redraw(benchmark::State& state) {
    GaugeRecords records;
    constexpr float slow = 50;
    constexpr float fast = 2560;
    bool at_fast = false;
    for (auto _ : state) {
        records.presenter.state.speed = at_fast ? fast : slow;
        at_fast = !at_fast;
        presenter::draw_speed_gauge(records.presenter);
        benchmark::DoNotOptimize(records.screen.picture.data());
    }
}
BENCHMARK(speed_gauge_redraw);

void header_draw(benchmark::State& state) {
    GaugeRecords records;
    records.presenter.state.speed = 300;
    records.presenter.state.page = 1;
    for (auto _ : state) {
        presenter::draw_header(records.presenter);
        benchmark::DoNotOptimize(records.screen.picture.data());
    }
}
BENCHMARK(header_draw);

}  // namespace

BENCHMARK_MAIN();
