#pragma once
// The live presenter's clock when a talk is recorded or driven by a key script: the renderer's
// virtual time, held to the real clock. Time passes only in the presenter's sleeps and waits
// (never while it draws or opens the window), the tone player ticks on this time and its
// samples go to the sound device from here, so a replay on the renderer's clock meets every key
// at the same step and every tick at the same moment. Presenter thread, but for the set_* calls
// made before it starts.

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "console/clock.h"
#include "console/keys/key_queue.h"
#include "console/screen/screen_port.h"
#include "console/tones/sound_port.h"
#include "console/tones/square_wave.h"
#include "console/tones/tone_port.h"

namespace console {
struct ToneService;
}  // namespace console

namespace backends::posix {

class PresentationClock final : public console::Clock, public console::TonePort {
public:
    // Becomes the tone service's port. `screen` is told before every wait
    // (ScreenPort::presenter_waits).
    PresentationClock(console::KeyQueue& keys, console::ToneService& tones);
    PresentationClock(console::KeyQueue& keys, console::ToneService& tones,
                      console::ScreenPort& screen);
    ~PresentationClock() override;
    PresentationClock(const PresentationClock&) = delete;
    PresentationClock& operator=(const PresentationClock&) = delete;

    // Presses pushed at their moments, beside the real keys.
    void set_key_script(std::vector<console::ScriptedKey> script) { script_ = std::move(script); }
    // Each wait for a key that stands this long ends with ENTER pressed.
    void set_page_wait(console::Nanoseconds wait) { page_wait_ = wait; }
    // Where the samples go; none: the ticks run without sound. Main thread, while the presenter
    // thread does not run.
    void set_sound(console::SoundPort* sound) { sound_ = sound; }

    // The presentation's time: 0 until the first sleep or wait.
    console::Nanoseconds now() override { return now_; }
    void sleep_until(console::Nanoseconds deadline) override;
    void wait_for_key() override;
    void wait_for_tick() override;

private:
    using Time = std::chrono::steady_clock::time_point;

    // The presentation's time starts with its first sleep or wait.
    void start();
    Time real_at(console::Nanoseconds at) const;
    console::Nanoseconds real_now() const;
    // Runs the ticks of [now, to), sounding them, and moves the time there.
    void advance_to(console::Nanoseconds to);
    // Until the real moment of `at`, then advance_to(at). Late, it lets the presentation's time
    // fall behind the real one rather than hurry. Throws QuitRequested, the time then at the
    // real moment of the request.
    void sleep_to(console::Nanoseconds at);
    void quit_at_real_time(console::Nanoseconds limit);

    // Before a real wait.
    void tell_screen();

    console::KeyQueue& keys_;
    console::ToneService& tones_;
    console::ScreenPort* screen_ = nullptr;
    console::SoundPort* sound_ = nullptr;
    std::vector<console::ScriptedKey> script_;
    std::size_t next_key_ = 0;
    std::optional<console::Nanoseconds> page_wait_;

    bool started_ = false;
    Time origin_{};  // the real moment of time 0, moved on when the presentation fell behind
    console::Nanoseconds now_{0};
    std::int64_t samples_done_ = 0;
    console::ToneStream stream_;
    std::vector<std::int16_t> samples_;
};

}  // namespace backends::posix
