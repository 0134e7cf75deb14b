/*
 * Paints the picture at sizes that are no whole multiple of it, mixing neighbouring picture pixels
 * linearly in whole-number arithmetic. fill_steps works out ahead of painting which two picture
 * pixels each target pixel of an axis shows and in what proportion; the layout carries these
 * tables. paint_filled_part uses them to turn a rectangle of the picture into the run of target
 * pixels that show it, and writes each as a ready colour or as a mix of four. The colours passed
 * in must have been mapped for the surface's own format.
 */
#include "backends/sdl/sdl_window_fill.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace backends::sdl {
namespace {

constexpr std::uint8_t colour_mask = 0x0f;  // a picture holds colour numbers 0-15
// The two change together: fill_steps shifts by weight_bits and masks with fill_weight_one - 1.
constexpr int weight_bits = 8;              // fill_weight_one is 1 << weight_bits
constexpr int bits_per_byte = 8;
constexpr int largest_pixel_bytes = 4;

// A mixed colour as the surface's pixel value: straight from the channels for the usual 32-bit
// formats with 8 bits a channel, through SDL for any other.
struct PixelMaker {
    // Held by reference, so the format must outlive the maker; paint_filled_part makes one per
    // call from the surface's format.
    const SDL_PixelFormat& format;
    bool eight_bit_channels;

    // A loss of zero means the channel keeps all its 8 bits, so make can shift it into place
    // without dropping any.
    explicit PixelMaker(const SDL_PixelFormat& f)
        : format(f),
          eight_bit_channels(f.BytesPerPixel == largest_pixel_bytes && f.Rloss == 0 &&
                             f.Gloss == 0 && f.Bloss == 0) {}
    Uint32 make(Uint32 red, Uint32 green, Uint32 blue) const {
        // Amask makes the pixel opaque where the format has alpha. Each channel must be 0-255, or
        // it would spill into its neighbour.
        if (eight_bit_channels)
            return (red << format.Rshift) | (green << format.Gshift) | (blue << format.Bshift) |
                   format.Amask;
        return SDL_MapRGB(&format, static_cast<Uint8>(red), static_cast<Uint8>(green),
                          static_cast<Uint8>(blue));
    }
};

// The four picture pixels around a target pixel, mixed by its two weights.
Uint32 mixed_pixel(const PixelMaker& maker, const std::array<std::uint8_t, 4>& corner, int across,
                   int down) {
    // The weights add up to 256 * 256 = 65536. With across 107 and down 0 they are 38144, 27392, 0
    // and 0: only the upper pair counts.
    const std::array<int, 4> weight = {(fill_weight_one - across) * (fill_weight_one - down),
                                       across * (fill_weight_one - down),
                                       (fill_weight_one - across) * down, across * down};
    // Half of that total, so the final shift rounds to the nearest value. The largest sum, 255 *
    // 65536 + 32768, fits a 32-bit int and still comes down to 255.
    constexpr int half = 1 << (2 * weight_bits - 1);
    int red = half;
    int green = half;
    int blue = half;
    for (std::size_t i = 0; i < corner.size(); ++i) {
        const console::Rgb& rgb = console::colour_table[corner[i] & colour_mask];
        red += rgb.red * weight[i];
        green += rgb.green * weight[i];
        blue += rgb.blue * weight[i];
    }
    constexpr int shift = 2 * weight_bits;
    return maker.make(static_cast<Uint32>(red >> shift), static_cast<Uint32>(green >> shift),
                      static_cast<Uint32>(blue >> shift));
}

// Whole pixels go through memcpy because `at` is a plain byte address with no promise of
// alignment.
void store_pixel(std::uint8_t* at, Uint32 value, int bytes) {
    switch (bytes) {
        case 4: {
            const Uint32 v = value;
            std::memcpy(at, &v, sizeof v);
            break;
        }
        case 2: {
            const auto v = static_cast<Uint16>(value);
            std::memcpy(at, &v, sizeof v);
            break;
        }
        case 1:
            *at = static_cast<Uint8>(value);
            break;
        default:
            // For 3-byte pixels: 0x112233 is stored as 33 22 11 on a little-endian machine and as
            // 11 22 33 on a big-endian one.
            for (int i = 0; i < bytes; ++i) {
                const int shift = SDL_BYTEORDER == SDL_LIL_ENDIAN ? i : bytes - 1 - i;
                at[i] = static_cast<std::uint8_t>(value >> (shift * bits_per_byte));
            }
    }
}

// The steps whose pixels show any of the picture pixels [low, high): a run, as both ends of
// the steps only grow along the axis.
std::pair<int, int> steps_showing(const std::vector<FillStep>& steps, int low, int high) {
    // Tested on `second`, so that a step which merely mixes in pixel `low` is repainted too;
    // testing `first` would leave the old colour in its mix.
    const auto first = std::partition_point(steps.begin(), steps.end(),
                                            [&](const FillStep& s) { return s.second < low; });
    const auto end =
        std::partition_point(first, steps.end(), [&](const FillStep& s) { return s.first < high; });
    return {static_cast<int>(first - steps.begin()), static_cast<int>(end - steps.begin())};
}

}  // namespace

