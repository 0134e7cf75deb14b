#pragma once
// The colours the presenter prints and draws in, as the screen's colour numbers named after the
// 16-colour palette (console/colour_table.cpp). Used by the header, the typist, the page loop
// and the handlers on the presenter thread.

namespace presenter {

inline constexpr int black = 0;
inline constexpr int red = 4;
inline constexpr int light_green = 10;
inline constexpr int yellow = 14;

}  // namespace presenter
