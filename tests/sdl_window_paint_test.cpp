// Painting the picture into a window surface: the changed rectangles cover every changed pixel
// and little else, and a surface of any size and pixel format, painted whole and then only in
// the changed rectangles, holds exactly the scaled, centred picture in a black border.

#include "backends/sdl/sdl_window_paint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

using console::Picture;
using console::picture_height;
using console::picture_width;

// Nothing checks the range, so an x past the last column would land on the next row.
void set(Picture& picture, int x, int y, std::uint8_t colour) {
    picture[static_cast<std::size_t>(y * picture_width + x)] = colour;
}

// Blocks 3 pixels wide and 5 high, each one colour number on from the block to its left and above,
// wrapping at 16, so a picture shifted or scaled wrongly shows at the block edges. Pixel 7,12 gets
// 2 + 2 = 4.
Picture patterned() {
    Picture picture{};
    for (int y = 0; y < picture_height; ++y)
        for (int x = 0; x < picture_width; ++x)
            set(picture, x, y, static_cast<std::uint8_t>((x / 3 + y / 5) % 16));
    return picture;
}

TEST(ChangedRects, BandsOfChangedRowsWithTheirColumnSpan) {
    const Picture shown = patterned();
    Picture now = shown;
    EXPECT_TRUE(backends::sdl::changed_rects(shown, now).empty());

    // A glyph cell of column 10, row 3 (rows 32-47) with a pixel left out in its middle row,
    // then two lone pixels on one row far apart, then the last pixel of the picture.
    for (int y = 32; y < 48; ++y)
        for (int x = 72; x < 80; ++x)
            if (y != 40) set(now, x, y, static_cast<std::uint8_t>(now[y * picture_width + x] ^ 1));
    set(now, 73, 40, 15 ^ now[40 * picture_width + 73]);
    set(now, 5, 100, 1 ^ now[100 * picture_width + 5]);
    set(now, 600, 100, 1 ^ now[100 * picture_width + 600]);
    set(now, picture_width - 1, picture_height - 1, 1 ^ now.back());

    const std::vector<SDL_Rect> rects = backends::sdl::changed_rects(shown, now);
    // Stops here on a wrong count, because the loop below indexes expected, which has three
    // entries.
    ASSERT_EQ(rects.size(), 3u);
    // The band's width runs from the leftmost to the rightmost change, unchanged pixels between
    // included: 600 - 5 + 1 = 596 for the two lone pixels.
    const SDL_Rect expected[] = {{72, 32, 8, 16}, {5, 100, 596, 1}, {639, 479, 1, 1}};
    for (std::size_t i = 0; i < rects.size(); ++i) {
        EXPECT_EQ(rects[i].x, expected[i].x) << i;
        EXPECT_EQ(rects[i].y, expected[i].y) << i;
        EXPECT_EQ(rects[i].w, expected[i].w) << i;
        EXPECT_EQ(rects[i].h, expected[i].h) << i;
    }
}

// The text screen's changed region as rectangles: runs of rows with one span join.
TEST(RegionRects, RowsWithTheSameSpanJoin) {
    console::ChangedRegion region;
    EXPECT_TRUE(backends::sdl::region_rects(region).empty());
    // A row's span is in pixels, with its end one past the last column, and the index counts text
    // rows of 16 pixels from 0. Rows 1 and 2 join into one rectangle at y 16, 32 high; row 3
    // touches them but has another span, so it stands alone.
    region.rows[1] = {16, 32};
    region.rows[2] = {16, 32};
    region.rows[3] = {0, 8};
    region.rows[29] = {632, 640};
    const std::vector<SDL_Rect> rects = backends::sdl::region_rects(region);
    ASSERT_EQ(rects.size(), 3u);
    const SDL_Rect expected[] = {{16, 16, 16, 32}, {0, 48, 8, 16}, {632, 464, 8, 16}};
    for (std::size_t i = 0; i < rects.size(); ++i) {
        EXPECT_EQ(rects[i].x, expected[i].x) << i;
        EXPECT_EQ(rects[i].y, expected[i].y) << i;
        EXPECT_EQ(rects[i].w, expected[i].w) << i;
        EXPECT_EQ(rects[i].h, expected[i].h) << i;
    }
}

// One case of the parameterised tests: an SDL pixel format and the surface's size in pixels.
struct SurfaceCase {
    Uint32 format;
    int width;
    int height;
    // "ARGB8888_1280x960"
    std::string name() const {
        const std::string format_name = SDL_GetPixelFormatName(format);
        const std::string prefix = "SDL_PIXELFORMAT_";
        // A format name without the prefix is kept whole.
        return format_name.substr(format_name.starts_with(prefix) ? prefix.size() : 0) + "_" +
               std::to_string(width) + "x" + std::to_string(height);
    }
    // GoogleTest finds this by argument-dependent lookup and prints the case by name instead of as
    // raw bytes.
    friend void PrintTo(const SurfaceCase& c, std::ostream* out) { *out << c.name(); }
};

