#pragma once
// The 8x16 glyphs of the 256 code page 437 bytes, embedded at build time from the console fonts
// (see font/generate_font.cpp). Each glyph is 16 rows from the top; in a row the highest bit is
// the leftmost pixel. Constant data, readable from any thread.

#include <array>
#include <cstdint>

namespace console {

inline constexpr int glyph_rows = 16;
using Glyph = std::array<std::uint8_t, glyph_rows>;

const std::array<Glyph, 256>& cp437_glyphs();

}  // namespace console
