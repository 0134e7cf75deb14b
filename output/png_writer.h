#pragma once
// PNG files of colour numbers: an 8-bit palette image written through libpng, safely (a
// temporary name in the same folder, renamed at the end). Used by the renderer's page pictures,
// the icon tool and the tests' failure pictures, on whatever thread calls it.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace output {

struct PaletteColour {
    std::uint8_t red, green, blue;
};

// Writes an 8-bit palette PNG of width x height colour numbers (row by row) to `path`,
// through a temporary name renamed at the end. Throws std::runtime_error with a one-line
// reason (errno text) on failure, leaving nothing under `path`.
void write_palette_png(const std::string& path, int width, int height,
                       std::span<const std::uint8_t> pixels,
                       std::span<const PaletteColour> palette);

// The same, with the rows made one at a time rather than held whole, and up to 16 colours
// packed at 4 bits a pixel (half the bytes to squeeze): `make(y, row)` fills row y
// (width colour numbers; numbers outside the palette are drawn as colour 0), and
// `same_as_previous(y)`, when given, says that row y repeats row y - 1, which is then reused.
struct PaletteRows {
    std::function<void(int y, std::span<std::uint8_t> row)> make;
    std::function<bool(int y)> same_as_previous;
};
void write_palette_png_rows(const std::string& path, int width, int height, const PaletteRows& rows,
                            std::span<const PaletteColour> palette);

// A picture of `width` x `height` colour numbers below 16 (the low 4 bits are taken), each
// pixel drawn as a square of `scale` x `scale`, packed at 4 bits a pixel in one plain pass over
// each picture row; the file's repeated rows are that one packed row written again.
void write_scaled_palette_png(const std::string& path, std::span<const std::uint8_t> pixels,
                              int width, int height, int scale,
                              std::span<const PaletteColour> palette);

}  // namespace output
