#pragma once
// What an author asks of the whole recording: only pages first to last (--pages), moved to
// start at the first one's first picture and ending once the last one's prompt has stood, the
// last picture standing a while longer (--end-hold), and where each page starts (the video's
// chapters). Passes the rest on to the output's recording. Runs on the presenter's thread.

#include <memory>
#include <vector>

#include "render/recording_clock.h"

namespace render {

struct PageStart {
    int page = 1;
    console::Nanoseconds at{0};  // on the recording's time
};

class PageRange final : public Recording {
public:
    PageRange(Recording& inner, int first, int last);

    void show(console::Nanoseconds from, console::Nanoseconds to, const console::Picture& picture,
              bool changed) override;
    void sound(std::span<const std::int16_t> samples) override;
    void silence(std::int64_t samples) override;
    bool wants_sound() const override { return inner_.wants_sound(); }
    void prompt(const console::Picture& picture, bool last) override;
    void end(const console::Picture& picture) override;

    // False when the presentation never reached page `first`.
    bool started() const { return started_; }
    int pages_seen() const { return page_; }
    // The presentation's time of the recording's start.
    console::Nanoseconds offset() const { return offset_; }
    // The recording's end, given the presentation's; the last picture is first held `hold`
    // longer.
    console::Nanoseconds finish(console::Nanoseconds end, console::Nanoseconds hold);
    const std::vector<PageStart>& page_starts() const { return starts_; }

private:
    bool in_range() const { return page_ >= first_ && page_ <= last_; }

    Recording& inner_;
    int first_;
    int last_;
    int page_ = 1;  // the page on the screen
    bool started_ = false;
    bool done_ = false;
    console::Nanoseconds offset_{0};  // the presentation's time of the recording's 0
    console::Nanoseconds end_{0};     // once done, on the recording's time
    // After a prompt: its picture, until the screen shows anything else (the next page).
    std::unique_ptr<console::Picture> at_prompt_;
    // The recording's last picture, kept once the recording is over (the only copy of a picture
    // besides the prompts': the pictures typed in between go by untouched).
    std::unique_ptr<console::Picture> last_shown_;
    std::vector<PageStart> starts_;
};

}  // namespace render
