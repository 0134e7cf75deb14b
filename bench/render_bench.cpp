// The renderer's speed on a text of 10 full pages at speed 300 with clicks on: page pictures a
// second, and how many times faster than real time the GIF and the MP4 (scale 2, 30 fps) are
// made. In-process, so the program's start-up is not counted. bench/render_speed.sh runs it on
// two cores and measures the memory of whole runs. Targets: 200 pages/s, GIF 200x, MP4 20x.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "render/render_run.h"

namespace {

namespace fs = std::filesystem;

// 220 lines of words of varying length: 10 pages, and the end-of-text prompt on an 11th.
std::string ten_pages() {
    static const char* const words[] = {"kes\xe4", "j\xe4rvi",  "sauna",      "usva",
                                        "aurinko", "kalastaja", "vene",       "laituri",
                                        "mummo",   "kahvi",     "harmonikka", "lava"};
    std::string text;
    std::uint32_t state = 7;
    for (int line = 0; line < 220; ++line) {
        for (int word = 0; word < 9; ++word) {
            state = state * 1664525u + 1013904223u;
            if (word > 0) text += ' ';
            text += words[(state >> 24) % 12];
        }
        text += "\r\n";
    }
    return text;
}

struct Folder {
    fs::path path = fs::temp_directory_path() / ("render-bench-" + std::to_string(getpid()));
    Folder() {
        fs::create_directories(path);
        std::ofstream(path / "teksti.txt", std::ios::binary) << ten_pages();
    }
    ~Folder() { fs::remove_all(path); }
};

// Nominal length of the presentation of ten_pages() with these options, from a GIF's run.
double presentation_seconds(const render::RenderOptions& options);

void render_once(benchmark::State& state, render::OutputKind kind, const std::string& output,
                 bool clicks = true, int scale = 0) {
    Folder folder;
    render::RenderOptions options;
    options.clicks = clicks;
    if (scale > 0) options.scale = scale;
    options.file = (folder.path / "teksti.txt").string();
    options.output = (folder.path / output).string();
    options.kind = kind;
    for (auto _ : state) {
        render::run_render(options, false);
    }
    const double seconds = presentation_seconds(options);
    state.counters["presentation_s"] = seconds;
    if (kind == render::OutputKind::pages) {
        state.counters["pages_per_s"] = benchmark::Counter(
            11.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    } else {
        state.counters["x_real_time"] = benchmark::Counter(
            seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    }
}

double presentation_seconds(const render::RenderOptions& options) {
    // The GIF's frames end exactly where the presentation does (to 10 ms): read its delays.
    render::RenderOptions gif = options;
    gif.kind = render::OutputKind::gif;
    gif.scale = 1;
    gif.output = options.file + ".gif";
    render::run_render(gif, false);
    std::ifstream in(gif.output, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::int64_t centiseconds = 0;
    for (std::size_t at = 0; at + 8 < bytes.size(); ++at) {
        // Graphic control blocks: 21 F9 04 flags delay(2) index 00.
        if (bytes[at] == '\x21' && bytes[at + 1] == '\xf9' && bytes[at + 2] == '\x04' &&
            bytes[at + 7] == '\0') {
            centiseconds += static_cast<unsigned char>(bytes[at + 4]) |
                            (static_cast<unsigned char>(bytes[at + 5]) << 8);
        }
    }
    return static_cast<double>(centiseconds) / 100.0;
}

void pages(benchmark::State& state) { render_once(state, render::OutputKind::pages, "pages/"); }
// Clicks off, at both scales: the pictures' own cost. Goals: 1,200 pages/s at scale 1, 420 at 2.
void pages_quiet_scale_1(benchmark::State& state) {
    render_once(state, render::OutputKind::pages, "pages/", false, 1);
}
void pages_quiet_scale_2(benchmark::State& state) {
    render_once(state, render::OutputKind::pages, "pages/", false, 2);
}
void gif(benchmark::State& state) { render_once(state, render::OutputKind::gif, "talk.gif"); }
void mp4(benchmark::State& state) { render_once(state, render::OutputKind::mp4, "talk.mp4"); }

BENCHMARK(pages)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(pages_quiet_scale_1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(pages_quiet_scale_2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(gif)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(mp4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