// The surface's pixel at x,y as a value comparable with SDL_MapRGB's.
Uint32 pixel_at(const SDL_Surface& surface, int x, int y) {
    const int bytes = surface.format->BytesPerPixel;
    // Rows are stepped by pitch, which is in bytes and may be longer than the width's pixels.
    const auto* at =
        static_cast<const std::uint8_t*>(surface.pixels) + y * surface.pitch + x * bytes;
    Uint32 value = 0;
    for (int i = 0; i < bytes; ++i) {
        // Going byte by byte also serves three-byte pixels, which no integer type fits. The first
        // byte is the lowest on a little-endian machine and the highest on a big-endian one: 0x34,
        // 0x12 read as 0x1234 on the former.
        const int shift = SDL_BYTEORDER == SDL_LIL_ENDIAN ? i : bytes - 1 - i;
        value |= Uint32{at[i]} << (shift * 8);
    }
    return value;
}

class SurfacePaint : public ::testing::TestWithParam<SurfaceCase> {};

// Paints one picture whole, changes it, repaints only the changed rectangles, then works out every
// surface pixel anew from place_picture and compares.
TEST_P(SurfacePaint, HoldsTheScaledCentredPictureInABlackBorder) {
    const SurfaceCase& c = GetParam();
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
        SDL_CreateRGBSurfaceWithFormat(0, c.width, c.height, 32, c.format), &SDL_FreeSurface);
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    // Garbage first, as a fresh window surface may hold.
    std::memset(surface->pixels, 0x5a, static_cast<std::size_t>(surface->pitch * surface->h));
    const backends::sdl::SurfaceColours colours = backends::sdl::map_colours(*surface->format);
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);

    const backends::sdl::PictureLayout layout =
        backends::sdl::lay_out_picture(c.width, c.height, backends::sdl::ScaleMode::whole);
    Picture picture = patterned();
    backends::sdl::paint_all(*surface, colours, layout, picture);
    // Copied before the changes below, since changed_rects needs the picture as it was last
    // painted.
    const Picture shown = picture;
    // The pattern already holds 14 at some of these pixels, such as x 114 to 116, so the changed
    // stretch has unchanged pixels inside it.
    for (int x = 100; x < 300; ++x) set(picture, x, 200, 14);
    set(picture, 0, 0, 12);
    for (const SDL_Rect& part : backends::sdl::changed_rects(shown, picture))
        backends::sdl::paint_part(*surface, colours, layout, picture, part);

    const backends::sdl::Placement at = backends::sdl::place_picture(c.width, c.height);
    int wrong = 0;
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            // On a surface smaller than the picture, left and top are negative, so px and py start
            // inside the picture.
            const int px = x - at.left;
            const int py = y - at.top;
            // The signs must be tested before dividing: integer division rounds towards zero, so
            // -1 / 2 would take a border pixel for column 0.
            const bool inside = px >= 0 && py >= 0 && px < picture_width * at.scale &&
                                py < picture_height * at.scale;
            // Each picture pixel covers a square of scale by scale. At scale 2, px 7 and py 10
            // fall on column 3, row 5.
            const Uint32 expected = inside ? colours[picture[static_cast<std::size_t>(
                                                 py / at.scale * picture_width + px / at.scale)]]
                                           : black;
            // Every wrong pixel is counted, but only the first three are reported, so a broken
            // painter doesn't flood the log.
            if (pixel_at(*surface, x, y) != expected && ++wrong <= 3)
                ADD_FAILURE() << "pixel " << x << "," << y;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// The formats cover pixels of one, two, three and four bytes. 1280x960 is exactly twice the
// picture and leaves no border; 1301x977 and 641x481 leave odd remainders that can't be split
// evenly.
INSTANTIATE_TEST_SUITE_P(
    FormatsAndSizes, SurfacePaint,
    ::testing::Values(SurfaceCase{SDL_PIXELFORMAT_ARGB8888, 1280, 960},
                      SurfaceCase{SDL_PIXELFORMAT_XBGR8888, 1301, 977},
                      SurfaceCase{SDL_PIXELFORMAT_RGB24, 1000, 700},
                      SurfaceCase{SDL_PIXELFORMAT_RGB565, 1925, 1443},
                      SurfaceCase{SDL_PIXELFORMAT_RGB332, 641, 481},
                      // Smaller than the picture (a tiny full screen): its middle is shown.
                      SurfaceCase{SDL_PIXELFORMAT_ARGB8888, 600, 401}),
    [](const auto& info) { return info.param.name(); });

