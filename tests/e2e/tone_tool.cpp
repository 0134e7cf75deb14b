// Helper of the click audio test, and of anyone who checks the program's clicks in a file of
// SDL's disk audio driver (SDL_AUDIODRIVER=disk, SDL_DISKAUDIOFILE=...).
//   tone_tool play TEXT COUNT [PAUSE_MS]  plays a music string COUNT times through the real audio
//                                         output, PAUSE_MS apart; prints the granted rate
//   tone_tool measure FILE RATE           lists the tones in a raw signed 16-bit mono file: start,
//                                         length and pitch of every stretch that is not silent
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "backends/sdl/sdl_audio.h"
#include "console/tones/tone_service.h"
#include "console/tones/tones.h"

namespace {

// Silence this long (in samples) ends a tone; shorter gaps belong to it.
constexpr std::size_t silence_ending_tone = 32;
constexpr auto drain_time = std::chrono::milliseconds(200);
constexpr double milliseconds_per_second = 1000.0;

int play(const std::string& text, int count, int pause_ms) {
    console::ToneService tones;
    console::init_tones(tones);
    const auto output = backends::sdl::open_audio_output(tones);
    std::printf("device=%d rate=%d\n", output->has_device() ? 1 : 0, output->sample_rate());
    for (int i = 0; i < count; ++i) {
        console::play_music(tones, text);
        if (pause_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
    }
    console::wait_until_silent(tones);
    std::this_thread::sleep_for(drain_time);  // the last buffers reach the file
    console::stop_tones(tones);
    return 0;
}

void report_tone(const std::vector<std::int16_t>& samples, std::size_t first, std::size_t end,
                 double rate) {
    std::vector<double> rises;
    for (std::size_t i = first + 1; i < end; ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            rises.push_back(static_cast<double>(i - 1) +
                            -samples[i - 1] / static_cast<double>(samples[i] - samples[i - 1]));
        }
    }
    const double frequency =
        rises.size() > 1 ? rate * (rises.size() - 1) / (rises.back() - rises.front()) : 0.0;
    std::printf("tone start_ms=%.3f length_ms=%.3f frequency_hz=%.2f\n",
                first * milliseconds_per_second / rate,
                (end - first) * milliseconds_per_second / rate, frequency);
}

int measure(const char* path, double rate) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return 1;
    }
    std::vector<std::int16_t> samples;
    for (char bytes[2]; file.read(bytes, 2);) {
        samples.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[0]) |
                                                    static_cast<std::uint8_t>(bytes[1]) << 8));
    }
    int tones = 0;
    std::size_t i = 0;
    while (i < samples.size()) {
        if (samples[i] == 0) {
            ++i;
            continue;
        }
        const std::size_t first = i;
        std::size_t last = i;
        for (std::size_t quiet = 0; i < samples.size() && quiet < silence_ending_tone; ++i) {
            if (samples[i] != 0) {
                last = i;
                quiet = 0;
            } else {
                ++quiet;
            }
        }
        report_tone(samples, first, last + 1, rate);
        ++tones;
    }
    std::printf("tones=%d samples=%zu\n", tones, samples.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "play" && argc >= 4) {
        return play(argv[2], std::atoi(argv[3]), argc > 4 ? std::atoi(argv[4]) : 0);
    }
    if (command == "measure" && argc == 4) return measure(argv[2], std::atof(argv[3]));
    std::fprintf(stderr, "usage: tone_tool play TEXT COUNT [PAUSE_MS] | measure FILE RATE\n");
    return 2;
}
