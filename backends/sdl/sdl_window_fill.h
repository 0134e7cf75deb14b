#pragma once
// The filled picture's painting, beside the whole-factor one of sdl_window_paint.cpp: the steps
// of each axis and the painting of a rectangle through them. Pure apart from the surface
// written; main thread and tests, through sdl_window_paint.h.

#include <SDL.h>

#include <vector>

#include "backends/sdl/sdl_window_paint.h"

namespace backends::sdl {

// The `target` pixels of one axis that show `source` picture pixels, each made `scale` pixels
// first and the whole taken down to `target` linearly, sampled at each pixel's centre.
std::vector<FillStep> fill_steps(int source, int target, int scale);

// paint_part for a layout with fill steps.
SDL_Rect paint_filled_part(SDL_Surface& surface, const SurfaceColours& colours,
                           const PictureLayout& layout, const console::Picture& picture,
                           const SDL_Rect& part);

}  // namespace backends::sdl
