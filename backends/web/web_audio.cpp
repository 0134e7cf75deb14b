/*
 * Keeps the tone player ticking whether or not the page plays sound. While sound runs, render
 * advances the player and wait_for_tick only sleeps; otherwise run_silent_ticks counts the ticks
 * due since silent_origin_. set_running switches between the two.
 */
#include "backends/web/web_audio.h"

#include <emscripten.h>

#include <algorithm>

#include "console/tones/tone_player.h"
#include "console/tones/tone_service.h"

// clang-format off
EM_JS(void, page_start_sound, (), { Page.startSound(); });
// clang-format on

namespace backends::web {
namespace {

constexpr console::Nanoseconds tick_length = console::tick_period.rounded_up();
// Silent ticks that fell this far behind (a tab in the background) start counting afresh.
constexpr std::int64_t max_ticks_behind = 64;

}  // namespace

WebAudio::WebAudio(console::ToneService& tones, WebClock& clock) : tones_(tones), clock_(clock) {
    tones_.port = this;
    silent_origin_ = clock_.now();
}

WebAudio::~WebAudio() { tones_.port = nullptr; }

void WebAudio::wait_for_tick() {
    clock_.sleep_until(clock_.now() + tick_length);
    if (!running_) run_silent_ticks();
}

void WebAudio::run_silent_ticks() {
    const console::Nanoseconds now = clock_.now();
    std::int64_t due = (now - silent_origin_) / tick_length;
    // With 2.5 ticks elapsed, 2 run and the origin moves by 2, so the half counts next time. With
    // 100 elapsed, 64 run and the rest are dropped.
    if (due > max_ticks_behind) {
        due = max_ticks_behind;
        silent_origin_ = now;
    } else {
        silent_origin_ += due * tick_length;
    }
    for (std::int64_t i = 0; i < due; ++i) tone_tick(tones_);
}

void WebAudio::set_running(bool running, std::uint32_t sample_rate) {
    if (running && !running_) stream_.sample_rate = sample_rate;
    // The ticks up to now were render's, so silent counting starts here and does not run them
    // again.
    if (!running && running_) silent_origin_ = clock_.now();
    running_ = running;
    start_asked_ = false;
}

std::span<const std::int16_t> WebAudio::render(std::size_t frames, bool& idle) {
    // The buffer only grows; the returned span holds until the next render.
    if (samples_.size() < frames) samples_.resize(frames);
    const std::span<std::int16_t> out(samples_.data(), frames);
    if (running_) {
        render_tones(tones_, stream_, out);
    } else {
        std::fill(out.begin(), out.end(), std::int16_t{0});
    }
    idle = !player_active(tones_);
    return out;
}

void WebAudio::start_sound_when_needed() {
    if (running_) return;
    // Catches up first, so player_active is asked about the present state.
    run_silent_ticks();
    if (start_asked_ || !player_active(tones_)) return;
    // Keeps later waits from asking again until set_running reports back.
    start_asked_ = true;
    page_start_sound();
}

}  // namespace backends::web
