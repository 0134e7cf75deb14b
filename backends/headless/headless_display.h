#pragma once
// A display backend for tests: nothing is shown, the picture stays in the TextScreen, and every
// request of the screen is counted so a test can see what the console asked for. Used on the
// presenter thread (the test's thread); the counts are atomic so another thread may read them.

#include <atomic>
#include <functional>

#include "console/screen/screen_port.h"

namespace backends::headless {

class HeadlessDisplay final : public console::ScreenPort {
public:
    // What provide_screen answers; false plays a machine without a usable display.
    std::atomic<bool> screen_available{true};

    std::atomic<int> provide_count{0};
    std::atomic<int> give_back_count{0};
    std::atomic<int> clear_terminal_count{0};
    std::atomic<int> picture_changed_count{0};
    std::atomic<int> beep_count{0};

    // Called by picture_changed once it has counted, on the presenter thread: for a test that
    // follows every change of the picture.
    std::function<void()> on_picture_changed;
    // Called by beep once it has counted: a test may sound the beep as the desktop does.
    std::function<void()> on_beep;

    bool provide_screen() override;
    void give_back_screen() override;
    void clear_terminal() override;
    void picture_changed() override;
    void beep() override;
};

}  // namespace backends::headless
