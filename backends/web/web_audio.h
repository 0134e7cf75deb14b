#pragma once
// The clicks in a browser page: the page's Web Audio node asks for samples, which the shared
// square-wave renderer fills while it runs the player's ticks, exactly as the desktop's audio
// callback does. While no sound runs (the page may not start audio before a key press, or it has
// paused the idle sound) the waits run the same ticks silently, so the pace never changes.
// Everything runs on the browser's main thread: render from the page's audio callback, the rest
// from the presenter's side.

#include <cstdint>
#include <span>
#include <vector>

#include "backends/web/web_clock.h"
#include "console/tones/square_wave.h"
#include "console/tones/tone_port.h"

namespace console {
struct ToneService;
}  // namespace console

namespace backends::web {

class WebAudio final : public console::TonePort {
public:
    // Sets the service's port to this; the destructor unsets it.
    WebAudio(console::ToneService& tones, WebClock& clock);
    ~WebAudio() override;
    WebAudio(const WebAudio&) = delete;
    WebAudio& operator=(const WebAudio&) = delete;

    void wait_for_tick() override;

    // The page's sound runs (true) or is suspended (false), at `sample_rate`.
    void set_running(bool running, std::uint32_t sample_rate);
    // The next `frames` samples; true in `idle` when the player has nothing to sound.
    std::span<const std::int16_t> render(std::size_t frames, bool& idle);
    // Before each wait of the presenter: asks the page to start its sound when a click waits.
    void start_sound_when_needed();

private:
    void run_silent_ticks();

    console::ToneService& tones_;
    WebClock& clock_;
    console::ToneStream stream_;
    std::vector<std::int16_t> samples_;
    bool running_ = false;
    bool start_asked_ = false;
    console::Nanoseconds silent_origin_{0};  // when the silent ticks were last counted
};

}  // namespace backends::web
