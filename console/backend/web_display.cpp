/*
 * Converts the text screen's picture to canvas pixels once per requested animation frame.
 * picture_changed sets frame_requested_ and asks the page, draw_frame clears the flag and does the
 * work, so a burst of changes between two frames costs one conversion.
 */
#include "console/backend/web_display.h"

#include <emscripten.h>

// clang-format off
// The page's side (page.js): its `Page` record shows the canvas, asks for frames and paints.
EM_JS(void, page_show_picture, (), { Page.showPicture(); });
EM_JS(void, page_request_frame, (), { Page.requestFrame(); });
EM_JS(void, page_paint, (const void* pixels, int width, int height),
      { Page.paint(pixels, width, height); });
EM_JS(void, page_beep, (), { Page.beep(); });
// clang-format on

namespace console {
namespace {

constexpr std::uint32_t opaque = 0xff000000u;

// Red sits in the lowest byte, which WebAssembly's little-endian memory puts first: red 0x11,
// green 0x22, blue 0x33 gives 0xff332211.
std::uint32_t canvas_pixel(const Rgb& colour) {
    return opaque | std::uint32_t{colour.blue} << 16 | std::uint32_t{colour.green} << 8 |
           colour.red;
}

}  // namespace

WebDisplay::WebDisplay(TextScreen& screen)
    : screen_(screen), pixels_(static_cast<std::size_t>(picture_width) * picture_height) {}

bool WebDisplay::provide_screen() {
    page_show_picture();
    picture_changed();
    return true;
}

void WebDisplay::give_back_screen() {}

void WebDisplay::picture_changed() {
    if (frame_requested_) return;
    frame_requested_ = true;
    page_request_frame();
}

void WebDisplay::beep() { page_beep(); }

void WebDisplay::draw_frame() {
    // Cleared before the picture is read, so that a later change asks for another frame.
    frame_requested_ = false;
    read_picture(screen_, [&](const Picture& picture) {
        // The remainder keeps the colour index inside the table.
        for (std::size_t i = 0; i < pixels_.size(); ++i)
            pixels_[i] = canvas_pixel(colour_table[picture[i] % colour_table.size()]);
    });
    page_paint(pixels_.data(), picture_width, picture_height);
}

}  // namespace console
