/*
 * Lets the presenter wait without blocking the page. Both waits loop: they look at the key queue,
 * suspend in a JavaScript promise, and look again on waking, so an early wake does no harm. A quit
 * request leaves either wait as a QuitRequested exception.
 */
#include "backends/web/web_clock.h"

#include <emscripten.h>

#include <cmath>

// clang-format off
// Resolves after `milliseconds` on the page's timer.
EM_ASYNC_JS(void, page_sleep, (double milliseconds),
            { await new Promise(resolve => setTimeout(resolve, milliseconds)); });
// Resolves at the next key press or end request; no timer, no polling.
EM_ASYNC_JS(void, page_wait_for_key, (),
            { await new Promise(resolve => { Page.keyWaiter = resolve; }); });
// The resolver is cleared before it is called, so a second wake, or one with nobody waiting, does
// nothing.
EM_JS(void, page_wake_key_wait, (), {
    const resolve = Page.keyWaiter;
    Page.keyWaiter = null;
    if (resolve) resolve();
    // clang-format on
});

namespace backends::web {
namespace {

constexpr double nanoseconds_per_millisecond = 1e6;

}  // namespace

console::Nanoseconds WebClock::now() {
    return console::Nanoseconds(
        static_cast<std::int64_t>(emscripten_get_now() * nanoseconds_per_millisecond));
}

void WebClock::sleep_until(console::Nanoseconds deadline) {
    if (before_wait) before_wait(false);
    for (;;) {
        if (quit_requested(keys_)) throw console::QuitRequested{};
        const console::Nanoseconds left = deadline - now();
        if (left.count() <= 0) return;
        // Rounded up, since the timer counts whole milliseconds: 0.3 ms left would become 0 and
        // the loop would spin.
        page_sleep(std::ceil(static_cast<double>(left.count()) / nanoseconds_per_millisecond));
    }
}

void WebClock::wait_for_key() {
    if (before_wait) before_wait(true);
    for (;;) {
        // Looking before waiting finds a press queued earlier, whose wake had no resolver to call.
        const console::PressWait found = look_for_press(keys_);
        if (found == console::PressWait::quit) throw console::QuitRequested{};
        if (found == console::PressWait::press) return;
        page_wait_for_key();
    }
}

void WebClock::wake_key_wait() { page_wake_key_wait(); }

}  // namespace backends::web
