#pragma once
// Whether a window manager runs on the window's X display that can grant full screen, and the
// window's real size there. Without a window manager (a bare X server) SDL's full screen only
// changes SDL's idea of the window's size, not the window, so the window backend covers the
// screen with the window itself. Main thread.

#include <SDL.h>

namespace backends::sdl {

// True when the window is not on X11 (SDL's full screen is then the system's) or when a window
// manager announces full-screen support on its display.
bool full_screen_granted(SDL_Window* window);

// The window's size in pixels as the window system has it now, which is not always SDL's idea
// of it: on X11 asked of the server (a round trip), elsewhere SDL's.
SDL_Point real_window_size(SDL_Window* window);

}  // namespace backends::sdl
