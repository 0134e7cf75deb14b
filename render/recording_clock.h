#pragma once
// The renderer's clock: the presenter's virtual time, which hands every stretch of it to a
// recording (the picture as it stays over the stretch, the tone output's samples at 48 kHz),
// presses the key script's keys at their moments and answers each prompt once it has stood for
// the page wait. Everything runs on the one thread that runs the presenter.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "backends/headless/headless_clock.h"
#include "backends/headless/headless_display.h"
#include "console/screen/text_screen.h"
#include "console/tones/sound_port.h"
#include "console/tones/square_wave.h"
#include "console/tones/tone_port.h"
#include "presenter/presenter.h"
#include "render/live_keys.h"
#include "render/recording.h"

namespace render {

// The rate of every sound the renderer writes: the console's own rendered rate.
inline constexpr std::uint32_t sound_rate = console::rendered_sound_rate;

// Thrown out of the presenter's wait once the end-of-text prompt has stood its page wait.
struct RecordingOver {};

// The sample of the tone output that sounds at `at`.
std::int64_t sample_at(console::Nanoseconds at);

class RecordingClock final : public console::Clock, public console::TonePort {
public:
    RecordingClock(console::KeyQueue& keys, console::ToneService& tones,
                   const backends::headless::HeadlessDisplay& display,
                   const console::TextScreen& screen, Recording& recording);

    void set_presenter(const presenter::Presenter& presenter) { presenter_ = &presenter; }
    void set_page_wait(console::Nanoseconds wait) { page_wait_ = wait; }
    void set_key_script(std::vector<console::ScriptedKey> script) { script_ = std::move(script); }
    // While the script has keys left, a prompt waits for them rather than for the page wait, as
    // the live presenter waits for a person (a recorded talk replays so).
    void set_prompts_wait_for_script(bool wait) { prompts_wait_for_script_ = wait; }
    // The keys come as the talk is given, in place of the script: the clock keeps to the wall
    // clock, a margin behind the talk.
    void set_live_keys(LiveKeys& live) { live_ = &live; }

    console::Nanoseconds now() override { return now_; }
    void sleep_until(console::Nanoseconds deadline) override;
    void wait_for_key() override;
    void wait_for_tick() override;

private:
    // Hands [now, to) to the recording and moves the clock there.
    void advance_to(console::Nanoseconds to);
    // The script's next key when it comes at or before `until`, else nothing. Live, that is
    // known once the key or the wall clock says so, the recording keeping up meanwhile.
    std::optional<console::ScriptedKey> next_key_by(console::Nanoseconds until);
    // Takes the key next_key_by gave: it goes to the queue at its moment, or now if that has
    // passed.
    void press_next_key(const console::ScriptedKey& key);

    console::KeyQueue& keys_;
    console::ToneService& tones_;
    const backends::headless::HeadlessDisplay& display_;
    const console::TextScreen& screen_;
    Recording& recording_;
    const presenter::Presenter* presenter_ = nullptr;

    console::Nanoseconds now_{0};
    console::Nanoseconds page_wait_{3'000'000'000};
    std::vector<console::ScriptedKey> script_;
    std::size_t next_key_ = 0;
    bool prompts_wait_for_script_ = false;
    LiveKeys* live_ = nullptr;
    bool late_key_told_ = false;

    int changes_seen_ = 0;
    std::int64_t samples_done_ = 0;
    console::ToneStream stream_;
    std::vector<std::int16_t> samples_;

    // The prompt standing now: which one (page and handler) and when its wait ends.
    bool in_prompt_ = false;
    float prompt_page_ = 0;
    bool prompt_last_ = false;
    console::Nanoseconds prompt_deadline_{0};
};

}  // namespace render
