#include "backends/sdl/sdl_wayland_seat.h"

#include <SDL.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace backends::sdl {
namespace {

bool named(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// Whether SDL's own choice of video would be native Wayland: asked for by name, or the only
// display there is (SDL 2.26 takes X11 first where both are).
bool sdl_would_take_wayland() {
    const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (driver != nullptr && *driver != '\0') return std::string_view(driver) == "wayland";
    return !named("DISPLAY") && (named("WAYLAND_DISPLAY") || named("WAYLAND_SOCKET"));
}

void note_global(void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
    if (std::strcmp(interface, wl_seat_interface.name) == 0) *static_cast<bool*>(data) = true;
}

void forget_global(void*, wl_registry*, std::uint32_t) {}

constexpr wl_registry_listener registry_listener{&note_global, &forget_global};

// True unless a compositor answers and lists no seat among its globals.
bool compositor_has_seat() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return true;  // no compositor: SDL finds none either
    bool seat = false;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, &seat);
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return seat || !answered;
}

}  // namespace

std::string steer_clear_of_seatless_wayland() {
    if (!sdl_would_take_wayland() || compositor_has_seat()) return {};
    if (named("DISPLAY")) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
        return {};
    }
    return "the Wayland compositor offers no seat (keyboard), which SDL 2.26 cannot do without, "
           "and no X display is set";
}

}  // namespace backends::sdl
