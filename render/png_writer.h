#pragma once
// PNG files of colour numbers: an 8-bit palette image written through libpng, safely (a
// temporary name in the same folder, renamed at the end). Used by the renderer's page pictures,
// the icon tool and the tests' failure pictures, on whatever thread calls it.

#include <cstdint>
#include <span>
#include <string>

namespace render {

struct PaletteColour {
    std::uint8_t red, green, blue;
};

// Writes an 8-bit palette PNG of width x height colour numbers (row by row) to `path`,
// through a temporary name renamed at the end. Throws std::runtime_error with a one-line
// reason (errno text) on failure, leaving nothing under `path`.
void write_palette_png(const std::string& path, int width, int height,
                       std::span<const std::uint8_t> pixels,
                       std::span<const PaletteColour> palette);

}  // namespace render
