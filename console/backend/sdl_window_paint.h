#pragma once
// Drawing the picture into the window: where a whole-factor scaled picture lies in a target of
// a given pixel size, which rectangles of the picture changed since the copy last shown, and
// painting picture rectangles, scaled, into an SDL surface of any pixel format. Pure apart
// from the surface written; the window's main thread calls it, tests call it on plain surfaces.

#include <SDL.h>

#include <array>
#include <vector>

#include "console/text_screen.h"

namespace console {

// The picture scaled by the largest whole factor that fits (at least 1), centred; the rest of
// the target is the black border.
struct Placement {
    int scale = 1;
    int left = 0;
    int top = 0;
};
Placement place_picture(int target_width, int target_height);

// Picture pixels that differ between `shown` and `now`, as rectangles in picture coordinates:
// each run of consecutive changed rows is one rectangle spanning the union of their changed
// columns. Empty when the pictures are equal.
std::vector<SDL_Rect> changed_rects(const Picture& shown, const Picture& now);

// The text screen's changed region as rectangles in picture coordinates: each run of
// consecutive text rows with the same column span is one rectangle.
std::vector<SDL_Rect> region_rects(const ChangedRegion& region);

// The 16 colours as the surface's pixel values (mapped once per surface format).
using SurfaceColours = std::array<Uint32, 16>;
SurfaceColours map_colours(const SDL_PixelFormat& format);

// Paints the picture rectangle `part` of `picture`, scaled and placed for `surface`'s size,
// and returns the rectangle of the surface it covered (clipped to the surface).
SDL_Rect paint_part(SDL_Surface& surface, const SurfaceColours& colours, const Picture& picture,
                    const SDL_Rect& part);
// The whole surface: the border black, the picture painted.
void paint_all(SDL_Surface& surface, const SurfaceColours& colours, const Picture& picture);

}  // namespace console
