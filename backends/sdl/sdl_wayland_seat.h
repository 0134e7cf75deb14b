#pragma once
// SDL 2.26's Wayland video crashes at start-up on a compositor that offers no seat (weston's
// headless back end, a kiosk compositor without input): it takes the keyboard's key map for
// granted. The window then goes through Xwayland where there is one. No SDL type appears here.

#include <string>

namespace backends::sdl {

// Before SDL's video starts, on the main thread: when SDL would take native Wayland and the
// compositor offers no wl_seat, tells SDL to take X11 (Xwayland) if an X display is named;
// without one, returns the reason the window cannot open. Empty when SDL may go on as it would.
std::string steer_clear_of_seatless_wayland();

}  // namespace backends::sdl
