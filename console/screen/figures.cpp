// Figures on the text screen's picture. Every coordinate is brought within
// figure_coordinate_limit first, so the clipping products (two differences of at most 2^31)
// stay below 2^63; after clipping every point lies on the screen.

#include "console/screen/figures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/program_error.h"
#include "console/screen/picture_writer.h"

namespace console {
namespace {

constexpr std::int64_t left_edge = 0;
constexpr std::int64_t right_edge = picture_width - 1;
constexpr std::int64_t top_edge = 0;
constexpr std::int64_t bottom_edge = picture_height - 1;
// Each move clears one edge of one end point for good, or leaves both beyond a shared edge,
// so eight moves always settle a segment; the bound only keeps the loop plainly finite.
constexpr int max_clip_moves = 16;
// The line's decision values move in steps of four times the differences.
constexpr std::int64_t decision_scale = 4;

struct Point64 {
    std::int64_t x;
    std::int64_t y;
};

Point64 widen(FigurePoint point) {
    auto limit = [](std::int32_t value) {
        return std::int64_t{std::clamp(value, -figure_coordinate_limit, figure_coordinate_limit)};
    };
    return {limit(point.x), limit(point.y)};
}

bool inside(Point64 p) {
    return p.x >= left_edge && p.x <= right_edge && p.y >= top_edge && p.y <= bottom_edge;
}

// numerator / denominator rounded to the nearest integer, halves away from zero.
std::int64_t divide_rounding_away(std::int64_t numerator, std::int64_t denominator) {
    std::int64_t quotient = numerator / denominator;
    std::int64_t remainder = numerator % denominator;
    if (2 * std::llabs(remainder) >= std::llabs(denominator)) {
        quotient += ((numerator < 0) == (denominator < 0)) ? 1 : -1;
    }
    return quotient;
}

// Moves `p` along the segment towards `other` onto the first screen edge it lies beyond.
void move_onto_edge(Point64& p, Point64 other) {
    auto onto_column = [&](std::int64_t edge) {
        p.y += divide_rounding_away((edge - p.x) * (other.y - p.y), other.x - p.x);
        p.x = edge;
    };
    auto onto_row = [&](std::int64_t edge) {
        p.x += divide_rounding_away((edge - p.y) * (other.x - p.x), other.y - p.y);
        p.y = edge;
    };
    if (p.x < left_edge) {
        onto_column(left_edge);
    } else if (p.x > right_edge) {
        onto_column(right_edge);
    } else if (p.y < top_edge) {
        onto_row(top_edge);
    } else {
        onto_row(bottom_edge);
    }
}

bool beyond_same_edge(Point64 a, Point64 b) {
    return (a.x < left_edge && b.x < left_edge) || (a.x > right_edge && b.x > right_edge) ||
           (a.y < top_edge && b.y < top_edge) || (a.y > bottom_edge && b.y > bottom_edge);
}

// The divisions in move_onto_edge never see a zero: a point beyond an edge whose partner has
// the same coordinate shares that edge, and such a segment is dropped before any move.
bool clip(Point64& p1, Point64& p2) {
    for (int move = 0; move < max_clip_moves; ++move) {
        if (inside(p1) && inside(p2)) {
            return true;
        }
        if (beyond_same_edge(p1, p2)) {
            return false;
        }
        if (!inside(p1)) {
            move_onto_edge(p1, p2);
        } else {
            move_onto_edge(p2, p1);
        }
    }
    return inside(p1) && inside(p2);
}

std::uint8_t* pixel(TextScreen& screen, std::int64_t x, std::int64_t y) {
    return &screen.picture[static_cast<std::size_t>(y * picture_width + x)];
}

void fill_row(TextScreen& screen, std::int64_t y, std::int64_t x_from, std::int64_t x_to,
              std::uint8_t colour) {
    std::fill(pixel(screen, x_from, y), pixel(screen, x_to, y) + 1, colour);
}

// Both end points are on the screen.
void draw_clipped_line(TextScreen& screen, Point64 p1, Point64 p2, std::uint8_t colour) {
    if (p1.y == p2.y) {
        fill_row(screen, p1.y, std::min(p1.x, p2.x), std::max(p1.x, p2.x), colour);
        return;
    }
    if (p1.x == p2.x) {
        for (std::int64_t y = std::min(p1.y, p2.y); y <= std::max(p1.y, p2.y); ++y) {
            *pixel(screen, p1.x, y) = colour;
        }
        return;
    }
    Point64 a = p1.x < p2.x ? p1 : p2;
    Point64 b = p1.x < p2.x ? p2 : p1;
    std::int64_t run = b.x - a.x;
    std::int64_t rise = std::llabs(b.y - a.y);
    std::int64_t row_step = b.y > a.y ? 1 : -1;
    std::int64_t x = a.x;
    std::int64_t y = a.y;
    if (rise < run) {
        std::int64_t decision = decision_scale * rise - run;
        for (std::int64_t count = 0; count <= run; ++count) {
            *pixel(screen, x, y) = colour;
            if (decision >= 0) {
                y += row_step;
                decision += decision_scale * (rise - run);
            } else {
                decision += decision_scale * rise;
            }
            ++x;
        }
    } else {
        std::int64_t decision = decision_scale * run - rise;
        for (std::int64_t count = 0; count <= rise; ++count) {
            *pixel(screen, x, y) = colour;
            if (decision >= 0) {
                ++x;
                decision += decision_scale * (run - rise);
            } else {
                decision += decision_scale * run;
            }
            y += row_step;
        }
    }
}

// Clips and draws one line; the picture is locked only when some of it is on the screen.
void line_on_picture(PictureWriter& writer, FigurePoint p1, FigurePoint p2, std::uint8_t colour) {
    Point64 a = widen(p1);
    Point64 b = widen(p2);
    if (!clip(a, b)) {
        return;
    }
    TextScreen& screen = writer.change();
    draw_clipped_line(screen, a, b, colour);
    mark_changed(screen.changed, static_cast<int>(std::min(a.x, b.x)),
                 static_cast<int>(std::min(a.y, b.y)), static_cast<int>(std::max(a.x, b.x)) + 1,
                 static_cast<int>(std::max(a.y, b.y)) + 1);
}

void require_open(const TextScreen& screen) {
    if (!screen.is_open) {
        common::fail(common::illegal_function_call);
    }
}

std::uint8_t current_colour(const TextScreen& screen) {
    return static_cast<std::uint8_t>(screen.colour);
}

}  // namespace

FigurePoint integer_point(std::int16_t x, std::int16_t y) { return {x, y}; }

std::int32_t figure_coordinate(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    // Every float within the limit is exact in double, and so are its floor and the distance
    // to it: the half test is exact and does not depend on the rounding mode.
    double limited = std::clamp(static_cast<double>(value), -double{figure_coordinate_limit},
                                double{figure_coordinate_limit});
    double lower = std::floor(limited);
    double fraction = limited - lower;
    auto whole = static_cast<std::int64_t>(lower);
    if (fraction > 0.5 || (fraction == 0.5 && whole % 2 != 0)) {
        ++whole;
    }
    return static_cast<std::int32_t>(whole);
}

FigurePoint fractional_point(float x, float y) {
    return {figure_coordinate(x), figure_coordinate(y)};
}

bool clip_segment(FigurePoint& p1, FigurePoint& p2) {
    Point64 a = widen(p1);
    Point64 b = widen(p2);
    if (!clip(a, b)) {
        return false;
    }
    p1 = {static_cast<std::int32_t>(a.x), static_cast<std::int32_t>(a.y)};
    p2 = {static_cast<std::int32_t>(b.x), static_cast<std::int32_t>(b.y)};
    return true;
}

void draw_line(TextScreen& screen, FigurePoint p1, FigurePoint p2) {
    require_open(screen);
    PictureWriter writer(screen);
    line_on_picture(writer, p1, p2, current_colour(screen));
}

void draw_box(TextScreen& screen, FigurePoint p1, FigurePoint p2) {
    require_open(screen);
    std::uint8_t colour = current_colour(screen);
    PictureWriter writer(screen);
    line_on_picture(writer, {p1.x, p2.y}, {p2.x, p2.y}, colour);
    line_on_picture(writer, {p1.x, p1.y}, {p2.x, p1.y}, colour);
    line_on_picture(writer, {p2.x, p1.y}, {p2.x, p2.y}, colour);
    line_on_picture(writer, {p1.x, p1.y}, {p1.x, p2.y}, colour);
}

void fill_box(TextScreen& screen, FigurePoint p1, FigurePoint p2) {
    require_open(screen);
    Point64 a = widen(p1);
    Point64 b = widen(p2);
    std::int64_t x_low = std::min(a.x, b.x);
    std::int64_t x_high = std::max(a.x, b.x);
    std::int64_t y_low = std::min(a.y, b.y);
    std::int64_t y_high = std::max(a.y, b.y);
    if (x_high < left_edge || x_low > right_edge || y_high < top_edge || y_low > bottom_edge) {
        return;
    }
    x_low = std::max(x_low, left_edge);
    x_high = std::min(x_high, right_edge);
    y_low = std::max(y_low, top_edge);
    y_high = std::min(y_high, bottom_edge);
    std::uint8_t colour = current_colour(screen);
    PictureWriter writer(screen);
    TextScreen& changing = writer.change();
    for (std::int64_t y = y_low; y <= y_high; ++y) {
        fill_row(changing, y, x_low, x_high, colour);
    }
    mark_changed(changing.changed, static_cast<int>(x_low), static_cast<int>(y_low),
                 static_cast<int>(x_high) + 1, static_cast<int>(y_high) + 1);
}

}  // namespace console
