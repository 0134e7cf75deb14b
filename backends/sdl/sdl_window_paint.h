#pragma once
// Drawing the picture into the window: where the whole-factor scaled picture lies, which of its
// rectangles changed, the colours as pixels, and painting rectangles, scaled, into an SDL surface
// of any pixel format. Pure apart from the surface written; the window's main thread calls it,
// tests call it on plain surfaces.

#include <SDL.h>

#include <array>
#include <cstdint>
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

// A colour number as an opaque ARGB8888 pixel: the renderer's texture and the window's icon.
inline std::uint32_t argb_pixel(int colour) {
    constexpr std::uint32_t opaque = 0xff000000u;
    constexpr int red_shift = 16;
    constexpr int green_shift = 8;
    constexpr int colour_mask = 0x0f;  // a picture holds colour numbers 0-15
    const Rgb& rgb = colour_table[static_cast<std::size_t>(colour & colour_mask)];
    return opaque | (std::uint32_t{rgb.red} << red_shift) |
           (std::uint32_t{rgb.green} << green_shift) | rgb.blue;
}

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
