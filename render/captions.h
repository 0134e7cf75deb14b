#pragma once
// The captions of a rendered talk (--captions): each line of text a cue from the moment its
// typing starts until its page is cleared, written as WebVTT beside the video or GIF
// (talk.mp4 -> talk.vtt). Gathered on the presenter's thread as it types, written at the end.

#include <span>
#include <string>
#include <vector>

#include "presenter/presenter.h"

namespace render {

struct Cue {
    console::Nanoseconds start{0};
    console::Nanoseconds end{0};
    std::string text;   // UTF-8, escaped for WebVTT
    std::string plain;  // UTF-8 as shown
};

class CaptionLog final : public presenter::TypingLog {
public:
    void page_started(console::Nanoseconds at) override;
    void line_started(std::span<const console::GlyphIndex> line, console::Nanoseconds at) override;

    // The cues of pages `first` to `last`, on a recording that starts at `offset` of the
    // presentation and ends at `end` of its own.
    std::vector<Cue> cues(int first, int last, console::Nanoseconds offset,
                          console::Nanoseconds end) const;

private:
    struct Line {
        int page;
        console::Nanoseconds at;
        std::string text;
        std::string plain;
    };
    std::vector<console::Nanoseconds> page_starts_;  // [page - 1]
    std::vector<Line> lines_;
};

// The name beside `output` with .vtt for its ending.
std::string captions_path(const std::string& output);
// Writes the cues as a WebVTT file, whole or not at all; throws std::runtime_error.
void write_web_vtt(const std::string& path, const std::vector<Cue>& cues);

}  // namespace render
