/*
 * Places the picture on an SDL surface, finds what changed in it and copies that over.
 * lay_out_picture fixes place and scale for one target size and map_colours the pixel values for
 * one format, so each must be made again when its input changes. changed_rects and region_rects
 * reduce a change to rectangles in picture pixels; paint_part takes such a rectangle and returns
 * the one it covered in surface pixels, handing over to paint_filled_part when the layout has fill
 * steps. paint_all also blackens the margins, which paint_part leaves alone.
 */
#include "backends/sdl/sdl_window_paint.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "backends/sdl/sdl_window_fill.h"

namespace backends::sdl {
namespace {

// Used as a mask, it also keeps any byte within the 16 entries of a colour table.
constexpr std::uint8_t colour_mask = 0x0f;  // a picture holds colour numbers 0-15
constexpr int bits_per_byte = 8;
constexpr int largest_pixel_bytes = 4;

// One pixel value as the bytes it occupies in the surface's memory: a 1, 2 or 4 byte pixel is
// a native integer, a 3 byte one is stored in the machine's byte order as well.
using PixelBytes = std::array<std::uint8_t, largest_pixel_bytes>;
PixelBytes pixel_bytes(Uint32 value, int bytes) {
    // Bytes beyond the pixel's size stay zero, and scale_row_bytes does not copy them.
    PixelBytes out{};
    for (int i = 0; i < bytes; ++i) {
        const int shift = SDL_BYTEORDER == SDL_LIL_ENDIAN ? i : bytes - 1 - i;
        out[static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(value >> (shift * bits_per_byte));
    }
    return out;
}

const std::uint8_t* picture_row(const console::Picture& picture, int y) {
    return picture.data() + static_cast<std::ptrdiff_t>(y) * console::picture_width;
}

// Writes `count` picture pixels from `source`, each `scale` times, as pixels of type P.
template <typename P>
void scale_row(std::uint8_t* line, const std::uint8_t* source, int count, int scale,
               const SurfaceColours& colours) {
    // `line` must be aligned for P. paint_part passes the start of its own row buffer, not an
    // address inside the surface.
    P* out = reinterpret_cast<P*>(line);
    for (int x = 0; x < count; ++x) {
        const P value = static_cast<P>(colours[source[x] & colour_mask]);
        for (int k = 0; k < scale; ++k) *out++ = value;
    }
}

void scale_row_bytes(std::uint8_t* line, const std::uint8_t* source, int count, int scale,
                     const SurfaceColours& colours, int bytes) {
    // The 16 colours are split into bytes once for the row, so the loop over the pixels only
    // copies.
    std::array<PixelBytes, 16> patterns{};
    for (std::size_t c = 0; c < patterns.size(); ++c) patterns[c] = pixel_bytes(colours[c], bytes);
    for (int x = 0; x < count; ++x) {
        const PixelBytes& value = patterns[source[x] & colour_mask];
        for (int k = 0; k < scale; ++k, line += bytes) std::memcpy(line, value.data(), bytes);
    }
}

}  // namespace

Placement place_picture(int target_width, int target_height, ScaleMode mode) {
    Placement placement;
    // The largest factor at which both sides fit: 1920x1080 gives min(3, 2) = 2. A target below
    // the picture's size would give 0; with 1 the picture is cut instead, and the divisions by
    // scale in paint_part stay valid.
    placement.scale = std::max(1, std::min(target_width / console::picture_width,
                                           target_height / console::picture_height));
    placement.width = console::picture_width * placement.scale;
    placement.height = console::picture_height * placement.scale;
    if (mode == ScaleMode::fill) {
        // The binding side is the target's; the other follows at 4:3, rounded.
        const long wide = long{target_width} * console::picture_height;
        // Multiplying crosswise compares the two shapes without fractions. For 1920x1080, 921600
        // against 691200 means the height binds, and the width becomes (691200 + 240) / 480 =
        // 1440.
        const long tall = long{target_height} * console::picture_width;
        const int width =
            wide >= tall
                ? static_cast<int>((tall + console::picture_height / 2) / console::picture_height)
                : target_width;
        const int height =
            wide >= tall
                ? target_height
                : static_cast<int>((wide + console::picture_width / 2) / console::picture_width);
        // Filling must gain on both sides. 1280x1000 would fill to 1280x960, which is factor 2
        // already, and a target smaller than the picture keeps scale 1 and is cut.
        if (width > placement.width && height > placement.height) {
            placement.width = width;
            placement.height = height;
            // Rounded up, so that fill_steps always scales down from the enlarged picture:
            // 1440x1080 gives 3, that is 1920x1440 taken down.
            placement.scale =
                std::max((width + console::picture_width - 1) / console::picture_width,
                         (height + console::picture_height - 1) / console::picture_height);
        }
    }
    // Negative when the target is smaller than the picture: a width of 500 gives -70, so both
    // sides are cut alike.
    placement.left = (target_width - placement.width) / 2;
    placement.top = (target_height - placement.height) / 2;
    return placement;
}

// Each run of consecutive differing rows becomes one rectangle, widened to hold the changes of all
// its rows. Changes at 5-8 in row 10 and 3-6 in row 11 give x 3, y 10, width 6, height 2. Equal
// pictures give an empty list.
std::vector<SDL_Rect> changed_rects(const console::Picture& shown, const console::Picture& now) {
    std::vector<SDL_Rect> rects;
    bool in_band = false;
    for (int y = 0; y < console::picture_height; ++y) {
        const std::uint8_t* a = picture_row(shown, y);
        const std::uint8_t* b = picture_row(now, y);
        if (std::memcmp(a, b, console::picture_width) == 0) {
            in_band = false;
            continue;
        }
        // The rows are known to differ, so both scans stop inside the row without a bounds check.
        int first = 0;
        while (a[first] == b[first]) ++first;
        int last = console::picture_width - 1;
        while (a[last] == b[last]) --last;
        if (!in_band) {
            rects.push_back(SDL_Rect{first, y, last + 1 - first, 1});
            in_band = true;
            continue;
        }
        SDL_Rect& band = rects.back();
        // The right edge is taken before band.x moves, as it is derived from the old x and width.
        const int right = std::max(band.x + band.w, last + 1);
        band.x = std::min(band.x, first);
        band.w = right - band.x;
        band.h = y + 1 - band.y;
    }
    return rects;
}

// Unlike changed_rects, this never widens a rectangle: text rows are joined only when their spans
// are identical, and a different span starts a new one.
std::vector<SDL_Rect> region_rects(const console::ChangedRegion& region) {
    std::vector<SDL_Rect> rects;
    bool in_band = false;
    for (int row = 0; row < console::text_rows; ++row) {
        const console::ChangedRegion::Span& span = region.rows[static_cast<std::size_t>(row)];
        if (span.left >= span.right) {
            // Without this, an equal span below the gap would lengthen the rectangle above it,
            // which would then end a row too early.
            in_band = false;
            continue;
        }
        const int width = span.right - span.left;
        if (in_band && rects.back().x == span.left && rects.back().w == width) {
            rects.back().h += console::cell_height;
            continue;
        }
        rects.push_back(
            SDL_Rect{span.left, row * console::cell_height, width, console::cell_height});
        in_band = true;
    }
    return rects;
}

// The result is indexed by colour number and holds only for this format.
SurfaceColours map_colours(const SDL_PixelFormat& format) {
    SurfaceColours colours{};
    for (std::size_t c = 0; c < colours.size(); ++c)
        colours[c] = SDL_MapRGB(&format, console::colour_table[c].red,
                                console::colour_table[c].green, console::colour_table[c].blue);
    return colours;
}

PictureLayout lay_out_picture(int width, int height, ScaleMode mode) {
    PictureLayout layout;
    layout.width = width;
    layout.height = height;
    layout.mode = mode;
    layout.at = place_picture(width, height, mode);
    // The width alone tells the two cases apart: at 4:3, a filled width that is a whole multiple
    // would bring a whole-multiple height, and place_picture keeps the whole factor then. Empty
    // steps mark the whole-factor case for paint_part.
    if (layout.at.width != console::picture_width * layout.at.scale) {
        layout.columns = fill_steps(console::picture_width, layout.at.width, layout.at.scale);
        layout.rows = fill_steps(console::picture_height, layout.at.height, layout.at.scale);
    }
    return layout;
}

SDL_Rect paint_part(SDL_Surface& surface, const SurfaceColours& colours,
                    const PictureLayout& layout, const console::Picture& picture,
                    const SDL_Rect& part) {
    if (!layout.columns.empty()) return paint_filled_part(surface, colours, layout, picture, part);
    const Placement& at = layout.at;
    const int target_width = std::min(surface.w, layout.width);
    const int target_height = std::min(surface.h, layout.height);
    // Only a target smaller than the picture (scale 1) cuts it; its cut-off pixels are skipped.
    const int visible_left = at.left < 0 ? (at.scale - 1 - at.left) / at.scale : 0;
    // With a 500x400 target the picture starts at -70, -40, so columns 70 to 569 and rows 40 to
    // 439 remain.
    const int visible_top = at.top < 0 ? (at.scale - 1 - at.top) / at.scale : 0;
    // Rounded down: the copying below writes whole blocks of scale by scale, so a picture pixel
    // that fits only in part is left out.
    const int visible_right = std::min(console::picture_width, (target_width - at.left) / at.scale);
    const int visible_bottom =
        std::min(console::picture_height, (target_height - at.top) / at.scale);
    const int x0 = std::max(part.x, visible_left);
    const int y0 = std::max(part.y, visible_top);
    const int x1 = std::min(part.x + part.w, visible_right);
    const int y1 = std::min(part.y + part.h, visible_bottom);
    if (x0 >= x1 || y0 >= y1) return SDL_Rect{0, 0, 0, 0};

    const int bytes = surface.format->BytesPerPixel;
    const int count = x1 - x0;
    // A picture row is widened once into this buffer and then copied to `scale` surface rows.
    std::vector<std::uint8_t> line(static_cast<std::size_t>(count * at.scale * bytes));
    const bool locked = SDL_MUSTLOCK(&surface) && SDL_LockSurface(&surface) == 0;
    // Read after the lock, as SDL promises a valid pixel pointer for such surfaces only while they
    // are locked.
    auto* pixels = static_cast<std::uint8_t*>(surface.pixels);
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* source = picture_row(picture, y) + x0;
        switch (bytes) {
            case 1:
                scale_row<Uint8>(line.data(), source, count, at.scale, colours);
                break;
            case 2:
                scale_row<Uint16>(line.data(), source, count, at.scale, colours);
                break;
            case 4:
                scale_row<Uint32>(line.data(), source, count, at.scale, colours);
                break;
            default:
                scale_row_bytes(line.data(), source, count, at.scale, colours, bytes);
        }
        // Neither offset can be negative, since x0 and y0 start at the first visible picture
        // pixel.
        std::uint8_t* target = pixels +
                               static_cast<std::ptrdiff_t>(at.top + y * at.scale) * surface.pitch +
                               static_cast<std::ptrdiff_t>(at.left + x0 * at.scale) * bytes;
        for (int k = 0; k < at.scale; ++k, target += surface.pitch)
            std::memcpy(target, line.data(), line.size());
    }
    if (locked) SDL_UnlockSurface(&surface);
    return SDL_Rect{at.left + x0 * at.scale, at.top + y0 * at.scale, count * at.scale,
                    (y1 - y0) * at.scale};
}

void paint_all(SDL_Surface& surface, const SurfaceColours& colours, const PictureLayout& layout,
               const console::Picture& picture) {
    // Clears what an earlier layout may have left around the picture; it comes first because it
    // covers the picture's place too.
    SDL_FillRect(&surface, nullptr, SDL_MapRGB(surface.format, 0, 0, 0));
    paint_part(surface, colours, layout, picture,
               SDL_Rect{0, 0, console::picture_width, console::picture_height});
}

}  // namespace backends::sdl
