/*
 * Reads steady time and offers two waits on the key queue that a quit request ends by throwing
 * QuitRequested.
 */
#include "console/backend/system_clock.h"

#include <mutex>

namespace console {

Nanoseconds SystemClock::now() {
    return std::chrono::duration_cast<Nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

void SystemClock::sleep_until(Nanoseconds deadline) {
    const std::chrono::steady_clock::time_point until(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(deadline));
    std::unique_lock lock(keys_.mutex);
    // Keys do not cut the sleep short; a deadline already past still checks for quit.
    keys_.changed.wait_until(lock, until, [&] { return keys_.quit_requested; });
    if (keys_.quit_requested) throw QuitRequested{};
}

void SystemClock::wait_for_key() {
    std::unique_lock lock(keys_.mutex);
    keys_.changed.wait(lock, [&] { return keys_.quit_requested || keys_.count > 0; });
    // Quit wins even when keys are queued.
    if (keys_.quit_requested) throw QuitRequested{};
}

}  // namespace console
