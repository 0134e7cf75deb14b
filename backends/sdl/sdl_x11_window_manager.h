#pragma once
// Whether a window manager runs on the window's X display that can grant full screen. Without
// one (a bare X server) SDL's full screen only changes SDL's idea of the window's size, not
// the window, so the window backend covers the screen with the window itself. Main thread.

#include <SDL.h>

namespace console {

// True when the window is not on X11 (SDL's full screen is then the system's) or when a window
// manager announces full-screen support on its display.
bool full_screen_granted(SDL_Window* window);

}  // namespace console
