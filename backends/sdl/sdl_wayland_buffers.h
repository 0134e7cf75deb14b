#pragma once
// The window's picture on native Wayland, where SDL 2.26 gives no window surface: buffers of
// shared memory that the window paints and hands to the compositor itself, marking only what
// changed as damaged, as the window surface does on X11. Without them the picture would go
// through SDL's OpenGL renderer, which composes and presents the whole window for every change
// and, on a machine without a GPU (Mesa's llvmpipe), costs a fifth of a core while typing. SDL
// keeps the window, its configures and the event loop; this adds only the buffers. Main thread
// only.

#include <SDL.h>

#include <array>
#include <cstddef>
#include <vector>

#include "backends/sdl/sdl_window_paint.h"

struct wl_buffer;
struct wl_display;
struct wl_event_queue;
struct wl_shm;
struct wl_surface;

namespace backends::sdl {

struct WaylandBuffer {
    wl_buffer* buffer = nullptr;  // none yet, or thrown away with a size change
    void* memory = nullptr;
    std::size_t bytes = 0;
    SDL_Surface* view = nullptr;  // the memory as a surface to paint on
    bool busy = false;            // handed to the compositor and not given back yet
    bool whole_owed = true;       // painted from scratch at its next use
    std::vector<SDL_Rect> owed;   // picture rectangles changed since it was last painted
};

struct WaylandBuffers {
    wl_display* display = nullptr;
    wl_surface* surface = nullptr;    // SDL's, the window's
    wl_event_queue* queue = nullptr;  // ours: the buffers' releases, dispatched by us
    wl_shm* shm = nullptr;
    SDL_Point size{};  // the buffers' size in pixels
    SurfaceColours colours{};
    // Three, so that one is free while the compositor holds the shown one and the one before.
    std::array<WaylandBuffer, 3> buffers{};
};

// True when `window` is a native Wayland window and the compositor gives shared memory: the
// buffers are then ready for show_on_wayland. Otherwise nothing is kept.
bool start_wayland_buffers(WaylandBuffers& wayland, SDL_Window* window);
bool wayland_buffers_up(const WaylandBuffers& wayland);

// Paints the `parts` of `picture` (in picture coordinates; everything, border and all, with
// `whole`) as `layout` places them into a free buffer of the window's pixel size and hands it
// to the compositor. False
// when the compositor still holds every buffer: the parts are kept, and the next call (with no
// new parts if none came) shows them.
bool show_on_wayland(WaylandBuffers& wayland, SDL_Window* window, const PictureLayout& layout,
                     const console::Picture& picture, const std::vector<SDL_Rect>& parts,
                     bool whole);

// Before the window is destroyed.
void end_wayland_buffers(WaylandBuffers& wayland);

}  // namespace backends::sdl
