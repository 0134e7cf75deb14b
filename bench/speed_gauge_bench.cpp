// The cost of one redraw of the speed gauge, which the line typist makes whenever the speed
// changes between two characters: two filled bars and the frame, on the headless display.

#include <benchmark/benchmark.h>

#include <string_view>

#include "console/backend/headless_clock.h"
#include "console/backend/headless_display.h"
#include "console/click_tone.h"
#include "console/key_queue.h"
#include "console/terminal_port.h"
#include "console/text_screen.h"
#include "presenter/page_header.h"
#include "text_source/text_reader.h"

namespace {

class SilentTerminal final : public console::TerminalPort {
public:
    void write_output(std::string_view) override {}
    bool input_and_output_are_terminals() override { return false; }
    void discard_typed_keys() override {}
    void wait_for_terminal_key() override {}
};

struct GaugeRecords {
    console::KeyQueue keys;
    console::HeadlessDisplay display;
    console::TextScreen screen;
    console::ToneService tones;
    console::VirtualClock clock{keys};
    SilentTerminal terminal;
    text_source::TextReader reader;
    presenter::Presenter presenter{.state = {},
                                   .trap = {},
                                   .section = 0,
                                   .screen = screen,
                                   .keys = keys,
                                   .tones = tones,
                                   .clock = clock,
                                   .terminal = terminal,
                                   .reader = reader,
                                   .pace_started = false,
                                   .pace_deadline = {}};
    GaugeRecords() {
        screen.port = &display;
        console::open_screen(screen, console::graphics_mode);
        console::clear_screen(screen);
    }
};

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
