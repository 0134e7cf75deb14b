#include "render/recording_clock.h"

#include <algorithm>
#include <cstdio>

#include "common/language_in_use.h"
#include "console/keys/named_keys.h"
#include "console/tones/sound_port.h"
#include "console/tones/tone_player.h"
#include "console/tones/tone_service.h"

namespace render {
namespace {

constexpr std::size_t samples_per_call = 4096;
constexpr console::Nanoseconds tick_length = console::tick_period.rounded_up();

}  // namespace

std::int64_t sample_at(console::Nanoseconds at) {
    // The live presenter's clock counts its samples the same way (console/tones/sound_port.h).
    return console::rendered_sample_at(at);
}

RecordingClock::RecordingClock(console::KeyQueue& keys, console::ToneService& tones,
                               const backends::headless::HeadlessDisplay& display,
                               const console::TextScreen& screen, Recording& recording)
    : keys_(keys),
      tones_(tones),
      display_(display),
      screen_(screen),
      recording_(recording),
      samples_(samples_per_call) {
    stream_.sample_rate = sound_rate;
    tones_.port = this;
}

void RecordingClock::advance_to(console::Nanoseconds to) {
    if (to <= now_) return;
    const int changes = display_.picture_changed_count.load(std::memory_order_relaxed);
    recording_.show(now_, to, screen_.picture, changes != changes_seen_);
    changes_seen_ = changes;
    // The player's ticks run between the samples, so whatever the presenter started at `now_`
    // is heard from the sample of `now_` on.
    const std::int64_t end = sample_at(to);
    if (!console::player_active(tones_) && samples_done_ < end) {
        // An idle player's ticks change nothing and it sounds nothing, and only the presenter,
        // waiting here, can start it: the stretch is silence, at no cost for its length. (The
        // tick count restarts with the player's next start.)
        if (recording_.wants_sound()) recording_.silence(end - samples_done_);
        samples_done_ = end;
    }
    if (!recording_.wants_sound() && samples_done_ < end) {
        console::run_tone_ticks(tones_, stream_, static_cast<std::uint64_t>(end - samples_done_));
        samples_done_ = end;
    }
    while (samples_done_ < end) {
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::int64_t>(end - samples_done_, samples_per_call));
        const std::span<std::int16_t> out(samples_.data(), count);
        console::render_tones(tones_, stream_, out);
        recording_.sound(out);
        samples_done_ += static_cast<std::int64_t>(count);
    }
    now_ = to;
}

std::optional<console::ScriptedKey> RecordingClock::next_key_by(console::Nanoseconds until) {
    if (live_) {
        std::optional<console::ScriptedKey> key = live_->next_by(
            until, now_,
            [this, until](console::Nanoseconds known) { advance_to(std::min(known, until)); });
        // Asked to end: here, as a closed window ends a talk.
        if (live_end_signal() != 0) throw console::QuitRequested{};
        return key;
    }
    if (next_key_ < script_.size() && script_[next_key_].at <= until) return script_[next_key_];
    return std::nullopt;
}

void RecordingClock::press_next_key(const console::ScriptedKey& key) {
    if (live_) {
        live_->take();
        if (key.at < now_ && !late_key_told_) {
            late_key_told_ = true;
            char late[32];
            std::snprintf(late, sizeof late, "%.1f",
                          static_cast<double>((now_ - key.at).count()) / 1e9);
            const std::string told = common::message(
                "a key came %s s after its moment; from it on the video may differ from a "
                "replay of the recording",
                {late});
            std::fprintf(stderr, "sunvarolmi-render: %s\n", told.c_str());
        }
    } else {
        ++next_key_;
    }
    advance_to(std::max(now_, key.at));
    console::push_key(keys_, key.press);
}

void RecordingClock::sleep_until(console::Nanoseconds deadline) {
    in_prompt_ = false;
    for (;;) {
        if (console::quit_requested(keys_)) throw console::QuitRequested{};
        // The keys of one moment that the queue can't hold wait in the script for room, in
        // their order, as the live presenter's clock keeps them.
        if (console::keys_waiting(keys_) >= console::key_queue_capacity) break;
        const std::optional<console::ScriptedKey> key = next_key_by(deadline);
        if (!key) break;
        if (console::ends_talk_inside(*key, now_, deadline)) {
            if (live_) {
                live_->take();
            } else {
                ++next_key_;
            }
            advance_to(key->at);
            throw console::QuitRequested{};
        }
        press_next_key(*key);
    }
    advance_to(deadline);
}

void RecordingClock::wait_for_tick() { sleep_until(now_ + tick_length); }

void RecordingClock::wait_for_key() {
    for (;;) {
        const console::PressWait found = console::look_for_press(keys_);
        if (found == console::PressWait::quit) throw console::QuitRequested{};
        if (found == console::PressWait::press) return;
        // A black screen or a held page is no prompt: it stands until the script's next key.
        if (presenter_ && presenter_->book.holding) {
            const std::optional<console::ScriptedKey> key =
                next_key_by(console::Nanoseconds::max());
            if (!key) throw RecordingOver{};
            press_next_key(*key);
            continue;
        }
        // The page prompts are waited for in the page loop, the end-of-text prompt (and the
        // missing-file screen) in a handler.
        const bool last = presenter_ && presenter_->trap.in_handler;
        const float page = presenter_ ? presenter_->state.page : 0;
        if (!in_prompt_ || page != prompt_page_ || last != prompt_last_) {
            in_prompt_ = true;
            prompt_page_ = page;
            prompt_last_ = last;
            prompt_deadline_ = now_ + page_wait_;
            recording_.prompt(screen_.picture, last);
        }
        const std::optional<console::ScriptedKey> key =
            next_key_by(prompts_wait_for_script_ ? console::Nanoseconds::max() : prompt_deadline_);
        if (key) {
            press_next_key(*key);
            continue;
        }
        advance_to(prompt_deadline_);
        if (prompt_last_) throw RecordingOver{};
        console::push_key(keys_, console::return_press);
    }
}

}  // namespace render
