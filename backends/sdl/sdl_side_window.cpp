// The speaker's window: opened beside the presentation, drawn from its SideView at the loop's
// rounds, closed by the speaker alone. Main thread only.

#include "backends/sdl/sdl_side_window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace backends::sdl {
namespace {

// Keeps a second window showing what its SideView draws, with all state in one SideWindow that the
// functions share. Opening settles which of three outputs the window uses: its surface, Wayland
// buffers or a renderer. Each round, show_side_window draws the view if its version, the clock's
// second or needs_repaint calls for it, and passes the picture to that output. Events only set
// needs_repaint or close the window, and a null window means closed throughout.
constexpr int bytes_per_texel = 4;  // the texture's ARGB8888
// The next second is looked at a moment after it has begun, so the clock has moved by then.
constexpr int second_slack_ms = 5;

void show_on_renderer(SideWindow& side) {
    // Indexes texels by the picture's size, which holds because open_side_window sizes them
    // whenever it makes a renderer.
    for (std::size_t i = 0; i < side.drawn.size(); ++i) side.texels[i] = argb_pixel(side.drawn[i]);
    SDL_UpdateTexture(side.texture, nullptr, side.texels.data(),
                      console::picture_width * bytes_per_texel);
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(side.renderer, &width, &height) != 0) return;
    const Placement at = place_picture(width, height);
    const SDL_Rect target{at.left, at.top, at.width, at.height};
    SDL_SetRenderDrawColor(side.renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(side.renderer);
    SDL_RenderCopy(side.renderer, side.texture, nullptr, &target);
    SDL_RenderPresent(side.renderer);
}

void show_on_surface(SideWindow& side) {
    SDL_Surface* now = SDL_GetWindowSurface(side.window);
    if (now == nullptr) {
        side.needs_repaint = true;  // tried again at the next round
        return;
    }
    // The size is compared as well as the pointer, since a new surface may come at the old one's
    // address. Colours and layout both derive from the surface, so they are renewed together, and
    // the new pixels need a full paint.
    if (now != side.surface || now->w != side.surface_size.x || now->h != side.surface_size.y) {
        side.surface = now;
        side.surface_size = SDL_Point{now->w, now->h};
        side.colours = map_colours(*now->format);
        side.layout = lay_out_picture(now->w, now->h, ScaleMode::whole);
        side.needs_repaint = true;
    }
    int result = 0;
    if (side.needs_repaint) {
        paint_all(*side.surface, side.colours, side.layout, side.drawn);
        result = SDL_UpdateWindowSurface(side.window);
    } else {
        std::vector<SDL_Rect> pushed;
        // The difference is against the picture of the last show, so it only holds while the
        // surface still has that picture on it; in other cases needs_repaint takes the branch
        // above.
        for (const SDL_Rect& part : changed_rects(side.shown, side.drawn)) {
            const SDL_Rect covered =
                paint_part(*side.surface, side.colours, side.layout, side.drawn, part);
            if (covered.w > 0 && covered.h > 0) pushed.push_back(covered);
        }
        if (!pushed.empty())
            result = SDL_UpdateWindowSurfaceRects(side.window, pushed.data(),
                                                  static_cast<int>(pushed.size()));
    }
    // After a failed push it is unknown what the window shows, so the next round paints
    // everything, even with the same version and second.
    side.needs_repaint = result != 0;
}

// A buffer still held by the compositor keeps its parts for the next round's call.
void show_on_wayland_buffers(SideWindow& side) {
    SDL_Point pixels{};
    SDL_GetWindowSizeInPixels(side.window, &pixels.x, &pixels.y);
    if (pixels.x != side.layout.width || pixels.y != side.layout.height) {
        side.layout = lay_out_picture(pixels.x, pixels.y, ScaleMode::whole);
        side.needs_repaint = true;
    }
    const std::vector<SDL_Rect> parts = changed_rects(side.shown, side.drawn);
    const bool shown = show_on_wayland(side.wayland, side.window, side.layout, side.drawn, parts,
                                       side.needs_repaint);
    // A full repaint stays asked for until it has been shown; a partial show that had to wait does
    // not turn into a full one.
    side.needs_repaint = side.needs_repaint && !shown;
}

}  // namespace

