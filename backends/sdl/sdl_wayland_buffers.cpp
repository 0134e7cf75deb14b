/*
 * Paints the window's picture into shared memory and hands it to the Wayland compositor, bypassing
 * SDL's own drawing. start_wayland_buffers must succeed first: it borrows SDL's display and
 * surface and binds wl_shm on a private event queue. After that, show_on_wayland records the
 * changes against every buffer, takes a free one, paints what that one lacks and commits it. A
 * buffer's busy flag, set at the commit and cleared by the release event, keeps the window from
 * painting over memory the compositor may still be reading.
 */
#include "backends/sdl/sdl_wayland_buffers.h"

#include <SDL_syswm.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstring>
#include <string_view>

namespace backends::sdl {
namespace {

constexpr int bytes_per_pixel = 4;  // the compositor's XRGB8888, which every one has
// A buffer that the compositor holds for long gathers rectangles; past this many it is
// painted whole instead.
constexpr std::size_t most_owed_parts = 64;

// Runs inside the roundtrip of start_wayland_buffers, once for each global announced. A shm still
// null after that roundtrip is how the start learns that there is no shared memory.
void on_global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
               std::uint32_t /*version*/) {
    auto& wayland = *static_cast<WaylandBuffers*>(data);
    if (wayland.shm == nullptr && std::string_view(interface) == wl_shm_interface.name) {
        wayland.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    }
}

// Nothing to do, but the entry must exist: libwayland aborts on an event whose listener function
// is null.
void on_global_remove(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}

const wl_registry_listener registry_listener{on_global, on_global_remove};

// `data` is the slot's address in the array of WaylandBuffers, given in make_buffer, so that
// struct must stay where it is while its buffers exist.
void on_release(void* data, wl_buffer* /*buffer*/) {
    static_cast<WaylandBuffer*>(data)->busy = false;
}

const wl_buffer_listener buffer_listener{on_release};

// Buffer coordinates need a surface of version 4; an older one is damaged everywhere.
void damage(const WaylandBuffers& wayland, const SDL_Rect& rect) {
    // The version is the one SDL bound the surface with; sending a request newer than that is a
    // protocol error, which ends the connection.
    constexpr std::uint32_t buffer_damage_version = 4;
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(wayland.surface)) >=
        buffer_damage_version) {
        wl_surface_damage_buffer(wayland.surface, rect.x, rect.y, rect.w, rect.h);
    } else {
        wl_surface_damage(wayland.surface, 0, 0, INT32_MAX, INT32_MAX);
    }
}

// The view goes before the memory it draws into. The reset leaves the slot unmade and owing a
// whole painting, so free_buffer can make it again at the current size.
void drop_buffer(WaylandBuffer& buffer) {
    if (buffer.view != nullptr) SDL_FreeSurface(buffer.view);
    if (buffer.buffer != nullptr) wl_buffer_destroy(buffer.buffer);
    if (buffer.memory != nullptr) munmap(buffer.memory, buffer.bytes);
    buffer = WaylandBuffer{};
}

bool make_buffer(WaylandBuffers& wayland, WaylandBuffer& buffer) {
    // A window of 640 by 400 pixels gives a stride of 2560 bytes and a buffer of 1,024,000.
    const int stride = wayland.size.x * bytes_per_pixel;
    const std::size_t bytes = static_cast<std::size_t>(stride) * wayland.size.y;
    const int fd = memfd_create("sunvarolmi-window", MFD_CLOEXEC);
    if (fd < 0) return false;
    void* memory = MAP_FAILED;
    if (ftruncate(fd, static_cast<off_t>(bytes)) == 0)
        memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return false;
    }
    wl_shm_pool* pool = wl_shm_create_pool(wayland.shm, fd, static_cast<std::int32_t>(bytes));
    buffer.buffer = wl_shm_pool_create_buffer(pool, 0, wayland.size.x, wayland.size.y, stride,
                                              WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive on the compositor's side, and our mapping outlasts
    // the descriptor, so neither pool nor descriptor is needed any longer.
    wl_shm_pool_destroy(pool);
    close(fd);
    buffer.memory = memory;
    buffer.bytes = bytes;
    buffer.busy = false;
    buffer.whole_owed = true;
    buffer.owed.clear();
    wl_buffer_add_listener(buffer.buffer, &buffer_listener, &buffer);
    buffer.view = SDL_CreateRGBSurfaceWithFormatFrom(memory, wayland.size.x, wayland.size.y, 32,
                                                     stride, SDL_PIXELFORMAT_RGB888);
    if (buffer.view == nullptr) {
        drop_buffer(buffer);
        return false;
    }
    return true;
}

// The releases that have come in: those SDL's event loop has read, and any waiting unread.
void take_releases(WaylandBuffers& wayland) {
    // A nonzero result means events already wait on our queue, and the dispatch below takes them.
    // After a zero, the read must be either done or cancelled, or other readers of the display
    // would block. The poll has a timeout of 0, so this never waits for the compositor.
    if (wl_display_prepare_read_queue(wayland.display, wayland.queue) == 0) {
        pollfd ready{wl_display_get_fd(wayland.display), POLLIN, 0};
        if (poll(&ready, 1, 0) > 0) {
            wl_display_read_events(wayland.display);
        } else {
            wl_display_cancel_read(wayland.display);
        }
    }
    wl_display_dispatch_queue_pending(wayland.display, wayland.queue);
}