// Full screen fills the screen's height (or width) at 4:3, sharply: every pixel whose
// neighbours all show one colour of the picture is exactly that colour, and only the pixels
// along a colour edge are mixed. A change painted alone gives what painting everything gives.
class FilledPaint : public ::testing::TestWithParam<SurfaceCase> {};

TEST_P(FilledPaint, FillsTheBindingSideWithEdgesOnlyMixed) {
    const SurfaceCase& c = GetParam();
    using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;
    Surface painted(SDL_CreateRGBSurfaceWithFormat(0, c.width, c.height, 32, c.format),
                    &SDL_FreeSurface);
    // The reference: it only ever gets the final picture, painted whole, while the other surface
    // gets there by way of a partial repaint.
    Surface fresh(SDL_CreateRGBSurfaceWithFormat(0, c.width, c.height, 32, c.format),
                  &SDL_FreeSurface);
    ASSERT_NE(painted, nullptr) << SDL_GetError();
    ASSERT_NE(fresh, nullptr) << SDL_GetError();
    const backends::sdl::SurfaceColours colours = backends::sdl::map_colours(*painted->format);
    const Uint32 black = SDL_MapRGB(painted->format, 0, 0, 0);
    const backends::sdl::PictureLayout layout =
        backends::sdl::lay_out_picture(c.width, c.height, backends::sdl::ScaleMode::fill);
    const backends::sdl::Placement& at = layout.at;
    // Compares width / height with 4 / 3 in whole numbers. 1366x768 gives 4098 against 3072, so
    // the height binds; 1080x1920 gives 3240 against 7680, so the width does.
    const bool height_binds = c.width * 3 >= c.height * 4;
    EXPECT_EQ(height_binds ? at.height : at.width, height_binds ? c.height : c.width);
    // The side that doesn't bind is rounded to whole pixels: at 1280x800 the exact width is
    // 1066.67, and 1067 * 3 = 3201 against 3200.
    EXPECT_NEAR(at.width * 3, at.height * 4, 4);

    Picture picture = patterned();
    backends::sdl::paint_all(*painted, colours, layout, picture);
    const Picture shown = picture;
    // Lone pixels and one-pixel lines, as glyphs have them, at the edges too.
    for (int x = 100; x < 300; ++x) set(picture, x, 200, 14);
    // Column 321 already holds 15 in some rows, such as 20 to 24, so those rows stay unchanged and
    // the partial repaint has gaps between its bands.
    for (int y = 0; y < picture_height; ++y) set(picture, 321, y, 15);
    set(picture, 0, 0, 12);
    set(picture, picture_width - 1, picture_height - 1, 9);
    for (const SDL_Rect& part : backends::sdl::changed_rects(shown, picture))
        backends::sdl::paint_part(*painted, colours, layout, picture, part);
    backends::sdl::paint_all(*fresh, colours, layout, picture);

    // The picture column under a surface column. Multiplying first keeps the fraction until the
    // division: with a width of 1024 and left at 0, x 5 gives 3200 / 1024 = 3.
    auto picture_x = [&](int x) {
        return std::clamp((x - at.left) * picture_width / at.width, 0, picture_width - 1);
    };
    auto picture_y = [&](int y) {
        return std::clamp((y - at.top) * picture_height / at.height, 0, picture_height - 1);
    };
    int wrong = 0;
    int mixed = 0;
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const Uint32 pixel = pixel_at(*painted, x, y);
            // A mixed pixel at the rim of a changed part also takes colour from outside that part,
            // so a repaint that reaches too short differs here.
            if (pixel != pixel_at(*fresh, x, y) && ++wrong <= 3)
                ADD_FAILURE() << "pixel " << x << "," << y << " differs from a whole repaint";
            const bool inside =
                x >= at.left && x < at.left + at.width && y >= at.top && y < at.top + at.height;
            if (!inside) {
                if (pixel != black && ++wrong <= 3) ADD_FAILURE() << "border " << x << "," << y;
                continue;
            }
            // The picture pixels under this pixel and its direct neighbours, held within the
            // painted area so that the border doesn't count as a neighbour. At 1024 wide, x 5
            // looks from column 2 to column 3.
            const int x0 = picture_x(std::max(x - 1, at.left));
            const int x1 = picture_x(std::min(x + 1, at.left + at.width - 1));
            const int y0 = picture_y(std::max(y - 1, at.top));
            const int y1 = picture_y(std::min(y + 1, at.top + at.height - 1));
            const std::uint8_t colour = picture[static_cast<std::size_t>(y0 * picture_width + x0)];
            bool one_colour = true;
            for (int py = y0; py <= y1; ++py)
                for (int px = x0; px <= x1; ++px)
                    one_colour =
                        one_colour &&
                        picture[static_cast<std::size_t>(py * picture_width + px)] == colour;
            // Only a pixel with a single colour around it is held to an exact value; one near an
            // edge may be pure or mixed.
            if (one_colour && pixel != colours[colour] && ++wrong <= 3)
                ADD_FAILURE() << "pixel " << x << "," << y << " mixed away from an edge";
            // A pixel counts as mixed when its value is none of the mapped colours, so a blend
            // that happens to equal one of them isn't counted.
            mixed += std::find(colours.begin(), colours.end(), pixel) == colours.end() ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(mixed, 0);  // not nearest neighbour alone: the edges are smoothed

    // Sharp, not merely linear: along a row that shows one picture row, each colour edge of
    // that row is at most one mixed pixel wide.
    for (int y = at.top; y < at.top + at.height; ++y) {
        const backends::sdl::FillStep& step = layout.rows[static_cast<std::size_t>(y - at.top)];
        // first and second are the picture rows that this surface row draws on. Where they differ,
        // colours also mix vertically along the row, and the bound below wouldn't hold.
        if (step.first != step.second) continue;
        const std::uint8_t* row = picture.data() + std::size_t{step.first} * picture_width;
        int edges = 0;
        // A row of the bare pattern changes colour at every third pixel, from 3 to 639, which
        // makes 213 edges.
        for (int x = 1; x < picture_width; ++x) edges += row[x] != row[x - 1] ? 1 : 0;
        int row_mixed = 0;
        for (int x = at.left; x < at.left + at.width; ++x) {
            const Uint32 pixel = pixel_at(*painted, x, y);
            row_mixed += std::find(colours.begin(), colours.end(), pixel) == colours.end() ? 1 : 0;
        }
        // Fewer is fine, because an edge that falls exactly between two surface pixels needs no
        // mixing: at 1.6 times, every fifth picture column starts on a whole pixel.
        ASSERT_LE(row_mixed, edges) << "row " << y;
    }
}

