// The window's events: keys into the key queue (through the shared key translation), the
// full-screen toggle (Alt+Enter), and what the window system says about the window (closed,
// resized, exposed). Main thread only, from the loop's round.

#include <SDL.h>

#include <algorithm>

#include "backends/sdl/sdl_window_state.h"
#include "backends/sdl/sdl_x11_window_manager.h"

namespace backends::sdl {

void SdlWindow::State::handle(const SDL_Event& event) {
    if (handle_side_window_event(side, event)) return;
    switch (event.type) {
        case SDL_QUIT:
            console::request_quit(keys);
            break;
        case SDL_WINDOWEVENT:
            handle_window_event(event.window);
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            way->repaint();  // the texture's texels may be gone
            needs_present = true;
            break;
        case SDL_KEYDOWN:
            handle_key_down(event.key);
            break;
        case SDL_TEXTINPUT:
            push_presses(console::key_presses_for_text(event.text.text));
            break;
        case SDL_DROPBEGIN:
        case SDL_DROPCOMPLETE:
        case SDL_DROPFILE:
        case SDL_DROPTEXT:
            handle_drop(event.drop);
            break;
        default:
            break;  // the wake event only brings the loop round
    }
}

void SdlWindow::State::handle_window_event(const SDL_WindowEvent& event) {
    // Whatever changed, the window system knows the window's size better than SDL: a window
    // manager that grants full screen late, or not at all, sends no size SDL would not expect.
    way->resize();
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE:
            console::request_quit(keys);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            way->repaint();  // a new surface, a new place for the picture
            needs_present = true;
            break;
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_ENTER:
        case SDL_WINDOWEVENT_LEAVE:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_TAKE_FOCUS:
        case SDL_WINDOWEVENT_HIT_TEST:
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
            break;  // what the window shows stays as it is
        default:
            needs_present = true;  // exposed, shown, restored: the window may have lost it
            break;
    }
}

void SdlWindow::State::handle_drop(const SDL_DropEvent& drop) {
    switch (drop.type) {
        case SDL_DROPBEGIN:
        case SDL_DROPCOMPLETE:
            // The drop's end tells of the files it left; a new drop hands its first file over.
            if (drop.type == SDL_DROPCOMPLETE && drop_left > 0 && dropped_left) {
                dropped_left(drop_left);
            }
            drop_taken = false;
            drop_left = 0;
            break;
        case SDL_DROPFILE:
            if (drop.file != nullptr && !drop_taken && dropped_file) {
                drop_taken = true;
                dropped_file(drop.file);
            } else if (drop.file != nullptr && drop_taken) {
                ++drop_left;
            }
            break;
        default:
            break;  // dragged text is no file to present
    }
    SDL_free(drop.file);  // the event's own copy, SDL's to give and ours to free
}

void SdlWindow::State::handle_key_down(const SDL_KeyboardEvent& key) {
    // A key's text comes as the very next event; take it along with the key.
    SDL_Event next{};
    const char* text = nullptr;
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
        next.type == SDL_TEXTINPUT) {
        SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
        text = next.text.text;
    }
    if (is_full_screen_toggle(key.keysym)) {
        if (key.repeat == 0) toggle_full_screen();
        return;
    }
    push_presses(backends::sdl::key_presses_for(key.keysym, text));
}

void SdlWindow::State::push_presses(const console::KeyPresses& presses) {
    for (std::size_t i = 0; i < presses.count; ++i) console::push_key(keys, presses.presses[i]);
}

void SdlWindow::State::toggle_full_screen() {
    const bool full =
        covering_screen || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (covering_screen || (!full && !full_screen_granted(window))) {
        toggle_covering_screen();
    } else {
        SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
    way->resize();
    way->repaint();
    needs_present = true;
}

// Full screen with no window manager to grant it: the window itself moves over the whole
// display and back. Its real size changes, so the surface and the picture's place follow.
void SdlWindow::State::toggle_covering_screen() {
    if (covering_screen) {
        SDL_SetWindowSize(window, windowed_place.w, windowed_place.h);
        SDL_SetWindowPosition(window, windowed_place.x, windowed_place.y);
        covering_screen = false;
        return;
    }
    SDL_Rect screen_bounds{};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &screen_bounds) != 0) {
        return;
    }
    SDL_GetWindowPosition(window, &windowed_place.x, &windowed_place.y);
    SDL_GetWindowSize(window, &windowed_place.w, &windowed_place.h);
    SDL_SetWindowPosition(window, screen_bounds.x, screen_bounds.y);
    SDL_SetWindowSize(window, screen_bounds.w, screen_bounds.h);
    covering_screen = true;
}

}  // namespace backends::sdl
