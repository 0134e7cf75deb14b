#pragma once
// Keeps one harmless X error from ending the program. Called on the main thread before SDL's
// video starts; only the SDL window backend uses it.

namespace console {

// To wake an event loop that waits, SDL sends a message to a window over a second connection
// to the X server. When the window is destroyed at that moment the server answers BadWindow,
// and Xlib's default answer to any error is to end the process. Installs, once, an error handler
// that drops exactly that error (a failed X_SendEvent to a window that is gone: there is nobody
// left to wake) and passes every other error on to the handler that was there before. SDL keeps
// it as the handler it falls back to, so it stays in force while SDL's video runs and after.
void ignore_stale_x11_wakeups();

}  // namespace console
