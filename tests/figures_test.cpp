// Pixels of the figures: rounding of fractional points, the presenter's separator and frame,
// corner order, single points, clipping, and lines of every slope against a reference that
// works each decision value out from the start instead of adding steps to it.

#include "console/screen/figures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "common/program_error.h"
#include "support/picture_png.h"

namespace console {
namespace {

// The background is neither 0 nor the pen colour, so a test can tell an untouched pixel from one
// painted with the pen and from one painted black.
constexpr std::uint8_t background = 7;
constexpr int pen = 12;

// Stands in for the screen's owner and counts picture_changed calls, so a test can check that a
// figure which paints notifies once and one which paints nothing stays silent.
class CountingPort : public ScreenPort {
public:
    bool provide_screen() override { return true; }
    void give_back_screen() override {}
    void clear_terminal() override {}
    void picture_changed() override { ++changes; }
    void beep() override {}
    int changes = 0;
};

// An open screen with a plain picture and known fields. The port is declared before the screen
// because the screen is built from it and keeps referring to it; members are created in
// declaration order. Moving a Canvas would leave the screen tied to the old port, so each test
// uses it in place.
struct Canvas {
    CountingPort port;
    std::unique_ptr<TextScreen> screen = std::make_unique<TextScreen>(port);
    Canvas() {
        screen->is_open = true;
        screen->colour = pen;
        // Arbitrary but distinct cursor values. Tests compare them after drawing to see that
        // figures leave the text cursor alone.
        screen->cursor_row = 7;
        screen->cursor_column = 9;
        screen->picture.fill(background);
    }
    // The picture is stored row after row, so (15, 15) is entry 15 * 640 + 15 = 9615. Neither
    // coordinate is checked; callers must pass a point on the screen.
    std::uint8_t at(int x, int y) const { return screen->picture[y * picture_width + x]; }
    // Counts over the whole picture, so a stray pixel far from the figure changes the result too.
    int count(std::uint8_t colour) const {
        return static_cast<int>(std::count(screen->picture.begin(), screen->picture.end(), colour));
    }
};

// Pixels of a figure drawn on a fresh canvas.
std::unique_ptr<Picture> expected_picture() {
    auto picture = std::make_unique<Picture>();
    // Must match the fill in Canvas: a test then sets just the pixels its figure should paint, and
    // the comparison covers the rest.
    picture->fill(background);
    return picture;
}

// x is not checked against the width: x 640 in row 40 would give entry 26240, which is column 0 of
// row 41.
void set(Picture& picture, int x, int y) { picture.at(y * picture_width + x) = pen; }

::testing::AssertionResult same_pictures(const Picture& actual, const Picture& expected,
                                         const char* name) {
    // Walks row by row, so the reported difference is the leftmost one in the topmost differing
    // row. Both pictures are written as PNG files only on a mismatch, under the given name; a
    // later mismatch with the same name replaces them.
    for (int i = 0; i < picture_width * picture_height; ++i) {
        if (actual[i] != expected[i]) {
            test_support::write_picture_png(std::string(name) + "_actual.png", actual);
            test_support::write_picture_png(std::string(name) + "_expected.png", expected);
            return ::testing::AssertionFailure()
                   << name << ": first difference at x " << i % picture_width << " y "
                   << i / picture_width << ": " << int(actual[i]) << " instead of "
                   << int(expected[i]);
        }
    }
    return ::testing::AssertionSuccess();
}

// Pairs such as 503.5 and 504.5, both giving 504, rule out truncation as well as rounding halves
// away from zero. 0.49999997f catches an "add 0.5 and cut" method, since that sum becomes 1.0f in
// float arithmetic. Infinities stop at the coordinate limit and NaN becomes 0.
TEST(FigurePoint, FractionalCoordinatesRoundHalvesToEven) {
    // 1e9 is exactly representable as a float, so the expected whole number carries no error of
    // its own.
    constexpr float big = 1e9f;
    constexpr float inf = std::numeric_limits<float>::infinity();
    const struct {
        float value;
        std::int32_t whole;
    } cases[] = {
        {503.5f, 504},
        {504.5f, 504},
        {508.5f, 508},
        {509.5f, 510},
        {516.0f, 516},
        {516.49f, 516},
        {516.51f, 517},
        {-0.5f, 0},
        {-1.5f, -2},
        {-2.5f, -2},
        {-2.6f, -3},
        {0.49999997f, 0},
        {big, 1000000000},
        {-big, -1000000000},
        {inf, figure_coordinate_limit},
        {-inf, -figure_coordinate_limit},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(figure_coordinate(c.value), c.whole) << c.value;
    }
    // 300 / 20 + 501 is exactly 516, so this checks plain passing of x and y rather than rounding.
    FigurePoint point = fractional_point(300.0f / 20 + 501, 29);
    EXPECT_EQ(point.x, 516);
    EXPECT_EQ(point.y, 29);
    // The 16-bit extremes come through unchanged: making a point does not limit it to the screen,
    // which is left to the drawing.
    point = integer_point(-32768, 32767);
    EXPECT_EQ(point.x, -32768);
    EXPECT_EQ(point.y, 32767);
}

TEST(Figures, SeparatorFillsRowFortyAndIgnoresColumn640) {
    Canvas canvas;
    // The end at x 640 lies one past the last column. Were it written without clipping it would
    // land on column 0 of row 41, which the comparison of whole pictures would show.
    draw_line(*canvas.screen, integer_point(0, 40), integer_point(640, 40));
    auto expected = expected_picture();
    for (int x = 0; x < picture_width; ++x) {
        set(*expected, x, 40);
    }
    EXPECT_TRUE(same_pictures(canvas.screen->picture, *expected, "separator"));
    // One notification for the whole figure, not one per pixel.
    EXPECT_EQ(canvas.port.changes, 1);
    EXPECT_EQ(canvas.screen->cursor_row, 7);
    EXPECT_EQ(canvas.screen->cursor_column, 9);
}

TEST(Figures, FrameOutlinesAndKeepsItsInside) {
    Canvas canvas;
    draw_box(*canvas.screen, integer_point(500, 20), integer_point(630, 30));
    auto expected = expected_picture();
    for (int x = 500; x <= 630; ++x) {
        set(*expected, x, 20);
        set(*expected, x, 30);
    }
    for (int y = 20; y <= 30; ++y) {
        set(*expected, 500, y);
        set(*expected, 630, y);
    }
    EXPECT_TRUE(same_pictures(canvas.screen->picture, *expected, "frame"));
    // Each horizontal edge has 630 - 500 + 1 = 131 pixels. The vertical edges span 11 rows, less
    // the two corners already counted, which leaves 9 each: 280 in total.
    EXPECT_EQ(canvas.count(pen), 2 * 131 + 2 * 9);
    EXPECT_EQ(canvas.port.changes, 1);
}

TEST(Figures, FillBoxCoversBothEndsInclusive) {
    Canvas canvas;
    // The right side 503.5 rounds to 504, so the box is columns 501 to 504 by rows 21 to 29, or 36
    // pixels.
    fill_box(*canvas.screen, integer_point(501, 21), fractional_point(503.5f, 29));
    auto expected = expected_picture();
    for (int y = 21; y <= 29; ++y) {
        for (int x = 501; x <= 504; ++x) {
            set(*expected, x, y);
        }
    }
    EXPECT_TRUE(same_pictures(canvas.screen->picture, *expected, "fill"));
}

// The colour is read when the figure is drawn and written outright, black included.
TEST(Figures, PaintCurrentColourOverWhatWasThere) {
    // The second box overlaps the first in columns 15 to 20. Column 14 must keep the pen colour,
    // column 15 must turn to 0, and column 31 lies just past the inclusive right side.
    Canvas canvas;
    fill_box(*canvas.screen, integer_point(10, 10), integer_point(20, 20));
    canvas.screen->colour = 0;
    fill_box(*canvas.screen, integer_point(15, 10), integer_point(30, 20));
    EXPECT_EQ(canvas.at(14, 15), pen);
    EXPECT_EQ(canvas.at(15, 15), 0);
    EXPECT_EQ(canvas.at(30, 20), 0);
    EXPECT_EQ(canvas.at(31, 20), background);
}

// The ranges reach 50 pixels or more past each screen edge, so corner order is tested together
// with clipping. The fixed seed keeps a failure repeatable.
TEST(Figures, CornersInEitherOrderCoverTheSamePixels) {
    std::mt19937 random(5);
    std::uniform_int_distribution<int> x_of(-50, 690);
    std::uniform_int_distribution<int> y_of(-50, 530);
    using Figure = void (*)(TextScreen&, FigurePoint, FigurePoint);
    for (Figure figure : {Figure{draw_box}, Figure{fill_box}}) {
        for (int round = 0; round < 40; ++round) {
            auto x1 = static_cast<std::int16_t>(x_of(random));
            auto y1 = static_cast<std::int16_t>(y_of(random));
            auto x2 = static_cast<std::int16_t>(x_of(random));
            auto y2 = static_cast<std::int16_t>(y_of(random));
            Canvas first;
            Canvas other;
            Canvas crossed;
            figure(*first.screen, integer_point(x1, y1), integer_point(x2, y2));
            figure(*other.screen, integer_point(x2, y2), integer_point(x1, y1));
            // Takes the other diagonal of the same rectangle, so x and y have to be put in order
            // independently of each other.
            figure(*crossed.screen, integer_point(x1, y2), integer_point(x2, y1));
            ASSERT_TRUE(same_pictures(other.screen->picture, first.screen->picture, "swapped"));
            ASSERT_TRUE(same_pictures(crossed.screen->picture, first.screen->picture, "crossed"));
        }
    }
}

// With both ends equal the lengths are zero, yet one pixel must appear. The points include the
// first and the last entry of the picture.
TEST(Figures, SinglePointSetsOnePixel) {
    using Figure = void (*)(TextScreen&, FigurePoint, FigurePoint);
    for (Figure figure : {Figure{draw_line}, Figure{draw_box}, Figure{fill_box}}) {
        for (auto [x, y] : {std::pair{0, 0}, std::pair{639, 479}, std::pair{320, 7}}) {
            Canvas canvas;
            auto p = integer_point(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
            figure(*canvas.screen, p, p);
            EXPECT_EQ(canvas.count(pen), 1);
            EXPECT_EQ(canvas.at(x, y), pen);
        }
    }
}

TEST(Figures, FailWithError5WhenNoScreenIsOpen) {
    using Figure = void (*)(TextScreen&, FigurePoint, FigurePoint);
    for (Figure figure : {Figure{draw_line}, Figure{draw_box}, Figure{fill_box}}) {
        Canvas canvas;
        canvas.screen->is_open = false;
        try {
            figure(*canvas.screen, integer_point(10, 10), integer_point(20, 20));
            // Records the failure without leaving the test, so the remaining figures are still
            // tried.
            ADD_FAILURE() << "no error";
        } catch (const common::ProgramError& error) {
            EXPECT_EQ(error.number(), common::illegal_function_call);
        }
        // The error must come before any work: no pixel is painted and no change is notified.
        EXPECT_EQ(canvas.count(background), picture_width * picture_height);
        EXPECT_EQ(canvas.port.changes, 0);
    }
}

// --- Clipping --------------------------------------------------------------------------------

struct Segment {
    int x1, y1, x2, y2;
};

// Empty "clipped" means no part is left to draw. In the case where p1 moves twice, (-100,-60)
// first goes to x 0 with y -60 + 100 * 100 / 200 = -10. The second move starts from that new
// point: x is 10 * 100 / 50 = 20 at y 0. In the missing-corner case the first move gives (0,-10),
// and then both ends are above the screen.
TEST(Clipping, MovesEndPointsOntoTheScreenEdges) {
    const struct {
        Segment given;
        std::optional<Segment> clipped;
    } cases[] = {
        {{0, 40, 640, 40}, Segment{0, 40, 639, 40}},
        {{-10, -10, 700, -10}, std::nullopt},        // wholly above
        {{-5, 100, -1, 300}, std::nullopt},          // wholly left
        {{700, 500, 650, 490}, std::nullopt},        // right and below
        {{-10, 0, 10, 20}, Segment{0, 10, 10, 20}},  // left end onto x 0
        {{10, 20, -10, 0}, Segment{10, 20, 0, 10}},  // the same with p2 outside
        // the offset -4.5 rounds away from zero to -5
        {{-3, 10, 1, 4}, Segment{0, 5, 1, 4}},
        // the offset 2.5 rounds to 3, not to the even 2
        {{-1, 0, 1, 5}, Segment{0, 3, 1, 5}},
        // left first, then the top: p1 moves twice
        {{-100, -60, 100, 40}, Segment{20, 0, 100, 40}},
        {{320, -100, 320, 600}, Segment{320, 0, 320, 479}},
        // a corner that the segment misses after the first move
        {{-20, 10, 20, -30}, std::nullopt},
        {{-32768, -32768, 32767, 32767}, Segment{0, 0, 479, 479}},
    };
    for (const auto& c : cases) {
        // Built afresh for each case because clip_segment moves the points in place.
        FigurePoint p1{c.given.x1, c.given.y1};
        FigurePoint p2{c.given.x2, c.given.y2};
        bool kept = clip_segment(p1, p2);
        SCOPED_TRACE(testing::Message() << c.given.x1 << "," << c.given.y1 << " - " << c.given.x2
                                        << "," << c.given.y2);
        // Must stop the test on a mismatch: the lines below read the optional whenever the segment
        // was kept, which is valid only if it holds a value.
        ASSERT_EQ(kept, c.clipped.has_value());
        if (kept) {
            EXPECT_EQ(p1.x, c.clipped->x1);
            EXPECT_EQ(p1.y, c.clipped->y1);
            EXPECT_EQ(p2.x, c.clipped->x2);
            EXPECT_EQ(p2.y, c.clipped->y2);
        }
    }
}

TEST(Clipping, LinesWhollyOutsideDrawNothingAndNotifyNothing) {
    Canvas canvas;
    // The first line spans the full width but stays above row 0; the second runs down column 640,
    // the first one off the screen.
    draw_line(*canvas.screen, integer_point(-10, -10), integer_point(700, -1));
    draw_line(*canvas.screen, integer_point(640, 0), integer_point(640, 479));
    EXPECT_EQ(canvas.count(background), picture_width * picture_height);
    EXPECT_EQ(canvas.port.changes, 0);
}

TEST(Clipping, BoxEdgesAreClippedEachByItself) {
    Canvas canvas;
    // The top and left edges lie off the screen; the right and bottom ones are cut short.
    draw_box(*canvas.screen, integer_point(-5, -5), integer_point(100, 50));
    auto expected = expected_picture();
    for (int x = 0; x <= 100; ++x) {
        set(*expected, x, 50);
    }
    for (int y = 0; y <= 50; ++y) {
        set(*expected, 100, y);
    }
    EXPECT_TRUE(same_pictures(canvas.screen->picture, *expected, "box_clipped"));

    // One canvas serves three boxes, to the left, to the right and above, since none of them may
    // leave a trace.
    Canvas outside;
    draw_box(*outside.screen, integer_point(-100, 10), integer_point(-1, 20));
    fill_box(*outside.screen, integer_point(640, 10), integer_point(900, 20));
    fill_box(*outside.screen, integer_point(10, -30), integer_point(20, -1));
    EXPECT_EQ(outside.count(background), picture_width * picture_height);
    EXPECT_EQ(outside.port.changes, 0);
}

TEST(Clipping, FilledBoxIsClampedToTheScreen) {
    Canvas canvas;
    // The corners come with x in reverse order and at the 16-bit extremes. What remains is columns
    // 0 to 630 by rows 470 to 479.
    fill_box(*canvas.screen, integer_point(630, 470), integer_point(-32768, 32767));
    auto expected = expected_picture();
    for (int y = 470; y < picture_height; ++y) {
        for (int x = 0; x <= 630; ++x) {
            set(*expected, x, y);
        }
    }
    EXPECT_TRUE(same_pictures(canvas.screen->picture, *expected, "fill_clamped"));
}

// --- Lines against the reference -------------------------------------------------------------

struct RefPoint {
    // Wide coordinates leave ample room for the products in the clipping, which reach 32768 *
    // 65535 = 2147450880 over the 16-bit range, close to the 32-bit limit.
    std::int64_t x, y;
};

// Cohen-Sutherland region codes; the moves round with long double, exact for these ranges.
int region(RefPoint p) {
    // Bit 1 is left, 2 right, 4 above and 8 below; 0 means on the screen. A point off a corner has
    // two bits: (-10,-10) gives 5.
    return (p.x < 0 ? 1 : 0) | (p.x >= picture_width ? 2 : 0) | (p.y < 0 ? 4 : 0) |
           (p.y >= picture_height ? 8 : 0);
}

// std::round takes halves away from zero, so -18 / 4 gives -5 and 5 / 2 gives 3, as the clipping
// cases above expect.
std::int64_t rounded_away(std::int64_t numerator, std::int64_t denominator) {
    return static_cast<std::int64_t>(
        std::round(static_cast<long double>(numerator) / static_cast<long double>(denominator)));
}

// Moves a and b in place until both are on the screen (true) or both lie beyond the same edge
// (false). The end a is moved first for as long as it is outside; because every move rounds,
// another order could give other pixels.
bool reference_clip(RefPoint& a, RefPoint& b) {
    while (true) {
        int code_a = region(a);
        int code_b = region(b);
        if ((code_a | code_b) == 0) return true;
        if ((code_a & code_b) != 0) return false;
        RefPoint& p = code_a != 0 ? a : b;
        // A copy of the other end, which stays where it is during this move.
        RefPoint q = code_a != 0 ? b : a;
        int code = code_a != 0 ? code_a : code_b;
        // Left and right come before top and bottom. The divisor cannot be zero: the codes share
        // no bit, so q is on the other side of this edge and differs from p on that axis.
        if (code & 3) {
            std::int64_t edge = (code & 1) ? 0 : picture_width - 1;
            p = {edge, p.y + rounded_away((edge - p.x) * (q.y - p.y), q.x - p.x)};
        } else {
            std::int64_t edge = (code & 4) ? 0 : picture_height - 1;
            p = {p.x + rounded_away((edge - p.y) * (q.x - p.x), q.y - p.y), edge};
        }
    }
}

// The pixels of a line between two points on the screen. Step k's decision value is worked out
// from k and the number of moves made before it, not carried from step to step.
std::vector<RefPoint> reference_pixels(RefPoint p, RefPoint q) {
    // Walks from left to right whichever way the points were given, so both orders give the same
    // pixels. For a vertical line p stays first and "toward" carries the direction.
    RefPoint a = p.x <= q.x ? p : q;
    RefPoint b = p.x <= q.x ? q : p;
    std::int64_t dx = b.x - a.x;
    std::int64_t dy = std::llabs(b.y - a.y);
    std::int64_t toward = b.y >= a.y ? 1 : -1;
    // An exact diagonal counts as steep. Its first decision is 4d - d = 3d, and it moves on both
    // axes at each step.
    bool shallow = dy < dx;
    std::int64_t along = shallow ? dx : dy;   // one pixel per unit of this axis
    std::int64_t across = shallow ? dy : dx;  // moves made on the other one
    std::vector<RefPoint> pixels;
    std::int64_t moves = 0;
    // Runs to "along" inclusive, so both ends are drawn and a zero-length line still yields one
    // pixel.
    for (std::int64_t step = 0; step <= along; ++step) {
        pixels.push_back(shallow ? RefPoint{a.x + step, a.y + toward * moves}
                                 : RefPoint{a.x + moves, a.y + toward * step});
        // The sign says whether the true line, one step on, is at least a quarter pixel past the
        // current row or column. For 3 across and 1 down the values are 1, -7, -3, 1: the move
        // comes after the first pixel, and the last value affects nothing because the loop ends.
        std::int64_t decision = 4 * across - along + 4 * across * step - 4 * along * moves;
        if (decision >= 0) ++moves;
    }
    return pixels;
}

// Takes the points by value because clipping moves them. The pixels follow the slope of the
// clipped, rounded segment, not of the original one; a rejected segment leaves a blank picture.
std::unique_ptr<Picture> reference_line(RefPoint p, RefPoint q) {
    auto picture = expected_picture();
    if (reference_clip(p, q)) {
        for (RefPoint pixel : reference_pixels(p, q)) {
            set(*picture, static_cast<int>(pixel.x), static_cast<int>(pixel.y));
        }
    }
    return picture;
}

TEST(Lines, ReferenceEndsWhereTheSegmentEnds) {
    // Guards the reference itself: its last pixel is the far end point for every slope.
    for (int dx = 0; dx <= 40; ++dx) {
        for (int dy = -40; dy <= 40; ++dy) {
            auto pixels = reference_pixels({100, 100}, {100 + dx, 100 + dy});
            ASSERT_EQ(pixels.back().x, 100 + dx);
            ASSERT_EQ(pixels.back().y, 100 + dy);
        }
    }
}

TEST(Lines, EveryOctantFollowsTheDecisionRule) {
    // Short segments from a centre in every direction, in both point orders.
    for (int dx = -12; dx <= 12; ++dx) {
        for (int dy = -12; dy <= 12; ++dy) {
            for (bool swapped : {false, true}) {
                // Offsets of at most 12 from this centre stay on the screen, so clipping plays no
                // part here.
                RefPoint p{300, 200};
                RefPoint q{300 + dx, 200 + dy};
                if (swapped) std::swap(p, q);
                Canvas canvas;
                draw_line(*canvas.screen, {int(p.x), int(p.y)}, {int(q.x), int(q.y)});
                SCOPED_TRACE(testing::Message() << "d " << dx << "," << dy);
                ASSERT_TRUE(same_pictures(canvas.screen->picture, *reference_line(p, q), "octant"));
            }
        }
    }
    // A slope the usual midpoint rule draws differently: 1 row over 3 columns.
    Canvas canvas;
    // A start value of 2 * 1 - 3 = -1 would keep x 11 on row 10; the rule used here drops to row
    // 11 at once.
    draw_line(*canvas.screen, integer_point(10, 10), integer_point(13, 11));
    EXPECT_EQ(canvas.at(11, 11), pen);  // 4*1-3 >= 0: the first step already moves a row
    EXPECT_EQ(canvas.at(11, 10), background);
}

// Bounds of a random point, both ends inclusive.
struct Span {
    std::int64_t low_x, high_x, low_y, high_y;
};

void compare_random_lines(Span first, Span second, int count, unsigned seed) {
    std::mt19937_64 random(seed);
    auto point_in = [&](const Span& span) {
        // Braces evaluate their items from left to right, so x is drawn from the generator before
        // y on every compiler.
        return RefPoint{std::uniform_int_distribution(span.low_x, span.high_x)(random),
                        std::uniform_int_distribution(span.low_y, span.high_y)(random)};
    };
    Canvas canvas;
    for (int round = 0; round < count; ++round) {
        RefPoint p = point_in(first);
        RefPoint q = point_in(second);
        // Every second segment is reversed, so that with unequal spans each kind of point serves
        // as both start and end.
        if (round % 2 != 0) std::swap(p, q);
        // The canvas is shared by all rounds; without this the pixels of earlier lines would count
        // as differences.
        canvas.screen->picture.fill(background);
        draw_line(*canvas.screen, {int(p.x), int(p.y)}, {int(q.x), int(q.y)});
        SCOPED_TRACE(testing::Message()
                     << "(" << p.x << "," << p.y << ") - (" << q.x << "," << q.y << ")");
        ASSERT_TRUE(same_pictures(canvas.screen->picture, *reference_line(p, q), "random_line"));
    }
}

constexpr Span on_screen{0, 639, 0, 479};
constexpr Span around_screen{-400, 1040, -300, 780};
constexpr Span whole_range{-32768, 32767, -32768, 32767};

TEST(Lines, RandomSegmentsInsideTheScreen) { compare_random_lines(on_screen, on_screen, 400, 11); }

TEST(Lines, RandomSegmentsCrossingTheScreen) {
    compare_random_lines(around_screen, around_screen, 600, 12);
    // One end is on the screen, so unlike in the previous call there is something to draw in each
    // round.
    compare_random_lines(on_screen, around_screen, 300, 13);
}

TEST(Lines, RandomSegmentsFromAnywhereInTheIntegerRange) {
    // One far end gives long, steeply cut segments, where the rounding of the moved point decides
    // the slope that is drawn.
    compare_random_lines(whole_range, on_screen, 300, 14);
    compare_random_lines(whole_range, whole_range, 300, 15);
}

// --- Bad input -------------------------------------------------------------------------------

// Any point either form can carry: nothing crashes, no pixel outside the picture is touched
// (the screen's fields after the picture stay as they were) and a clipped segment is on screen.
TEST(BadInput, ExtremePointsStayOnThePicture) {
    std::mt19937 random(99);
    // 639.5 rounds to the even 640, just off the right edge; the smallest denormal rounds to 0.
    // The others try both zeros, huge values, infinities and NaN.
    const float specials[] = {0.0f,
                              -0.0f,
                              639.5f,
                              -1e9f,
                              1e9f,
                              3.4e38f,
                              -3.4e38f,
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::denorm_min()};
    std::uniform_real_distribution<float> wide(-1e9f, 1e9f);
    std::uniform_int_distribution<int> whole(-32768, 32767);
    std::uniform_int_distribution<int> pick(0, 3);
    std::uniform_int_distribution<std::size_t> special(0, std::size(specials) - 1);
    // Picks with equal chance an integer point, a wide fractional one, or one with a special value
    // in x or in y.
    auto any_point = [&] {
        switch (pick(random)) {
            case 0:
                return integer_point(static_cast<std::int16_t>(whole(random)),
                                     static_cast<std::int16_t>(whole(random)));
            case 1:
                return fractional_point(wide(random), wide(random));
            case 2:
                return fractional_point(specials[special(random)], wide(random));
            default:
                return fractional_point(wide(random), specials[special(random)]);
        }
    };
    // Kept through all rounds, so damage done by any figure is still there for the checks at the
    // end.
    Canvas canvas;
    using Figure = void (*)(TextScreen&, FigurePoint, FigurePoint);
    for (int round = 0; round < 3000; ++round) {
        FigurePoint p1 = any_point();
        FigurePoint p2 = any_point();
        for (Figure figure : {Figure{draw_line}, Figure{draw_box}, Figure{fill_box}}) {
            figure(*canvas.screen, p1, p2);
        }
        // Copies, because clip_segment moves its arguments. A rejected segment is not checked
        // further, as it has no part on the screen.
        FigurePoint c1 = p1;
        FigurePoint c2 = p2;
        if (clip_segment(c1, c2)) {
            for (FigurePoint c : {c1, c2}) {
                ASSERT_TRUE(c.x >= 0 && c.x < picture_width && c.y >= 0 && c.y < picture_height)
                    << c.x << "," << c.y;
            }
        }
    }
    // These are the values the Canvas constructor set, and no figure may change them. The last
    // check compares addresses, to see that the screen still refers to the same port.
    EXPECT_EQ(canvas.screen->cursor_row, 7);
    EXPECT_EQ(canvas.screen->cursor_column, 9);
    EXPECT_EQ(canvas.screen->colour, pen);
    EXPECT_TRUE(canvas.screen->is_open);
    EXPECT_EQ(&canvas.screen->port, &canvas.port);
}

}  // namespace
}  // namespace console
