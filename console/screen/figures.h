#pragma once
// Figures on the text screen's picture: a straight line, a box outline and a filled box, in the
// current colour, clipped to the whole screen. Called on the presenter thread (the page header
// and the speed gauge); pixels are written under TextScreen::picture_mutex.

#include <cstdint>

#include "console/screen/text_screen.h"

namespace console {

// Figure coordinates are kept within this size: anything a caller can hand over (every signed
// 16-bit value, single-precision values up to about 1e9) fits, and the clipping arithmetic on
// two such coordinates stays well inside 64 bits.
inline constexpr std::int32_t figure_coordinate_limit = std::int32_t{1} << 30;

// One point of a figure, in pixels (x to the right, y down, 0,0 at the top left), already
// converted to whole pixels. Make one with integer_point or fractional_point.
struct FigurePoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// Used as they are.
FigurePoint integer_point(std::int16_t x, std::int16_t y);
// Each coordinate rounded to the nearest whole pixel, an exact half to the even neighbour
// (503.5 -> 504, 508.5 -> 508). Values beyond figure_coordinate_limit (infinities included)
// are taken as the limit; NaN is taken as 0.
FigurePoint fractional_point(float x, float y);
// The rounding of fractional_point for one coordinate.
std::int32_t figure_coordinate(float value);

// Each raises common::ProgramError 5 when the screen is not open, drawing nothing. None moves
// the text cursor. A figure that sets no pixel does not notify the display.
void draw_line(TextScreen& screen, FigurePoint p1, FigurePoint p2);
void draw_box(TextScreen& screen, FigurePoint p1, FigurePoint p2);
void fill_box(TextScreen& screen, FigurePoint p1, FigurePoint p2);

// The clipping of draw_line on its own, for tests: moves the end points onto the screen.
// False when no part of the segment is drawn.
bool clip_segment(FigurePoint& p1, FigurePoint& p2);

}  // namespace console
