// The printing on the typist's path: one line of text, and the console work of one typed
// character (two locate, three set_colour, three print_text), on the headless display.

#include <benchmark/benchmark.h>

#include <string>

#include "backends/headless/headless_display.h"
#include "console/screen/text_screen.h"

namespace {

struct OpenScreen {
    OpenScreen() { console::open_screen(screen, console::graphics_mode); }
    backends::headless::HeadlessDisplay display;
    console::TextScreen screen{display};
};

void print_line_of_79(benchmark::State& state) {
    OpenScreen open;
    const std::string line(79, 'k');
    for (auto _ : state) {
        console::locate(open.screen, 5, 1);
        console::print_text(open.screen, line, false);
        benchmark::DoNotOptimize(open.screen.picture.data());
    }
}
BENCHMARK(print_line_of_79);

// As the typist shows one character: the red part typed so far, the yellow next character and
// the colour put back; the argument is how much of a 79-character line is typed already.
void typed_character(benchmark::State& state) {
    OpenScreen open;
    const std::string line(79, 'm');
    const auto typed = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        console::locate(open.screen, 6, 1);
        console::set_colour(open.screen, 4);
        console::print_text(open.screen, std::string_view(line).substr(0, typed), false);
        console::set_colour(open.screen, 14);
        console::print_text(open.screen, std::string_view(line).substr(typed, 1), false);
        console::locate(open.screen, 6, 70);
        console::set_colour(open.screen, 10);
        console::print_text(open.screen, " ", false);
        benchmark::DoNotOptimize(open.screen.picture.data());
    }
}
BENCHMARK(typed_character)->Arg(0)->Arg(30)->Arg(78);

void scroll(benchmark::State& state) {
    OpenScreen open;
    for (auto _ : state) {
        console::locate(open.screen, 29, 1);
        console::new_line(open.screen);
        benchmark::DoNotOptimize(open.screen.picture.data());
    }
}
BENCHMARK(scroll);

}  // namespace

BENCHMARK_MAIN();
