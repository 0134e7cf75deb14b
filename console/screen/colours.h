#pragma once
// The screen's 16 colour numbers by name, as colour_table (colour_table.cpp) paints them. For
// whatever picks a colour to print or draw in: the presenter, the icon generator, and the
// writers that read a picture's bytes back as colours. Any thread.

#include <cstdint>

namespace console {

inline constexpr int colour_count = 16;

// The colour a picture byte shows: its low four bits.
inline constexpr std::uint8_t colour_of(std::uint8_t byte) {
    return static_cast<std::uint8_t>(byte & (colour_count - 1));
}

inline constexpr int black = 0;
inline constexpr int blue = 1;
inline constexpr int green = 2;
inline constexpr int cyan = 3;
inline constexpr int red = 4;
inline constexpr int magenta = 5;
inline constexpr int brown = 6;
inline constexpr int light_grey = 7;
inline constexpr int dark_grey = 8;
inline constexpr int light_blue = 9;
inline constexpr int light_green = 10;
inline constexpr int light_cyan = 11;
inline constexpr int light_red = 12;
inline constexpr int light_magenta = 13;
inline constexpr int yellow = 14;
inline constexpr int white = 15;

}  // namespace console
