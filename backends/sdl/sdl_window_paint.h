#pragma once
// Drawing the picture into the window: where the scaled picture lies, which of its rectangles
// changed, the colours as pixels, and painting rectangles, scaled, into an SDL surface of any
// pixel format. Pure apart from the surface written; the window's main thread calls it, tests
// call it on plain surfaces.

#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

#include "console/screen/text_screen.h"

namespace backends::sdl {

// How the picture is scaled: by the largest whole factor that fits (at least 1), or filling the
// target's height or width, whichever binds, at 4:3. Filling is sharp: each picture pixel
// becomes a square of the next whole factor above, and one linear step takes that down to the
// target, so only the pixels along a colour edge are mixed. At a whole factor both are the same.
enum class ScaleMode { whole, fill };

// The picture centred in the target; the rest of the target is the black border.
struct Placement {
    int scale = 1;  // the whole factor; filling, the factor before the linear step
    int left = 0;
    int top = 0;
    int width = console::picture_width;  // the picture's size in the target
    int height = console::picture_height;
};
Placement place_picture(int target_width, int target_height, ScaleMode mode = ScaleMode::whole);

// One pixel of a filled picture along one axis: it lies between the picture pixels `first` and
// `second` (the same one away from an edge), `weight` of fill_weight_one being the second's.
inline constexpr int fill_weight_one = 256;
struct FillStep {
    std::uint16_t first = 0;
    std::uint16_t second = 0;
    std::uint16_t weight = 0;
};

// Where and how the picture is painted into a target of `width` x `height` pixels at a
// surface's top left: the window's real size, which can be less than its surface while a window
// manager has not (or will not) give the window the size SDL asked for.
struct PictureLayout {
    int width = 0;
    int height = 0;
    ScaleMode mode = ScaleMode::whole;
    Placement at;
    std::vector<FillStep> columns;  // filling only: one for each column, row of the picture
    std::vector<FillStep> rows;     // in the target
};
PictureLayout lay_out_picture(int width, int height, ScaleMode mode);

// Picture pixels that differ between `shown` and `now`, as rectangles in picture coordinates:
// each run of consecutive changed rows is one rectangle spanning the union of their changed
// columns. Empty when the pictures are equal.
std::vector<SDL_Rect> changed_rects(const console::Picture& shown, const console::Picture& now);

// The text screen's changed region as rectangles in picture coordinates: each run of
// consecutive text rows with the same column span is one rectangle.
std::vector<SDL_Rect> region_rects(const console::ChangedRegion& region);

// A colour number as an opaque ARGB8888 pixel: the renderer's texture and the window's icon.
inline std::uint32_t argb_pixel(int colour) {
    constexpr std::uint32_t opaque = 0xff000000u;
    constexpr int red_shift = 16;
    constexpr int green_shift = 8;
    constexpr int colour_mask = 0x0f;  // a picture holds colour numbers 0-15
    const console::Rgb& rgb = console::colour_table[static_cast<std::size_t>(colour & colour_mask)];
    return opaque | (std::uint32_t{rgb.red} << red_shift) |
           (std::uint32_t{rgb.green} << green_shift) | rgb.blue;
}

// The 16 colours as the surface's pixel values (mapped once per surface format).
using SurfaceColours = std::array<Uint32, 16>;
SurfaceColours map_colours(const SDL_PixelFormat& format);

// Paints the picture rectangle `part` of `picture` as `layout` places it, and returns the
// rectangle of the surface it covered (clipped to the layout's target and the surface).
SDL_Rect paint_part(SDL_Surface& surface, const SurfaceColours& colours,
                    const PictureLayout& layout, const console::Picture& picture,
                    const SDL_Rect& part);
// The whole surface: the border black, the picture painted.
void paint_all(SDL_Surface& surface, const SurfaceColours& colours, const PictureLayout& layout,
               const console::Picture& picture);

}  // namespace backends::sdl
