/*
 * Reads time from the steady clock and waits on the key queue, where a quit request leaves either
 * wait as a thrown QuitRequested.
 */
#include "backends/posix/system_clock.h"

namespace backends::posix {

console::Nanoseconds SystemClock::now() {
    return std::chrono::duration_cast<console::Nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

void SystemClock::sleep_until(console::Nanoseconds deadline) {
    // A deadline counts from the steady clock's epoch, as now() does, so no offset is added.
    const std::chrono::steady_clock::time_point until(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(deadline));
    if (screen_) screen_->presenter_waits();
    if (wait_for_quit_until(keys_, until)) throw console::QuitRequested{};
}

void SystemClock::wait_for_key() {
    if (screen_) screen_->presenter_waits();
    if (console::wait_for_press_or_quit(keys_)) throw console::QuitRequested{};
}

}  // namespace backends::posix
