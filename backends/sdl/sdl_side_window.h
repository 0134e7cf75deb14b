#pragma once
// The second window beside the presentation (the speaker's view): an SDL window of its own that
// shows the picture its SideView draws, by whole factors as the presentation's window does,
// through the window's surface, its own buffers on native Wayland, or else the renderer. It redraws
// only at the loop's rounds that the presentation brings anyway, when the view's version moved, and
// once a second for its clock: it adds no wake-up of its own but that second's. Main thread only.

#include <SDL.h>

#include <cstdint>
#include <ctime>
#include <vector>

#include "backends/sdl/sdl_wayland_buffers.h"
#include "backends/sdl/sdl_window.h"
#include "backends/sdl/sdl_window_paint.h"

namespace backends::sdl {

struct SideWindow {
    SideView view;  // set before the loop runs; no `draw`: no side window is wanted
    SDL_Window* window = nullptr;
    Uint32 id = 0;
    SDL_Surface* surface = nullptr;  // the last one SDL_GetWindowSurface gave, owned by SDL
    SDL_Point surface_size{};
    SurfaceColours colours{};
    WaylandBuffers wayland;            // native Wayland, where SDL gives no surface
    SDL_Renderer* renderer = nullptr;  // only where the window has neither
    SDL_Texture* texture = nullptr;
    std::vector<std::uint32_t> texels;
    PictureLayout layout;
    console::Picture drawn{};  // the view as last drawn
    console::Picture shown{};  // what the window shows
    std::uint64_t drawn_version = 0;
    std::time_t drawn_second = 0;
    bool needs_repaint = true;
};

inline bool side_window_wanted(const SideWindow& side) { return static_cast<bool>(side.view.draw); }

// Opens the window, centred on `display` at the largest whole factor its usable area holds, or
// (display -1) wherever the window system puts it, at 1x. A window that cannot be had is left
// out: the presentation goes on without it.
void open_side_window(SideWindow& side, int display);
void close_side_window(SideWindow& side);
// True when the event is the side window's own (its close, size, exposure), now handled; the
// speaker closing it leaves the presentation running. Its keys are not its own: they go to the
// presentation as the presentation's window's do.
bool handle_side_window_event(SideWindow& side, const SDL_Event& event);
// Draws the view anew and shows what changed, when its version or the clock's second moved.
void show_side_window(SideWindow& side);
// Milliseconds until the clock's next second while the window is open; -1 when it is closed.
int side_window_timeout(const SideWindow& side);

}  // namespace backends::sdl
