/*
 * Follows the presentation by its prompts: each prompt's picture is remembered, and the first
 * changed picture that differs from it counts as the next page. Calls for pages in the range go on
 * to the inner recording, with times shifted by the first kept moment. When the last page's prompt
 * gives way, show throws RecordingOver; later shows, sounds and prompts are dropped, and finish
 * uses the stored end.
 */
#include "render/page_range.h"

namespace render {

PageRange::PageRange(Recording& inner, int first, int last)
    : inner_(inner), first_(first), last_(last) {}

void PageRange::show(console::Nanoseconds from, console::Nanoseconds to,
                     const console::Picture& picture, bool changed) {
    if (done_) return;
    // `changed` only says the picture may differ, so the pixels themselves decide.
    if (at_prompt_ && changed && picture != *at_prompt_) {
        // ENTER has cleared the screen: the next page begins.
        ++page_;
        if (page_ > last_ && started_) {
            // The last page's prompt is the recording's last picture.
            last_shown_ = std::move(at_prompt_);
            done_ = true;
            end_ = from - offset_;
            throw RecordingOver{};
        }
        at_prompt_.reset();
        // The first kept page is entered further down instead, once offset_ is known.
        if (in_range() && started_) starts_.push_back({page_, from - offset_});
    }
    if (!in_range()) return;
    if (!started_) {
        started_ = true;
        offset_ = from;
        // The inner recording has had no picture yet, so this one must count as new.
        changed = true;
        starts_.push_back({page_, console::Nanoseconds(0)});
    }
    inner_.show(from - offset_, to - offset_, picture, changed);
}

void PageRange::sound(std::span<const std::int16_t> samples) {
    if (started_ && !done_ && in_range()) inner_.sound(samples);
}

void PageRange::silence(std::int64_t samples) {
    if (started_ && !done_ && in_range()) inner_.silence(samples);
}

void PageRange::prompt(const console::Picture& picture, bool last) {
    if (done_) return;
    if (in_range()) inner_.prompt(picture, last);
    at_prompt_ = std::make_unique<console::Picture>(picture);
}

void PageRange::end(const console::Picture& picture) {
    if (started_ && !done_) last_shown_ = std::make_unique<console::Picture>(picture);
}

console::Nanoseconds PageRange::finish(console::Nanoseconds end, console::Nanoseconds hold) {
    // end_ is already on the recording's time, `end` is not: with an offset of 5 s, an end at 12 s
    // gives 7 s.
    const console::Nanoseconds kept = done_ ? end_ : end - offset_;
    if (hold.count() <= 0 || !started_ || !last_shown_) return kept;
    inner_.show(kept, kept + hold, *last_shown_, false);
    return kept + hold;
}

}  // namespace render
