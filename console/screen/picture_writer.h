#pragma once
// How the presenter thread changes the text screen's pixels: under the picture lock, the display
// told once the lock is gone, and only when pixels took a new colour. Used by the text screen's
// printing and by the figures, on the presenter thread (opening the screen clears the picture
// by hand, under the same lock).

#include <mutex>

#include "console/screen/text_screen.h"

namespace console {

// The lock is taken on the first change and dropped by publish (printing publishes around
// the waits of byte 7) or at the end of the writer's life.
class PictureWriter {
public:
    explicit PictureWriter(TextScreen& screen)
        : screen_(screen), lock_(screen.picture_mutex, std::defer_lock) {}
    PictureWriter(const PictureWriter&) = delete;
    PictureWriter& operator=(const PictureWriter&) = delete;
    ~PictureWriter() { publish(); }

    // The screen, its picture lock held, for a change of its pixels.
    TextScreen& change() {
        if (!lock_.owns_lock()) lock_.lock();
        changed_ = true;
        return screen_;
    }

    // Redrawing what a cell already showed changes nothing the display needs to hear of.
    void publish() {
        if (changed_) changed_ = !region_is_empty(screen_.changed);
        if (lock_.owns_lock()) lock_.unlock();
        if (changed_) screen_.port.picture_changed();
        changed_ = false;
    }

private:
    TextScreen& screen_;
    std::unique_lock<std::mutex> lock_;
    bool changed_ = false;
};

}  // namespace console
