/*
 * Enlarges a picture of colour numbers in two separate ways. scale_picture builds the enlarged
 * pixels in memory, while write_picture_png passes the picture on unscaled, together with the
 * scale and the colour table as its palette, and leaves the enlarging to the output writer.
 */
#include "render/picture_png.h"

#include <algorithm>
#include <array>

#include "console/screen/colours.h"
#include "output/png_writer.h"

namespace render {

std::vector<std::uint8_t> scale_picture(const console::Picture& picture, int scale) {
    using console::picture_height;
    using console::picture_width;
    const std::size_t width = static_cast<std::size_t>(picture_width) * scale;
    // One byte for each enlarged pixel: at scale 2, 1280 x 960 makes 1,228,800 bytes.
    std::vector<std::uint8_t> out(width * picture_height * scale);
    std::uint8_t* row = out.data();
    for (int y = 0; y < picture_height; ++y) {
        const std::uint8_t* source = picture.data() + y * picture_width;
        std::uint8_t* out_pixel = row;
        for (int x = 0; x < picture_width; ++x) {
            const std::uint8_t colour = console::colour_of(source[x]);
            for (int copy = 0; copy < scale; ++copy) *out_pixel++ = colour;
        }
        // The loop above filled only the first line of this block; the others are copies of it. At
        // scale 3 a line is 1920 bytes, so they start 1920 and 3840 bytes after `row`.
        for (int copy = 1; copy < scale; ++copy) std::copy_n(row, width, row + copy * width);
        row += width * scale;
    }
    return out;
}

void write_picture_png(const std::string& path, const console::Picture& picture, int scale) {
    std::array<output::PaletteColour, 16> palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const console::Rgb rgb = console::colour_table[i];
        palette[i] = {rgb.red, rgb.green, rgb.blue};
    }
    output::write_scaled_palette_png(path, picture, console::picture_width, console::picture_height,
                                     scale, palette);
}

}  // namespace render
