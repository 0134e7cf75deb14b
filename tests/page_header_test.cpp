// The page header as the reader sees it: each text in its cells and colour, the separator and
// the gauge pixel by pixel at the speeds whose rounding matters, and the click state and page
// number across pages of a whole session.

#include "presenter/page_header.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "console/screen/text_screen.h"
#include "support/screen_reader.h"
#include "support/session.h"

namespace presenter {
namespace {

using namespace std::chrono_literals;
using test_support::cell_colour;
using test_support::text_at;

constexpr int black = 0;
constexpr int red = 4;
constexpr int light_green = 10;
constexpr int yellow = 14;
constexpr int kept = -1;  // a pixel the gauge must leave as it was

// A header drawn straight onto an opened, cleared screen, without the page loop.
struct HeaderScreen {
    test_support::Session session{std::nullopt};
    console::TextScreen& screen = session.screen;
    explicit HeaderScreen(float speed = 300, float sound_on = 0, float page = 1) {
        console::open_screen(screen, console::graphics_mode);
        console::clear_screen(screen);
        session.presenter.state.speed = speed;
        session.presenter.state.sound_on = sound_on;
        session.presenter.state.page = page;
    }
    int pixel(int x, int y) const { return screen.picture[y * console::picture_width + x]; }
};

struct ShownText {
    int row;
    int column;
    std::string text;
    int colour;
};

void expect_shown(const console::Picture& picture, const std::vector<ShownText>& texts) {
    for (const auto& shown : texts) {
        int length = static_cast<int>(shown.text.size());
        EXPECT_EQ(text_at(picture, shown.row, shown.column, length), shown.text)
            << "row " << shown.row << " column " << shown.column;
        for (int column = shown.column; column < shown.column + length; ++column) {
            if (shown.text[column - shown.column] == ' ') continue;
            EXPECT_EQ(cell_colour(picture, shown.row, column), shown.colour)
                << "row " << shown.row << " column " << column;
        }
    }
}

TEST(PageHeader, TextsStandInTheirCellsAndColours) {
    HeaderScreen header;
    draw_header(header.session.presenter);
    const auto& picture = header.screen.picture;
    expect_shown(picture, {
                              {1, 65, "Tekstin nopeus:", light_green},
                              {1, 5, "Sunvarolmipeskadorinuva v 1.0", light_green},
                              {2, 10, "Tekij\x84: Ouvol", red},
                              {1, 45, "\x8e\x84net:Poissa", light_green},
                              {2, 40, "Sivu: 1 ", yellow},
                          });
    // Nothing else on the rows: the gauge fills cells 63-79 of row 2 and the separator every
    // cell of row 3, neither of them a glyph.
    EXPECT_EQ(test_support::row_text(picture, 1),
              std::string(4, ' ') + "Sunvarolmipeskadorinuva v 1.0" + std::string(11, ' ') +
                  "\x8e\x84net:Poissa" + std::string(8, ' ') + "Tekstin nopeus:");
    EXPECT_EQ(test_support::row_text(picture, 2), std::string(9, ' ') + "Tekij\x84: Ouvol" +
                                                      std::string(17, ' ') + "Sivu: 1" +
                                                      std::string(16, ' ') + std::string(17, '?'));
    EXPECT_EQ(test_support::row_text(picture, 3), std::string(80, '?'));
    EXPECT_EQ(test_support::row_text(picture, 4), "");
    for (int x = 0; x < console::picture_width; ++x) {
        ASSERT_EQ(header.pixel(x, 40), light_green) << x;
        ASSERT_EQ(header.pixel(x, 39), black) << x;
        ASSERT_EQ(header.pixel(x, 41), black) << x;
    }
    EXPECT_EQ(header.screen.colour, yellow);
    EXPECT_EQ(header.screen.cursor_row, 3);
    EXPECT_EQ(header.screen.cursor_column, 1);
}

TEST(PageHeader, ShowsClickStateAndPageNumber) {
    const struct {
        float sound_on;
        float page;
        std::string clicks;
        std::string page_text;
    } cases[] = {
        {0, 1, "Poissa", "Sivu: 1 "},        {1, 2, "P\x84\x84ll\x84", "Sivu: 2 "},
        {2, 12, "Poissa", "Sivu: 12 "},  // only exactly 1 means on
        {0.5f, 123, "Poissa", "Sivu: 123 "}, {-1, 1, "Poissa", "Sivu: 1 "},
    };
    for (const auto& c : cases) {
        HeaderScreen header(300, c.sound_on, c.page);
        draw_header(header.session.presenter);
        SCOPED_TRACE(c.page);
        expect_shown(header.screen.picture,
                     {{1, 51, c.clicks, light_green}, {2, 40, c.page_text, yellow}});
    }
}

// --- The gauge, pixel by pixel ---------------------------------------------------------------

struct ColourRun {
    int from;
    int to;
    int colour;  // or kept
};

constexpr int gauge_left = 500;
constexpr int gauge_right = 630;
constexpr int gauge_top = 20;
constexpr int gauge_bottom = 30;
constexpr std::uint8_t background = 7;

TEST(SpeedGauge, BarsRoundHalvesToEvenAndTheFrameClosesLast) {
    const struct {
        float speed;
        std::vector<ColourRun> inside;  // x 501-629 on rows 21-29; x 500 and 630 are the frame
    } cases[] = {
        {300, {{501, 516, red}, {517, 629, black}}},
        // 503.5 and 504.5 both become 504: the clearing bar takes column 504 back
        {50, {{501, 503, red}, {504, 629, black}}},
        // 508.5 becomes 508 and 509.5 becomes 510: column 509 is nobody's
        {150, {{501, 508, red}, {509, 509, kept}, {510, 629, black}}},
        {250, {{501, 513, red}, {514, 629, black}}},
        // the clearing bar runs from 630 back to 629; the frame repaints 630
        {2560, {{501, 628, red}, {629, 629, black}}},
    };
    for (const auto& c : cases) {
        HeaderScreen header(c.speed);
        header.screen.picture.fill(background);
        draw_speed_gauge(header.session.presenter);
        SCOPED_TRACE(c.speed);
        for (int y = gauge_top; y <= gauge_bottom; ++y) {
            bool edge_row = y == gauge_top || y == gauge_bottom;
            ASSERT_EQ(header.pixel(gauge_left, y), light_green) << y;
            ASSERT_EQ(header.pixel(gauge_right, y), light_green) << y;
            for (const ColourRun& run : c.inside) {
                for (int x = run.from; x <= run.to; ++x) {
                    int expected = edge_row             ? light_green
                                   : run.colour == kept ? background
                                                        : run.colour;
                    ASSERT_EQ(header.pixel(x, y), expected) << x << "," << y;
                }
            }
        }
        // Nothing outside the frame's rectangle changed.
        int changed = 0;
        for (int y = 0; y < console::picture_height; ++y) {
            for (int x = 0; x < console::picture_width; ++x) {
                bool in_gauge =
                    x >= gauge_left && x <= gauge_right && y >= gauge_top && y <= gauge_bottom;
                if (!in_gauge && header.pixel(x, y) != background) ++changed;
            }
        }
        EXPECT_EQ(changed, 0);
        EXPECT_EQ(header.screen.colour, light_green);
    }
}

// A slower speed after a faster one: the clearing bar erases the longer bar, except column 509
// at 150, which keeps the earlier red.
TEST(SpeedGauge, RedrawAtALowerSpeedErasesTheLongerBar) {
    HeaderScreen header(2560);
    draw_header(header.session.presenter);
    header.session.presenter.state.speed = 150;
    draw_speed_gauge(header.session.presenter);
    for (int x = 501; x <= 629; ++x) {
        int expected = x <= 509 ? red : black;
        ASSERT_EQ(header.pixel(x, 25), expected) << x;
    }
    header.session.presenter.state.speed = 300;
    draw_speed_gauge(header.session.presenter);
    EXPECT_EQ(header.pixel(516, 25), red);
    EXPECT_EQ(header.pixel(517, 25), black);
}

// --- Across pages ----------------------------------------------------------------------------

std::string text_of_lines(int count) {
    std::string text;
    for (int line = 0; line < count; ++line) text += "abcdef\r\n";
    return text;
}

// 30 lines: page 1 holds 22 of them, page 2 the rest, then the end-of-text prompt. The space at
// 3 s comes while page 1 is being typed (the start pause is over by 1.4 s); ENTERs answer the
// prompts in turn. The picture is read when the key script runs out at the next prompt.
TEST(PageHeader, PageNumberAndClickStateAcrossPagesAndARestart) {
    const struct {
        int enters;
        std::string page_text;
        std::string clicks;
    } cases[] = {
        {0, "Sivu: 1 ", "Poissa"},  // the clicks went on mid-page: shown from the next page
        {1, "Sivu: 2 ", "P\x84\x84ll\x84"},
        {2, "Sivu: 1 ", "P\x84\x84ll\x84"},  // ENTER at the end of the text starts again
        {3, "Sivu: 2 ", "P\x84\x84ll\x84"},
    };
    for (const auto& c : cases) {
        test_support::Session session(text_of_lines(30));
        session.key_at(3000ms, test_support::keys::space);
        for (int enter = 0; enter < c.enters; ++enter) {
            session.key_on_wait(test_support::keys::enter);
        }
        test_support::SessionEnd end = session.run();
        SCOPED_TRACE(c.enters);
        EXPECT_FALSE(end.ended);
        EXPECT_EQ(session.text(2, 40, static_cast<int>(c.page_text.size())), c.page_text);
        EXPECT_EQ(session.text(1, 45, 12), "\x8e\x84net:" + c.clicks);
        EXPECT_EQ(session.text(1, 65, 15), "Tekstin nopeus:");
    }
}

}  // namespace
}  // namespace presenter
