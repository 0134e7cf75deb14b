#pragma once
// How GNU Unifont's glyphs travel from the build (font/generate_font.cpp) to the program
// (unifont.cpp): deflated, and once inflated one byte for each character of the Basic
// Multilingual Plane, its cells (0 for no glyph, 1 for an 8x16 glyph, 2 for a 16x16 one),
// then the glyphs' rows in the order of their characters, 16 rows of one byte or two (left,
// right), and unifont_over_previous added for a combining mark, which is drawn over the glyph
// before it. Constants only.

#include <cstddef>

namespace console {

inline constexpr std::size_t unifont_plane_size = 0x10000;
inline constexpr int unifont_widest = 2;  // cells of a 16x16 glyph
inline constexpr unsigned char unifont_over_previous = 0x80;
inline constexpr unsigned char unifont_cells_mask = 0x7F;

}  // namespace console