// With source 640, target 1000 and scale 2 the large picture is 1280 long. Target pixel 1 lands at
// 363 in 256ths: large pixels 1 and 2, weight 107, which belong to picture pixels 0 and 1. Target
// pixel 0 lands at 35, between two large pixels of picture pixel 0, and needs no mix. `scale` must
// be at least 1.
std::vector<FillStep> fill_steps(int source, int target, int scale) {
    std::vector<FillStep> steps(static_cast<std::size_t>(target));
    const long large = long{source} * scale;  // the nearest-neighbour picture's length
    for (int t = 0; t < target; ++t) {
        // The centre of target pixel t in the large picture's pixels, less half a pixel: the
        // large pixel at its floor and the next one are mixed by its fraction.
        const long at =
            (2L * t + 1) * large * fill_weight_one / (2L * target) - fill_weight_one / 2;
        const long low = std::max(0L, at) >> weight_bits;
        // The last large pixel has no next one and is paired with itself.
        const long high = std::min(low + 1, large - 1);
        FillStep& step = steps[static_cast<std::size_t>(t)];
        step.first = static_cast<std::uint16_t>(low / scale);
        step.second = static_cast<std::uint16_t>(high / scale);
        step.weight = static_cast<std::uint16_t>(std::max(0L, at) & (fill_weight_one - 1));
        // Naming the same pixel twice also keeps steps_showing from picking this step for a
        // neighbour that adds nothing to it.
        if (step.first == step.second || step.weight == 0) {
            step.second = step.first;
            step.weight = 0;
        }
    }
    return steps;
}

SDL_Rect paint_filled_part(SDL_Surface& surface, const SurfaceColours& colours,
                           const PictureLayout& layout, const console::Picture& picture,
                           const SDL_Rect& part) {
    const Placement& at = layout.at;
    // `part` counts picture pixels; the columns and rows found here count target pixels from the
    // picture's own corner, which is why the limits below subtract at.left and at.top.
    auto [column0, column1] = steps_showing(layout.columns, part.x, part.x + part.w);
    auto [row0, row1] = steps_showing(layout.rows, part.y, part.y + part.h);
    // Within the target and the surface.
    column0 = std::max(column0, -at.left);
    row0 = std::max(row0, -at.top);
    // The surface may be smaller than the size the layout was made for; the smaller of the two
    // keeps the writes inside its memory.
    column1 = std::min(column1, std::min(surface.w, layout.width) - at.left);
    row1 = std::min(row1, std::min(surface.h, layout.height) - at.top);
    if (column0 >= column1 || row0 >= row1) return SDL_Rect{0, 0, 0, 0};

    const int bytes = surface.format->BytesPerPixel;
    const PixelMaker maker(*surface.format);
    const bool locked = SDL_MUSTLOCK(&surface) && SDL_LockSurface(&surface) == 0;
    auto* pixels = static_cast<std::uint8_t*>(surface.pixels);
    for (int r = row0; r < row1; ++r) {
        // An unmixed step has `second` equal to `first`, so both row pointers below are then the
        // same row.
        const FillStep& down = layout.rows[static_cast<std::size_t>(r)];
        const std::uint8_t* upper =
            picture.data() + std::size_t{down.first} * console::picture_width;
        const std::uint8_t* lower =
            picture.data() + std::size_t{down.second} * console::picture_width;
        std::uint8_t* out = pixels + static_cast<std::ptrdiff_t>(at.top + r) * surface.pitch +
                            static_cast<std::ptrdiff_t>(at.left + column0) * bytes;
        for (int c = column0; c < column1; ++c, out += bytes) {
            const FillStep& across = layout.columns[static_cast<std::size_t>(c)];
            const std::array<std::uint8_t, 4> corner = {upper[across.first], upper[across.second],
                                                        lower[across.first], lower[across.second]};
            // Four equal corners would mix to their own colour, so flat areas take the ready pixel
            // value and skip the arithmetic.
            const bool one_colour =
                corner[0] == corner[1] && corner[0] == corner[2] && corner[0] == corner[3];
            store_pixel(out,
                        one_colour ? colours[corner[0] & colour_mask]
                                   : mixed_pixel(maker, corner, across.weight, down.weight),
                        bytes);
        }
    }
    if (locked) SDL_UnlockSurface(&surface);
    return SDL_Rect{at.left + column0, at.top + row0, column1 - column0, row1 - row0};
}

}  // namespace backends::sdl
