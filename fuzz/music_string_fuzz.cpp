// Fuzz target: play_music over arbitrary bytes, in several calls on one service so settings and
// waiting records carry over. The tone output is a stand-in whose wait runs the player's tick
// (now and then through the real renderer), so a full ring or a foreground wait always drains.
// The only way out of a call is a numbered error; the ring never holds more than it can, its
// counts always match its records, and waiting for silence leaves it empty with nothing
// sounding.
//
// Input: music strings separated by byte 255.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "common/program_error.h"
#include "console/tones/square_wave.h"
#include "console/tones/tone_player.h"
#include "console/tones/tone_ring.h"
#include "console/tones/tone_service.h"
#include "console/tones/tones.h"

namespace {

constexpr char call_separator = '\xff';
constexpr std::uint64_t render_every = 64;         // ticks between ticks run by the renderer
constexpr std::uint64_t tick_limit = 200'000'000;  // far beyond any string of the fuzzer's size

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

class DrainingPort final : public console::TonePort {
public:
    explicit DrainingPort(console::ToneService& tones) : tones_(tones) {}

    void wait_for_tick() override {
        if (++ticks_ > tick_limit) fault("a wait does not end");
        if (ticks_ % render_every != 0) {
            console::tone_tick(tones_);
            return;
        }
        std::int16_t samples[128];
        const std::uint64_t before = stream_.ticks_run;
        while (stream_.ticks_run == before) {
            const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(
                console::samples_to_next_tick(stream_), std::size(samples)));
            console::render_tones(tones_, stream_, std::span(samples, count));
        }
    }

private:
    console::ToneService& tones_;
    console::ToneStream stream_;
    std::uint64_t ticks_ = 0;
};

void check_ring(console::ToneService& tones) {
    const std::size_t used = console::ring_fill(tones).bytes;
    if (used > console::ring_size || used % console::tone_entry_size != 0) fault("ring overrun");
    std::size_t notes = 0;
    for (const console::ToneEntry& entry : console::queued_entries(tones)) {
        if (entry.kind > 1) fault("a record of unknown kind");
        notes += entry.kind;
    }
    if (notes != console::ring_fill(tones).notes) fault("tones_waiting does not match the ring");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    console::ToneService tones;
    console::init_tones(tones);
    DrainingPort port(tones);
    tones.port = &port;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (true) {
        const std::size_t end = input.find(call_separator);
        try {
            console::play_music(tones, input.substr(0, end));
        } catch (const common::ProgramError& error) {
            if (error.number() != common::illegal_function_call &&
                error.number() != common::out_of_memory &&
                error.number() != common::type_mismatch) {
                fault("an error play_music never raises");
            }
        }
        check_ring(tones);
        if (end == std::string_view::npos) break;
        input.remove_prefix(end + 1);
    }
    console::start_player(tones);  // records of a failing last call wait for a start
    console::wait_until_silent(tones);
    if (console::ring_fill(tones).bytes != 0 || console::service_sounding(tones)) {
        fault("silence with records left");
    }
    console::stop_tones(tones);
    return 0;
}