void open_side_window(SideWindow& side, int display) {
    int scale = 1;
    int position = static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
    SDL_Rect usable{};
    if (display >= 0 && SDL_GetDisplayUsableBounds(display, &usable) == 0) {
        scale = place_picture(usable.w, usable.h).scale;
        position = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    }
    side.window = SDL_CreateWindow(side.view.title.c_str(), position, position,
                                   console::picture_width * scale, console::picture_height * scale,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (side.window == nullptr) return;
    SDL_SetWindowMinimumSize(side.window, console::picture_width, console::picture_height);
    side.id = SDL_GetWindowID(side.window);
    // The order matters: Wayland buffers are started only when there is no surface, and a renderer
    // is made only when both fail, because SDL does not allow a window's surface and a renderer
    // together.
    if (SDL_GetWindowSurface(side.window) == nullptr &&
        !start_wayland_buffers(side.wayland, side.window)) {
        side.renderer = SDL_CreateRenderer(side.window, -1, 0);
        if (side.renderer != nullptr) {
            side.texels.assign(side.drawn.size(), 0);
            side.texture = SDL_CreateTexture(side.renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STREAMING, console::picture_width,
                                             console::picture_height);
        }
        // Catches a failed renderer as well, since the texture is then still null. Closing also
        // destroys the window, so later calls see it as closed and do nothing.
        if (side.texture == nullptr) {
            close_side_window(side);
            return;
        }
    }
    side.surface = nullptr;
    // Makes the first show draw and paint in full, whatever version and second are left from an
    // earlier opening.
    side.needs_repaint = true;
}

void close_side_window(SideWindow& side) {
    // What is attached to the window goes before the window, and the texture before the renderer
    // that owns it. The surface belongs to SDL and is only forgotten here.
    end_wayland_buffers(side.wayland);
    if (side.texture != nullptr) SDL_DestroyTexture(side.texture);
    if (side.renderer != nullptr) SDL_DestroyRenderer(side.renderer);
    if (side.window != nullptr) SDL_DestroyWindow(side.window);
    side.texture = nullptr;
    side.renderer = nullptr;
    side.window = nullptr;
    side.surface = nullptr;
    side.id = 0;
}

bool handle_side_window_event(SideWindow& side, const SDL_Event& event) {
    if (side.window == nullptr || event.type != SDL_WINDOWEVENT || event.window.windowID != side.id)
        return false;
    switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            close_side_window(side);
            break;
        // These leave the window's contents and size as they were, so they count as handled
        // without costing a repaint.
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_ENTER:
        case SDL_WINDOWEVENT_LEAVE:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_TAKE_FOCUS:
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
            break;
        default:
            side.needs_repaint = true;  // resized, exposed, shown
            break;
    }
    return true;
}

void show_side_window(SideWindow& side) {
    if (side.window == nullptr) return;
    // Version and second are read before drawing: if either moves during the draw, the stored
    // value is already old and the next round draws again.
    const std::uint64_t version = side.view.version();
    const std::time_t second = std::time(nullptr);
    if (!side.needs_repaint && version == side.drawn_version && second == side.drawn_second) return;
    side.view.draw(side.drawn);
    side.drawn_version = version;
    side.drawn_second = second;
    // Asked first because a renderer exists only where the other two outputs could not be had.
    if (side.renderer != nullptr) {
        show_on_renderer(side);
        side.needs_repaint = false;
    } else if (wayland_buffers_up(side.wayland)) {
        show_on_wayland_buffers(side);
    } else {
        show_on_surface(side);
    }
    // Copied even when the surface could not be painted: needs_repaint is then set, and a full
    // paint does not look at shown.
    side.shown = side.drawn;
}

int side_window_timeout(const SideWindow& side) {
    if (side.window == nullptr) return -1;
    using namespace std::chrono;
    // The system clock, because show_side_window compares seconds of std::time; a steady clock's
    // seconds would turn over at other moments.
    const auto into_second =
        duration_cast<milliseconds>(system_clock::now().time_since_epoch()) % seconds(1);
    // At 400 ms into a second this gives 600 + 5 = 605 ms, and exactly on a second 1005 ms, so the
    // result is never 0 while the window is open.
    return static_cast<int>((milliseconds(1000) - into_second).count()) + second_slack_ms;
}

}  // namespace backends::sdl
