#pragma once
// The picture's layout for the window's real size, kept by the ways that paint it themselves
// (the window surface and the Wayland buffers). Main thread only.

#include <SDL.h>

#include "backends/sdl/sdl_window_paint.h"

namespace backends::sdl {

struct RealLayout {
    bool size_unknown = true;
    SDL_Point size{};  // the window's size as the window system has it
    PictureLayout layout;
};

// The layout for the window's real size now, within a surface (or buffer) of `surface_pixels`;
// true when it changed, and with it where every pixel of the picture goes.
bool update_layout(RealLayout& real, SDL_Window* window, SDL_Point surface_pixels, ScaleMode mode);

}  // namespace backends::sdl
