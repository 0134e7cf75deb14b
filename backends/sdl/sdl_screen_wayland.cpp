// The window's own buffers on native Wayland as the way to the screen (sdl_wayland_buffers.h).

#include <SDL.h>

#include <memory>
#include <vector>

#include "backends/sdl/sdl_screen_layout.h"
#include "backends/sdl/sdl_screen_way.h"
#include "backends/sdl/sdl_wayland_buffers.h"

namespace backends::sdl {
namespace {

// Shows the picture through the window's own Wayland buffers and remembers when a show could not
// be done. Each show first brings the layout up to the window's present size, then hands on either
// the changed parts or the whole picture. repaint and resize only set flags that the next show
// acts on.
class WaylandWay final : public ScreenWay {
public:
    // Runs after a failed start too, since open_wayland_way then drops the object.
    ~WaylandWay() override { end_wayland_buffers(wayland_); }
    WaylandWay() = default;
    WaylandWay(const WaylandWay&) = delete;
    WaylandWay& operator=(const WaylandWay&) = delete;

    bool show(const ScreenShow& now) override;
    void repaint() override { needs_repaint_ = true; }
    void resize() override { real_.size_unknown = true; }

    WaylandBuffers wayland_;

private:
    RealLayout real_;
    bool needs_repaint_ = true;
    bool owed_ = false;  // a show waits for the compositor to give a buffer back
};

bool WaylandWay::show(const ScreenShow& now) {
    SDL_Point pixels{};
    SDL_GetWindowSizeInPixels(now.window, &pixels.x, &pixels.y);
    if (update_layout(real_, now.window, pixels, now.mode)) needs_repaint_ = true;
    // Taken before needs_repaint_ is cleared; a present alone also sets it, possibly with no
    // parts.
    const bool whole = needs_repaint_ || now.present;
    std::vector<SDL_Rect> everything;
    if (needs_repaint_)
        everything.push_back(SDL_Rect{0, 0, console::picture_width, console::picture_height});
    const std::vector<SDL_Rect>& parts = needs_repaint_ ? everything : now.parts;
    needs_repaint_ = false;
    // An owed show gets past this with no parts and whole false, so the retry still reaches
    // show_on_wayland.
    if (parts.empty() && !whole && !owed_) return false;
    owed_ = !show_on_wayland(wayland_, now.window, real_.layout, now.picture, parts, whole);
    return owed_;
}

}  // namespace

std::unique_ptr<ScreenWay> open_wayland_way(SDL_Window* window) {
    auto way = std::make_unique<WaylandWay>();
    if (!start_wayland_buffers(way->wayland_, window)) return nullptr;
    return way;
}

}  // namespace backends::sdl
