/*
 * A process-wide Xlib error filter swallows one kind of error and forwards the others to its
 * predecessor.
 */
#include "console/backend/sdl_x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <mutex>

namespace console {
namespace {

XErrorHandler earlier_handler = nullptr;

int drop_stale_wakeups(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    return earlier_handler != nullptr ? earlier_handler(display, error) : 0;
}

}  // namespace

void ignore_stale_x11_wakeups() {
    static std::once_flag installed;
    // A second install would save this filter as its own predecessor, and forwarding would recurse
    // without end.
    std::call_once(installed, [] { earlier_handler = XSetErrorHandler(drop_stale_wakeups); });
}

}  // namespace console
