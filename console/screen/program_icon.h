#pragma once
// The program's icon: a square of its own picture, the speed gauge above a few typed glyphs,
// drawn at build time by desktop/generate_icon.cpp on the headless console and embedded in the
// window backend, which hands it to the window system. Constant data, readable from any thread.

#include <array>
#include <cstdint>

namespace console {

inline constexpr int icon_size = 32;
using IconPicture = std::array<std::uint8_t, icon_size * icon_size>;  // colour numbers

const IconPicture& program_icon();

}  // namespace console
