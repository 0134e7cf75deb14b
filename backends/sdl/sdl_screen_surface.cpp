// The window surface as the way to the screen: only what changed is painted and pushed. Also
// the picture's layout for the window's real size, which the Wayland buffers share.

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "backends/sdl/sdl_screen_layout.h"
#include "backends/sdl/sdl_screen_way.h"
#include "backends/sdl/sdl_x11_window_manager.h"

namespace backends::sdl {

bool update_layout(RealLayout& real, SDL_Window* window, SDL_Point surface_pixels, ScaleMode mode) {
    if (real.size_unknown) {
        real.size = real_window_size(window);
        real.size_unknown = false;
    }
    const int width = std::min(real.size.x, surface_pixels.x);
    const int height = std::min(real.size.y, surface_pixels.y);
    PictureLayout& layout = real.layout;
    if (width == layout.width && height == layout.height && mode == layout.mode) return false;
    layout = lay_out_picture(width, height, mode);
    return true;
}

namespace {

class SurfaceWay final : public ScreenWay {
public:
    bool show(const ScreenShow& now) override;
    void repaint() override { needs_repaint_ = true; }
    void resize() override { real_.size_unknown = true; }

private:
    SDL_Surface* surface_ = nullptr;  // the last one SDL_GetWindowSurface gave, owned by SDL
    SDL_Point surface_size_{};
    SurfaceColours colours_{};
    RealLayout real_;
    bool needs_repaint_ = true;
};

bool SurfaceWay::show(const ScreenShow& now) {
    SDL_Surface* current = SDL_GetWindowSurface(now.window);
    if (current == nullptr) {
        // Tried again with the next change or window event, not in a loop until then.
        needs_repaint_ = true;
        return false;
    }
    if (current != surface_ || current->w != surface_size_.x || current->h != surface_size_.y) {
        surface_ = current;
        surface_size_ = SDL_Point{current->w, current->h};
        colours_ = map_colours(*current->format);
        needs_repaint_ = true;
    }
    if (update_layout(real_, now.window, surface_size_, now.mode)) needs_repaint_ = true;
    int result = 0;
    if (needs_repaint_) {
        paint_all(*surface_, colours_, real_.layout, now.picture);
        result = SDL_UpdateWindowSurface(now.window);
    } else {
        std::vector<SDL_Rect> pushed;
        for (const SDL_Rect& part : now.parts) {
            const SDL_Rect covered =
                paint_part(*surface_, colours_, real_.layout, now.picture, part);
            if (covered.w > 0 && covered.h > 0) pushed.push_back(covered);
        }
        if (now.present) {
            result = SDL_UpdateWindowSurface(now.window);
        } else if (!pushed.empty()) {
            result = SDL_UpdateWindowSurfaceRects(now.window, pushed.data(),
                                                  static_cast<int>(pushed.size()));
        }
    }
    // A surface that went invalid under us (a resize on its way) is painted anew.
    needs_repaint_ = result != 0;
    return false;
}

}  // namespace

std::unique_ptr<ScreenWay> open_surface_way(SDL_Window* window) {
    if (SDL_GetWindowSurface(window) == nullptr) return nullptr;
    return std::make_unique<SurfaceWay>();
}

}  // namespace backends::sdl
