#pragma once
// The picture in a browser page: a change asks the page for one animation frame, and that frame
// paints the picture into the page's canvas through the colour table. The presenter calls the
// ScreenPort side; the page calls draw_frame from its animation frame. Both run on the browser's
// main thread (the presenter between its waits, the page while the presenter waits).

#include <cstdint>
#include <vector>

#include "console/screen_port.h"
#include "console/text_screen.h"

namespace console {

class WebDisplay final : public ScreenPort {
public:
    explicit WebDisplay(TextScreen& screen);

    bool provide_screen() override;
    void give_back_screen() override;
    void clear_terminal() override {}
    void picture_changed() override;
    void beep() override;

    // The animation frame: converts the picture to the canvas's pixels and hands them over.
    void draw_frame();

private:
    TextScreen& screen_;
    std::vector<std::uint32_t> pixels_;  // RGBA in memory order, as the canvas takes them
    bool frame_requested_ = false;       // a frame is asked for and has not come yet
};

}  // namespace console
