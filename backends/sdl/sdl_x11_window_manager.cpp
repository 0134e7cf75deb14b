/*
 * Answers two questions about an SDL window by asking the X server through the display handle SDL
 * gives out; for a window not on X11 neither reaches Xlib. full_screen_granted reads the root
 * window's properties twice through visit_root_list: first whether a manager has announced itself
 * at all, then whether its list of features holds the full-screen atom.
 */
#include "backends/sdl/sdl_x11_window_manager.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace backends::sdl {
namespace {

// The root window's property `name` as a list of 32-bit items (window ids or atoms).
template <typename Visit>
void visit_root_list(Display* display, const char* name, Atom type, Visit visit) {
    // True means look up only: a name no client has ever interned gives None, so no window can
    // carry the property.
    const Atom property = XInternAtom(display, name, True);
    if (property == None) return;
    Atom actual_type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    constexpr long longest = 1024;
    if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, longest, False, type,
                           &actual_type, &format, &count, &after, &data) != Success) {
        return;
    }
    // A missing property or one of another type still returns Success, so the type is checked
    // here.
    if (data != nullptr && actual_type == type && format == 32) {
        // Xlib hands out format 32 items as C longs, 8 bytes each on 64-bit Linux, so a 32-bit
        // pointer would misread them.
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count; ++i) visit(items[i]);
    }
    if (data != nullptr) XFree(data);
}

}  // namespace

bool full_screen_granted(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL reads the version the caller was built with from here, so it must be filled before the
    // call.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return true;
    }
    Display* display = info.info.x11.display;
    bool manager = false;
    visit_root_list(display, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW,
                    [&](unsigned long) { manager = true; });
    if (!manager) return false;
    const Atom full_screen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
    bool supported = false;
    visit_root_list(display, "_NET_SUPPORTED", XA_ATOM,
                    [&](unsigned long atom) { supported = supported || atom == full_screen; });
    return supported;
}

SDL_Point real_window_size(SDL_Window* window) {
    SDL_Point size{};
    SDL_GetWindowSizeInPixels(window, &size.x, &size.y);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return size;
    XWindowAttributes attributes{};
    // A zero result or an empty size leaves SDL's answer standing.
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) != 0 &&
        attributes.width > 0 && attributes.height > 0) {
        size = SDL_Point{attributes.width, attributes.height};
    }
    return size;
}

}  // namespace backends::sdl