// Prefers a buffer already made and makes another only when all of those are busy, so memory for
// the third is spent only if the compositor holds two at once. Null when all are held or the
// making failed; a failed slot stays unmade and is tried again at the next call.
WaylandBuffer* free_buffer(WaylandBuffers& wayland) {
    take_releases(wayland);
    WaylandBuffer* unmade = nullptr;
    for (WaylandBuffer& buffer : wayland.buffers) {
        if (buffer.buffer == nullptr) {
            if (unmade == nullptr) unmade = &buffer;
        } else if (!buffer.busy) {
            return &buffer;
        }
    }
    if (unmade != nullptr && make_buffer(wayland, *unmade)) return unmade;
    return nullptr;
}

}  // namespace

bool wayland_buffers_up(const WaylandBuffers& wayland) { return wayland.shm != nullptr; }

bool start_wayland_buffers(WaylandBuffers& wayland, SDL_Window* window) {
    SDL_SysWMinfo info{};
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND)
        return false;
    wayland.display = info.info.wl.display;
    wayland.surface = info.info.wl.surface;
    if (wayland.display == nullptr || wayland.surface == nullptr) return false;
    // The shared memory and its buffers live on a queue of their own, so that SDL's dispatching
    // of its queue never runs into them and ours never into SDL's.
    wayland.queue = wl_display_create_queue(wayland.display);
    // The registry made through the wrapper starts out on our queue, and the objects made from it
    // inherit that queue. Moving the registry over after its creation could let SDL's dispatching
    // take its first events.
    auto* display = static_cast<wl_display*>(wl_proxy_create_wrapper(wayland.display));
    if (wayland.queue == nullptr || display == nullptr) {
        if (display != nullptr) wl_proxy_wrapper_destroy(display);
        end_wayland_buffers(wayland);
        return false;
    }
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(display), wayland.queue);
    wl_registry* registry = wl_display_get_registry(display);
    wl_proxy_wrapper_destroy(display);
    wl_registry_add_listener(registry, &registry_listener, &wayland);
    wl_display_roundtrip_queue(wayland.display, wayland.queue);
    wl_registry_destroy(registry);
    if (wayland.shm == nullptr) {
        end_wayland_buffers(wayland);
        return false;
    }
    SDL_PixelFormat* format = SDL_AllocFormat(SDL_PIXELFORMAT_RGB888);
    if (format == nullptr) {
        end_wayland_buffers(wayland);
        return false;
    }
    wayland.colours = map_colours(*format);
    SDL_FreeFormat(format);
    return true;
}

bool show_on_wayland(WaylandBuffers& wayland, SDL_Window* window, const PictureLayout& layout,
                     const console::Picture& picture, const std::vector<SDL_Rect>& parts,
                     bool whole) {
    SDL_Point size{};
    SDL_GetWindowSizeInPixels(window, &size.x, &size.y);
    if (size.x <= 0 || size.y <= 0) return true;  // nothing to show on yet
    if (size.x != wayland.size.x || size.y != wayland.size.y) {
        // The compositor keeps what it was given of a destroyed buffer, so one it holds can go.
        for (WaylandBuffer& buffer : wayland.buffers) drop_buffer(buffer);
        wayland.size = size;
    }
    // Each buffer collects the changes, busy ones too, since each was last painted at a different
    // time. With 60 rectangles owed, 4 more make 64 and are kept, while 5 more make 65 and turn
    // the debt into a whole painting.
    for (WaylandBuffer& buffer : wayland.buffers) {
        if (whole || buffer.owed.size() + parts.size() > most_owed_parts) {
            buffer.whole_owed = true;
            buffer.owed.clear();
        } else if (!buffer.whole_owed) {
            buffer.owed.insert(buffer.owed.end(), parts.begin(), parts.end());
        }
    }
    WaylandBuffer* buffer = free_buffer(wayland);
    if (buffer == nullptr) return false;
    // What it lacks is what changed since the buffer shown now was painted, or more: the
    // damage the compositor is told of.
    if (buffer->whole_owed) {
        paint_all(*buffer->view, wayland.colours, layout, picture);
        damage(wayland, SDL_Rect{0, 0, size.x, size.y});
    } else {
        for (const SDL_Rect& part : buffer->owed) {
            const SDL_Rect covered =
                paint_part(*buffer->view, wayland.colours, layout, picture, part);
            if (covered.w > 0 && covered.h > 0) damage(wayland, covered);
        }
    }
    buffer->whole_owed = false;
    buffer->owed.clear();
    // Marked before the commit; no event is dispatched in between, so the release can only come
    // later.
    buffer->busy = true;
    // Attachment and damage are pending state that the commit applies together, so the compositor
    // never sees the new buffer without its damage.
    wl_surface_attach(wayland.surface, buffer->buffer, 0, 0);
    wl_surface_commit(wayland.surface);
    wl_display_flush(wayland.display);
    return true;
}

// Proxies go before the queue they are attached to. The display and surface are SDL's and are only
// forgotten. The null checks let this clean up after a start that failed halfway, and make a
// second call harmless.
void end_wayland_buffers(WaylandBuffers& wayland) {
    for (WaylandBuffer& buffer : wayland.buffers) drop_buffer(buffer);
    if (wayland.shm != nullptr) wl_shm_destroy(wayland.shm);
    if (wayland.queue != nullptr) wl_event_queue_destroy(wayland.queue);
    wayland = WaylandBuffers{};
}

}  // namespace backends::sdl
