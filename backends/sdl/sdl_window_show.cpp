// Showing the picture in the window: the changed region copied out of the text screen's
// picture under its lock, then shown from that copy by the window's way to the screen. Main
// thread only, from the loop.

#include <SDL.h>

#include <vector>

#include "backends/sdl/sdl_window_state.h"
#include "console/screen/picture_mirror.h"

namespace backends::sdl {

// Copies the region that changed since the last take into the snapshot (flipped, mirroring);
// returns it as rectangles of the snapshot.
std::vector<SDL_Rect> SdlWindow::State::take_picture() {
    if (!mirror) return region_rects(take_changes(screen, snapshot));
    std::vector<SDL_Rect> parts = region_rects(take_changes(screen, unmirrored));
    for (SDL_Rect& part : parts) {
        console::mirror_part(unmirrored, snapshot, part.x, part.x + part.w, part.y,
                             part.y + part.h);
        part.x = console::picture_width - part.x - part.w;
    }
    return parts;
}

void SdlWindow::State::show() {
    const bool full =
        covering_screen || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    ScreenShow now{
        window, snapshot, {}, needs_present, full ? full_screen_scale : ScaleMode::whole};
    if (picture_dirty.exchange(false)) now.parts = take_picture();
    show_owed = way->show(now);
    needs_present = false;
}

}  // namespace backends::sdl
