#pragma once
// The picture in a browser page: a change asks the page for one animation frame, and that frame
// converts only the cells that changed through the colour table and paints them into the page's
// canvas. The text drawn is also kept as a grid of rows, and each row the presenter has finished
// with is handed to the page as Unicode text, for its live region (screen readers). The
// presenter calls the ScreenPort side and announce_text; the page calls draw_frame from its
// animation frame. All run on the browser's main thread (the presenter between its waits, the
// page while the presenter waits).

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "console/screen/screen_port.h"
#include "console/screen/text_screen.h"

namespace backends::web {

class WebDisplay final : public console::ScreenPort {
public:
    explicit WebDisplay(console::TextScreen& screen);

    bool provide_screen() override;
    void give_back_screen() override;
    void clear_terminal() override {}
    void picture_changed() override;
    void beep() override;
    void text_drawn(int row, int column, std::span<const console::GlyphIndex> glyphs) override;

    // The animation frame: converts the changed part of the picture to the canvas's pixels and
    // hands it over, a band per text row.
    void draw_frame();

    // Before each wait of the presenter: hands over the rows drawn since the last time, in row
    // order, except the row drawn last while a line may still be typed on it (`key_wait`
    // false); before a wait for a key all of them, and the next text drawn starts a new page.
    void announce_text(bool key_wait);

private:
    using TextRow = std::array<console::GlyphIndex, console::text_columns>;

    console::TextScreen& screen_;
    console::Picture shown_{};           // the picture as last painted, colour numbers
    std::vector<std::uint32_t> pixels_;  // RGBA in memory order, as the canvas takes them
    bool frame_requested_ = false;       // a frame is asked for and has not come yet
    bool painted_ = false;               // the canvas has had its first whole picture

    std::array<TextRow, console::text_rows> text_{};  // the glyphs drawn in each cell, 0 for none
    std::bitset<console::text_rows> unannounced_;  // rows drawn on since they were last handed over
    int last_drawn_row_ = 0;                       // 1-30; 0 none
    bool page_ended_ = true;                       // the next text drawn begins a new page
};

}  // namespace backends::web