// None of these sizes gives a whole factor: 1024x768 scales by 1.6 and 1920x1080 by 2.25. The last
// is upright, the only one where the width binds.
INSTANTIATE_TEST_SUITE_P(ProjectorsAndScreens, FilledPaint,
                         ::testing::Values(SurfaceCase{SDL_PIXELFORMAT_ARGB8888, 1024, 768},
                                           SurfaceCase{SDL_PIXELFORMAT_XBGR8888, 1366, 768},
                                           SurfaceCase{SDL_PIXELFORMAT_RGB888, 1920, 1080},
                                           SurfaceCase{SDL_PIXELFORMAT_RGB565, 1280, 800},
                                           SurfaceCase{SDL_PIXELFORMAT_RGB24, 1080, 1920}),
                         [](const auto& info) { return info.param.name(); });

// At a whole multiple filling is plain nearest neighbour, pixel for pixel what the window shows.
TEST(FilledPaint, AtAWholeMultipleIsTheWholeFactor) {
    // 960 is twice the picture's height, so filling comes to a factor of exactly 2, and the extra
    // width leaves a border at the sides.
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> filled(
        SDL_CreateRGBSurfaceWithFormat(0, 1400, 960, 32, SDL_PIXELFORMAT_ARGB8888),
        &SDL_FreeSurface);
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> whole(
        SDL_CreateRGBSurfaceWithFormat(0, 1400, 960, 32, SDL_PIXELFORMAT_ARGB8888),
        &SDL_FreeSurface);
    // Mapped once for both surfaces, which is right only because they share one format.
    const backends::sdl::SurfaceColours colours = backends::sdl::map_colours(*filled->format);
    const Picture picture = patterned();
    backends::sdl::paint_all(
        *filled, colours, backends::sdl::lay_out_picture(1400, 960, backends::sdl::ScaleMode::fill),
        picture);
    backends::sdl::paint_all(
        *whole, colours, backends::sdl::lay_out_picture(1400, 960, backends::sdl::ScaleMode::whole),
        picture);
    // The raw comparison takes in the borders too, so both layouts must also put the picture in
    // the same place.
    EXPECT_EQ(std::memcmp(filled->pixels, whole->pixels,
                          static_cast<std::size_t>(filled->pitch * filled->h)),
              0);
}

}  // namespace
