// Showing the picture in the window: the changed region copied out of the text screen's
// picture under its lock, then painted from that copy onto the window surface or the window's
// Wayland buffers (only what changed) or, without either, into the renderer's texture. Main thread
// only, from the loop.

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "backends/sdl/sdl_window_state.h"
#include "backends/sdl/sdl_x11_window_manager.h"
#include "console/screen/picture_mirror.h"

namespace backends::sdl {
namespace {

constexpr int bytes_per_texel = 4;  // the texture's ARGB8888

}  // namespace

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

// The layout for the window's real size now, within a surface (or buffer) of `surface_pixels`;
// true when it changed, and with it where every pixel of the picture goes.
bool SdlWindow::State::update_layout(SDL_Point surface_pixels) {
    if (real_size_unknown) {
        real_size = real_window_size(window);
        real_size_unknown = false;
    }
    const int width = std::min(real_size.x, surface_pixels.x);
    const int height = std::min(real_size.y, surface_pixels.y);
    const bool full =
        covering_screen || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    const ScaleMode mode = full ? full_screen_scale : ScaleMode::whole;
    if (width == layout.width && height == layout.height && mode == layout.mode) return false;
    layout = lay_out_picture(width, height, mode);
    return true;
}

// The rectangles of the picture that the window must get anew.
std::vector<SDL_Rect> SdlWindow::State::parts_to_show() {
    std::vector<SDL_Rect> parts;
    if (picture_dirty.exchange(false)) parts = take_picture();
    if (needs_repaint) return {SDL_Rect{0, 0, console::picture_width, console::picture_height}};
    return parts;
}

void SdlWindow::State::show_on_surface() {
    SDL_Surface* now = SDL_GetWindowSurface(window);
    if (now == nullptr) {
        // Tried again with the next change or window event, not in a loop until then.
        if (picture_dirty.exchange(false)) take_picture();
        needs_repaint = true;
        return;
    }
    if (now != surface || now->w != surface_size.x || now->h != surface_size.y) {
        surface = now;
        surface_size = SDL_Point{now->w, now->h};
        surface_colours = map_colours(*now->format);
        needs_repaint = true;
    }
    if (update_layout(surface_size)) needs_repaint = true;
    const std::vector<SDL_Rect> parts = parts_to_show();
    int result = 0;
    if (needs_repaint) {
        paint_all(*surface, surface_colours, layout, snapshot);
        result = SDL_UpdateWindowSurface(window);
    } else {
        std::vector<SDL_Rect> pushed;
        for (const SDL_Rect& part : parts) {
            const SDL_Rect covered = paint_part(*surface, surface_colours, layout, snapshot, part);
            if (covered.w > 0 && covered.h > 0) pushed.push_back(covered);
        }
        if (needs_present) {
            result = SDL_UpdateWindowSurface(window);
        } else if (!pushed.empty()) {
            result = SDL_UpdateWindowSurfaceRects(window, pushed.data(),
                                                  static_cast<int>(pushed.size()));
        }
    }
    // A surface that went invalid under us (a resize on its way) is painted anew.
    needs_repaint = result != 0;
}

void SdlWindow::State::show_on_renderer() {
    const std::vector<SDL_Rect> parts = parts_to_show();
    for (const SDL_Rect& part : parts) {
        for (int y = part.y; y < part.y + part.h; ++y) {
            for (int x = part.x; x < part.x + part.w; ++x) {
                const std::size_t i = static_cast<std::size_t>(y * console::picture_width + x);
                texels[i] = argb_pixel(snapshot[i]);
            }
        }
        const std::size_t first =
            static_cast<std::size_t>(part.y * console::picture_width + part.x);
        SDL_UpdateTexture(texture, &part, texels.data() + first,
                          console::picture_width * bytes_per_texel);
    }
    needs_repaint = false;
    if (parts.empty() && !needs_present) return;
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0) return;
    const Placement at = place_picture(width, height);
    const SDL_Rect target{at.left, at.top, at.width, at.height};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &target);
    SDL_RenderPresent(renderer);
}

void SdlWindow::State::show_on_wayland_buffers() {
    SDL_Point pixels{};
    SDL_GetWindowSizeInPixels(window, &pixels.x, &pixels.y);
    if (update_layout(pixels)) needs_repaint = true;
    const bool whole = needs_repaint || needs_present;
    const std::vector<SDL_Rect> parts = parts_to_show();
    needs_repaint = false;
    if (parts.empty() && !whole && !wayland_owed) return;
    wayland_owed = !show_on_wayland(wayland, window, layout, snapshot, parts, whole);
}

void SdlWindow::State::show() {
    if (renderer != nullptr) {
        show_on_renderer();
    } else if (wayland_buffers_up(wayland)) {
        show_on_wayland_buffers();
    } else {
        show_on_surface();
    }
    needs_present = false;
}

}  // namespace backends::sdl
