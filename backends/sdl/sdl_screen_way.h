#pragma once
// The ways the window's picture reaches the screen, each behind the same three calls: the
// window surface (only what changed painted and pushed; on X11 a shared-memory put of just those
// pixels), the window's own buffers on native Wayland, where SDL gives no window surface, and
// the renderer's streaming texture, the fallback for a system that gives neither. A GL texture
// is only the fallback because the driver then composes and presents the whole window for every
// change, which in software GL costs a core. Main thread only.

#include <SDL.h>

#include <memory>
#include <vector>

#include "backends/sdl/sdl_window_paint.h"

namespace backends::sdl {

// What the window hands a way at each show.
struct ScreenShow {
    SDL_Window* window = nullptr;
    const console::Picture& picture;  // the window's own copy of the picture
    std::vector<SDL_Rect> parts;      // the picture's rectangles changed since the last show
    bool present = false;             // push the whole window again (exposed, shown)
    ScaleMode mode = ScaleMode::whole;
};

class ScreenWay {
public:
    virtual ~ScreenWay() = default;
    // Shows the changed parts; true when the show is still owed (the compositor holds every
    // buffer), to be tried again with the next round even without new parts.
    virtual bool show(const ScreenShow& now) = 0;
    // Everything again at the next show: a new surface, texels that may be gone, a new size.
    virtual void repaint() = 0;
    // The window's size may have changed: asked of the window system again at the next show,
    // since SDL takes a full-screen size for granted before (or whether or not) a window manager
    // gives it.
    virtual void resize() = 0;
};

// Each none when the window system does not give that way.
std::unique_ptr<ScreenWay> open_surface_way(SDL_Window* window);
std::unique_ptr<ScreenWay> open_wayland_way(SDL_Window* window);
// The library's reason is left in SDL_GetError when it fails.
std::unique_ptr<ScreenWay> open_renderer_way(SDL_Window* window);

}  // namespace backends::sdl
