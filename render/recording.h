#pragma once
// Where the renderer sends the presentation: the stretches of time with the picture they show,
// the tone output's samples and the prompts, in time order (Recording), and the recordings that
// make the renderer's output from them (OutputRecording: the pages as PNG, the GIF, the video).
// Each runs on the presenter's thread.

#include <cstdint>
#include <span>

#include "console/clock.h"
#include "console/screen/text_screen.h"

namespace render {

// Where the presentation goes. Every call comes in time order.
class Recording {
public:
    virtual ~Recording() = default;
    // The picture stays as it is from `from` up to `to`; `changed`: it may differ from the one
    // of the previous call.
    virtual void show(console::Nanoseconds from, console::Nanoseconds to,
                      const console::Picture& picture, bool changed) = 0;
    // The tone output's next samples, when wants_sound.
    virtual void sound(std::span<const std::int16_t> samples) = 0;
    // The next `samples` samples of the tone output are silent (the player is idle), when
    // wants_sound: a long still stretch comes as one call, whatever its length.
    virtual void silence(std::int64_t samples) = 0;
    virtual bool wants_sound() const { return false; }
    // A prompt has come up (`last`: the end-of-text prompt); the picture is what it shows.
    virtual void prompt(const console::Picture& picture, bool last) = 0;
    // The presentation is over, `picture` on the screen (its last show's).
    virtual void end(const console::Picture&) {}
};

// A recording that writes the renderer's output: its file is under its name, or its pages all
// written, once finish has returned; a recording dropped unfinished leaves nothing half-written.
class OutputRecording : public Recording {
public:
    // The presentation ended at `end` (on the recording's time): completes the output.
    virtual void finish(console::Nanoseconds end) = 0;
};

}  // namespace render
