#pragma once
// --mirror: every picture passed on flipped left to right, for teleprompter glass; the sound and
// the times as they are. On the presenter's thread, as every recording.

#include "console/screen/picture_mirror.h"
#include "render/recording.h"

namespace render {

class MirrorRecording final : public Recording {
public:
    explicit MirrorRecording(Recording& inner) : inner_(inner) {}
    void show(console::Nanoseconds from, console::Nanoseconds to, const console::Picture& picture,
              bool changed) override {
        if (changed) flipped_ = console::mirrored(picture);
        inner_.show(from, to, flipped_, changed);
    }
    void sound(std::span<const std::int16_t> samples) override { inner_.sound(samples); }
    void silence(std::int64_t samples) override { inner_.silence(samples); }
    bool wants_sound() const override { return inner_.wants_sound(); }
    void prompt(const console::Picture& picture, bool last) override {
        inner_.prompt(console::mirrored(picture), last);
    }
    void end(const console::Picture& picture) override { inner_.end(console::mirrored(picture)); }

private:
    Recording& inner_;
    console::Picture flipped_{};
};

}  // namespace render
