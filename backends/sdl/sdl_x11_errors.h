#pragma once
// The X server's errors as the program answers them: one harmless error is dropped, and every
// other one, like the loss of the connection itself, ends the program the orderly way instead
// of Xlib's default (an exit that skips the program's end). Installed by the SDL window backend
// on the main thread before SDL's video starts; the handlers run on whichever thread made the
// failing X call.

#include <functional>

#include "console/keys/key_queue.h"

namespace backends::sdl {

// To wake an event loop that waits, SDL sends a message to a window over a second connection
// to the X server. When the window is destroyed at that moment the server answers BadWindow,
// and Xlib's default answer to any error is to end the process. Installs, once, an error handler
// that drops exactly that error (a failed X_SendEvent to a window that is gone: there is nobody
// left to wake) and hands every other error to the display watch below. SDL keeps it as the
// handler it falls back to, so it stays in force while SDL's video runs and after.
void ignore_stale_x11_wakeups();

// Any other X error (the window destroyed by another client), or the connection lost (the
// server gone): the display counts as lost and the program is asked to end through `keys`. An
// error lets the X call return, and the program ends as after a quit request. A lost connection
// lets no X call return: on the main thread `end_after_lost_connection` runs (it must not
// return: it ends the process once the presenter has ended); any other thread waits there for
// the end. Main thread, before SDL's video starts.
void watch_for_lost_display(console::KeyQueue& keys,
                            std::function<void()> end_after_lost_connection);
bool display_lost();
// One line, ended by a line feed, for the standard error.
const char* lost_display_reason();

}  // namespace backends::sdl
