// Opening and closing the window's video: SDL's video subsystem, the window with its icon, the
// way its picture reaches the screen (the window surface, its own buffers on native Wayland, or
// the renderer as the fallback), and the wake event. Main thread only, from the loop's requests.

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "backends/sdl/quiet_standard_error.h"
#include "backends/sdl/sdl_wayland_seat.h"
#include "backends/sdl/sdl_window_state.h"
#include "backends/sdl/sdl_x11_errors.h"
#include "backends/sdl/sdl_x11_window_manager.h"
#include "console/screen/program_icon.h"

namespace backends::sdl {
namespace {

// SDL falls back to drivers that draw into memory when there is no display; nobody would see
// the window, so they count as no display unless asked for by name.
bool shows_a_picture() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return false;
    const std::string_view name = driver;
    if (name != "offscreen" && name != "dummy") return true;
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    return wanted != nullptr && name == wanted;
}

// With two displays or more: the speaker's on the first, the presentation on the second.
constexpr int speaker_display = 0;
constexpr int presentation_display = 1;

// The window system shows the icon at about this size; each icon pixel becomes a square.
constexpr int window_icon_scale = 2;

// The program's icon on the window (a task bar, a window switcher). Without it the window is
// still usable, so a surface that cannot be had only costs the icon.
void set_window_icon(SDL_Window* window) {
    const int size = console::icon_size * window_icon_scale;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    if (icon == nullptr) return;
    const console::IconPicture& pixels = console::program_icon();
    for (int y = 0; y < size; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(icon->pixels) +
                                                     y * icon->pitch);
        for (int x = 0; x < size; ++x) {
            row[x] = argb_pixel(
                pixels[(y / window_icon_scale) * console::icon_size + x / window_icon_scale]);
        }
    }
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

// Looking for a display, SDL's drivers report each one they cannot reach on the standard error.
bool start_video_quietly() {
    QuietStandardError quiet;
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

}  // namespace

void SdlWindow::State::close_video() {
    close_side_window(side);
    way.reset();
    show_owed = false;
    if (window != nullptr) SDL_DestroyWindow(window);
    window = nullptr;
    covering_screen = false;
    if (video_up) {
        {
            std::lock_guard lock(push_mutex);
            can_push = false;
        }
        SDL_StopTextInput();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    video_up = false;
}

bool SdlWindow::State::fail_to_open(std::string reason) {
    open_failure = std::move(reason);
    if (open_failure.empty()) open_failure = "unknown reason";
    close_video();
    return false;
}

bool SdlWindow::State::open_video() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    ignore_stale_x11_wakeups();  // before SDL takes the handler it falls back to
    const std::string no_seat = steer_clear_of_seatless_wayland();
    if (!no_seat.empty()) return fail_to_open(no_seat);
    if (!start_video_quietly()) return fail_to_open(SDL_GetError());
    video_up = true;
    if (!shows_a_picture()) {
        const char* driver = SDL_GetCurrentVideoDriver();
        return fail_to_open(std::string("no display, only SDL's ") +
                            (driver != nullptr ? driver : "unknown") + " video driver");
    }
    // With the speaker's window and a second display, the presentation goes full screen on
    // the second (the projector) and the speaker's window opens on the first.
    const bool own_displays = side_window_wanted(side) && SDL_GetNumVideoDisplays() >= 2;
    const int display = own_displays ? presentation_display : 0;
    if (own_displays) full_screen_at_open = true;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) {
        usable.w = console::picture_width;
        usable.h = console::picture_height;
    }
    const int scale = place_picture(usable.w, usable.h).scale;
    const int position = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    window = SDL_CreateWindow(window_title, position, position, console::picture_width * scale,
                              console::picture_height * scale,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                  (full_screen_at_open ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (window != nullptr) {
        SDL_SetWindowMinimumSize(window, console::picture_width, console::picture_height);
        set_window_icon(window);
        // No window manager to grant full screen: as Alt+Enter does then, the window itself
        // covers the screen.
        if (full_screen_at_open && !full_screen_granted(window)) {
            SDL_SetWindowFullscreen(window, 0);
            toggle_covering_screen();
        }
        // The system's own framebuffer, not one SDL would build from a GL texture.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        way = open_surface_way(window);
        if (way == nullptr) way = open_wayland_way(window);
        if (way == nullptr) way = open_renderer_way(window);
    }
    if (way == nullptr) return fail_to_open(SDL_GetError());
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0)
        frame_ms = std::max<Uint32>(1, milliseconds_per_second / mode.refresh_rate);
    if (wake_event == 0) wake_event = SDL_RegisterEvents(1);
    if (wake_event == static_cast<Uint32>(-1)) return fail_to_open(SDL_GetError());
    if (full_screen_at_open) SDL_ShowCursor(SDL_DISABLE);
    if (side_window_wanted(side)) open_side_window(side, own_displays ? speaker_display : -1);
    open_failure.clear();
    SDL_StartTextInput();
    {
        std::lock_guard lock(push_mutex);
        can_push = true;
    }
    picture_dirty = true;
    return true;
}

}  // namespace backends::sdl
