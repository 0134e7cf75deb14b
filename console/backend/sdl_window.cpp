#include "console/backend/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend/quiet_standard_error.h"
#include "console/backend/sdl_keyboard.h"
#include "console/backend/sdl_window_paint.h"
#include "console/backend/sdl_x11_errors.h"
#include "console/backend/sdl_x11_window_manager.h"
#include "console/backend/terminal.h"
#include "console/clock.h"
#include "console/program_icon.h"
#include "console/tones.h"

namespace console {
namespace {

constexpr int default_refresh_hz = 60;
constexpr Uint32 milliseconds_per_second = 1000;
// A typed character is a few prints in quick succession; the first change of a still picture
// waits this long, so they normally reach the screen as one update.
constexpr Uint32 settle_ms = 2;
constexpr int bytes_per_texel = 4;
// The texture's ARGB8888 texels.
constexpr std::uint32_t opaque = 0xff000000u;
constexpr int red_shift = 16;
constexpr int green_shift = 8;
constexpr std::uint8_t colour_mask = 0x0f;  // a picture holds colour numbers 0-15

enum class Request { none, open, close };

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

// The window system shows the icon at about this size; each icon pixel becomes a square.
constexpr int window_icon_scale = 2;

// The program's icon on the window (a task bar, a window switcher). Without it the window is
// still usable, so a surface that cannot be had only costs the icon.
void set_window_icon(SDL_Window* window) {
    const int size = icon_size * window_icon_scale;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    if (icon == nullptr) return;
    const IconPicture& pixels = program_icon();
    for (int y = 0; y < size; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(icon->pixels) +
                                                     y * icon->pitch);
        for (int x = 0; x < size; ++x) {
            const int colour = pixels[(y / window_icon_scale) * icon_size + x / window_icon_scale];
            const Rgb& rgb = colour_table[colour & colour_mask];
            row[x] = opaque | (std::uint32_t{rgb.red} << red_shift) |
                     (std::uint32_t{rgb.green} << green_shift) | rgb.blue;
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

struct SdlWindow::State {
    TextScreen& screen;
    KeyQueue& keys;

    // The presenter thread's requests and the main thread's answers, under `mutex`.
    std::mutex mutex;
    std::condition_variable changed;
    Request request = Request::none;
    bool answered = false;
    bool answer = false;
    bool stopping = false;
    bool loop_ended = false;  // run_event_loop has returned or thrown

    // Set by any thread: the picture changed since the last upload.
    std::atomic<bool> picture_dirty{false};
    // A wake event is in SDL's queue, or the main thread will look anyway within one frame; while
    // it is set nobody pushes another, so printing never piles events up.
    std::atomic<bool> wake_pending{false};
    // Pushing is allowed only while SDL's video (and with it the event queue) is up; the main
    // thread changes it under `push_mutex` around starting and ending the video subsystem.
    std::mutex push_mutex;
    bool can_push = false;
    Uint32 wake_event = 0;

    // Main thread only.
    SDL_Window* window = nullptr;
    // The picture reaches the screen through the window's own surface, so that only what
    // changed is painted and pushed (on X11 a shared-memory put of just those pixels); a GL
    // streaming texture would make the driver compose and present the whole window for every
    // change, which in software GL costs a core. The renderer is the fallback for a system
    // that gives no window surface.
    SDL_Surface* surface = nullptr;  // the last one SDL_GetWindowSurface gave, owned by SDL
    SDL_Point surface_size{};
    SurfaceColours surface_colours{};
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    bool video_up = false;
    bool full_screen_at_open = false;
    std::string open_failure;      // the library's reason why the last open failed
    bool covering_screen = false;  // full screen by the window's own size (no window manager)
    SDL_Rect windowed_place{};     // where the window was before it covered the screen
    bool needs_repaint = false;    // everything again: a new surface or texture, a resize
    bool needs_present = false;    // push the whole window again (exposed, shown)
    bool work_seen = false;        // work is waiting for `show_after_ms`
    bool was_idle = true;          // the last round slept without a timeout
    Uint32 show_after_ms = 0;
    Uint32 frame_ms = milliseconds_per_second / default_refresh_hz;
    Uint32 next_present_ms = 0;
    std::vector<std::uint32_t> texels;  // the renderer's texture contents, only with a renderer
    // The window's own copy of the picture: the changed region is copied into it under the
    // picture's lock and painted from it after the lock is gone.
    Picture snapshot{};

    State(TextScreen& s, KeyQueue& k) : screen(s), keys(k) {}

    void push_wake() {
        if (wake_pending.exchange(true)) return;
        std::lock_guard lock(push_mutex);
        if (!can_push) return;
        SDL_Event event{};
        event.type = wake_event;
        SDL_PushEvent(&event);
    }

    // Posts a request to the main thread and waits for its answer. Once the program is asked
    // to end the answer is not awaited: the main thread may be held up in SDL (an X server that
    // does not answer, a lost display), and the presenter's end must not wait for it. Nor when
    // the main thread no longer serves requests.
    std::optional<bool> ask(Request what) {
        std::unique_lock lock(mutex);
        request = what;
        answered = false;
        changed.notify_all();
        lock.unlock();
        push_wake();
        lock.lock();
        changed.wait(lock, [&] { return answered || loop_ended || quit_requested(keys); });
        if (!answered) return std::nullopt;
        return answer;
    }

    void close_video() {
        if (texture != nullptr) SDL_DestroyTexture(texture);
        if (renderer != nullptr) SDL_DestroyRenderer(renderer);
        if (window != nullptr) SDL_DestroyWindow(window);
        texture = nullptr;
        renderer = nullptr;
        window = nullptr;
        covering_screen = false;
        surface = nullptr;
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

    bool fail_to_open(std::string reason) {
        open_failure = std::move(reason);
        if (open_failure.empty()) open_failure = "unknown reason";
        close_video();
        return false;
    }

    bool open_video() {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        ignore_stale_x11_wakeups();  // before SDL takes the handler it falls back to
        if (!start_video_quietly()) return fail_to_open(SDL_GetError());
        video_up = true;
        if (!shows_a_picture()) {
            const char* driver = SDL_GetCurrentVideoDriver();
            return fail_to_open(std::string("no display, only SDL's ") +
                                (driver != nullptr ? driver : "unknown") + " video driver");
        }
        SDL_Rect usable{};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
            usable.w = picture_width;
            usable.h = picture_height;
        }
        const int scale = place_picture(usable.w, usable.h).scale;
        window = SDL_CreateWindow(window_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  picture_width * scale, picture_height * scale,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                      (full_screen_at_open ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
        bool has_surface = false;
        if (window != nullptr) {
            SDL_SetWindowMinimumSize(window, picture_width, picture_height);
            set_window_icon(window);
            // The system's own framebuffer, not one SDL would build from a GL texture.
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            has_surface = SDL_GetWindowSurface(window) != nullptr;
            if (!has_surface) open_renderer();
        }
        if (!has_surface && texture == nullptr) return fail_to_open(SDL_GetError());
        SDL_DisplayMode mode{};
        if (SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0)
            frame_ms = std::max<Uint32>(1, milliseconds_per_second / mode.refresh_rate);
        if (wake_event == 0) wake_event = SDL_RegisterEvents(1);
        if (wake_event == static_cast<Uint32>(-1)) return fail_to_open(SDL_GetError());
        if (full_screen_at_open) SDL_ShowCursor(SDL_DISABLE);
        open_failure.clear();
        SDL_StartTextInput();
        {
            std::lock_guard lock(push_mutex);
            can_push = true;
        }
        picture_dirty = true;
        needs_repaint = true;
        return true;
    }

    void open_renderer() {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
        if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, 0);
        if (renderer == nullptr) return;
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        texels.assign(static_cast<std::size_t>(picture_width) * picture_height, 0);
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    picture_width, picture_height);
    }

    void serve_requests() {
        std::unique_lock lock(mutex);
        if (request == Request::none) return;
        const Request what = request;
        request = Request::none;
        lock.unlock();
        bool result = true;
        if (what == Request::open) {
            result = video_up || open_video();
        } else {
            close_video();
        }
        lock.lock();
        answer = result;
        answered = true;
        changed.notify_all();
    }

    // Copies the region that changed since the last take into the snapshot and empties it;
    // returns it as rectangles. Only the copy holds the picture's lock, so a print never waits
    // for the painting.
    std::vector<SDL_Rect> take_picture() {
        std::lock_guard lock(screen.picture_mutex);
        std::vector<SDL_Rect> parts = region_rects(screen.changed);
        screen.changed = ChangedRegion{};
        for (const SDL_Rect& part : parts) {
            for (int y = part.y; y < part.y + part.h; ++y) {
                const std::size_t at = static_cast<std::size_t>(y * picture_width + part.x);
                std::memcpy(snapshot.data() + at, screen.picture.data() + at,
                            static_cast<std::size_t>(part.w));
            }
        }
        return parts;
    }

    // The rectangles of the picture that the window must get anew.
    std::vector<SDL_Rect> parts_to_show() {
        std::vector<SDL_Rect> parts;
        if (picture_dirty.exchange(false)) parts = take_picture();
        if (needs_repaint) return {SDL_Rect{0, 0, picture_width, picture_height}};
        return parts;
    }

    void show_on_surface() {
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
        const std::vector<SDL_Rect> parts = parts_to_show();
        int result = 0;
        if (needs_repaint) {
            paint_all(*surface, surface_colours, snapshot);
            result = SDL_UpdateWindowSurface(window);
        } else {
            std::vector<SDL_Rect> pushed;
            for (const SDL_Rect& part : parts) {
                const SDL_Rect covered = paint_part(*surface, surface_colours, snapshot, part);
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

    void show_on_renderer() {
        const std::vector<SDL_Rect> parts = parts_to_show();
        for (const SDL_Rect& part : parts) {
            for (int y = part.y; y < part.y + part.h; ++y) {
                for (int x = part.x; x < part.x + part.w; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y * picture_width + x);
                    const Rgb& rgb = colour_table[snapshot[i] & colour_mask];
                    texels[i] = opaque | (std::uint32_t{rgb.red} << red_shift) |
                                (std::uint32_t{rgb.green} << green_shift) | rgb.blue;
                }
            }
            const std::size_t first = static_cast<std::size_t>(part.y * picture_width + part.x);
            SDL_UpdateTexture(texture, &part, texels.data() + first,
                              picture_width * bytes_per_texel);
        }
        needs_repaint = false;
        if (parts.empty() && !needs_present) return;
        int width = 0;
        int height = 0;
        if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0) return;
        const Placement at = place_picture(width, height);
        const SDL_Rect target{at.left, at.top, picture_width * at.scale, picture_height * at.scale};
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, &target);
        SDL_RenderPresent(renderer);
    }

    void show() {
        if (renderer != nullptr) {
            show_on_renderer();
        } else {
            show_on_surface();
        }
        needs_present = false;
    }

    void toggle_full_screen() {
        const bool full =
            covering_screen || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        if (covering_screen || (!full && !full_screen_granted(window))) {
            toggle_covering_screen();
        } else {
            SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
        SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
        needs_repaint = true;
        needs_present = true;
    }

    // Full screen with no window manager to grant it: the window itself moves over the whole
    // display and back. Its real size changes, so the surface and the picture's place follow.
    void toggle_covering_screen() {
        if (covering_screen) {
            SDL_SetWindowSize(window, windowed_place.w, windowed_place.h);
            SDL_SetWindowPosition(window, windowed_place.x, windowed_place.y);
            covering_screen = false;
            return;
        }
        SDL_Rect screen_bounds{};
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &screen_bounds) !=
            0) {
            return;
        }
        SDL_GetWindowPosition(window, &windowed_place.x, &windowed_place.y);
        SDL_GetWindowSize(window, &windowed_place.w, &windowed_place.h);
        SDL_SetWindowPosition(window, screen_bounds.x, screen_bounds.y);
        SDL_SetWindowSize(window, screen_bounds.w, screen_bounds.h);
        covering_screen = true;
    }

    void push_presses(const KeyPresses& presses) {
        for (std::size_t i = 0; i < presses.count; ++i) push_key(keys, presses.presses[i]);
    }

    void handle_key_down(const SDL_KeyboardEvent& key) {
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
        push_presses(key_presses_for(key.keysym, text));
    }

    void handle_window_event(const SDL_WindowEvent& event) {
        switch (event.event) {
            case SDL_WINDOWEVENT_CLOSE:
                request_quit(keys);
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
            case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                needs_repaint = true;  // a new surface, a new place for the picture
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

    void handle(const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT:
                request_quit(keys);
                break;
            case SDL_WINDOWEVENT:
                handle_window_event(event.window);
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                needs_repaint = true;  // the texture's texels may be gone
                needs_present = true;
                break;
            case SDL_KEYDOWN:
                handle_key_down(event.key);
                break;
            case SDL_TEXTINPUT:
                push_presses(key_presses_for_text(event.text.text));
                break;
            default:
                break;  // the wake event only brings the loop round
        }
    }

    // One round with the window open: show what changed when due, then sleep until an event or
    // the moment the next change may be shown. A change to a still picture is shown `settle_ms`
    // after the loop first saw it; after a show the loop looks again one frame later, and
    // meanwhile changes push no wake event, so the window wakes at most once a frame however
    // often the picture changes. A look that finds nothing lets the loop sleep without timeout.
    void window_round() {
        const Uint32 now = SDL_GetTicks();
        bool has_work = picture_dirty || needs_present;
        if (!has_work) {
            // From here on every change pushes a wake event; one that came just before the flag
            // was cleared pushed none, so look once more before sleeping without a timeout.
            wake_pending = false;
            has_work = picture_dirty;
        }
        int timeout = -1;
        if (has_work) {
            if (!work_seen) {
                work_seen = true;
                show_after_ms = was_idle ? now + settle_ms : now;
            }
            const Uint32 due =
                SDL_TICKS_PASSED(next_present_ms, show_after_ms) ? next_present_ms : show_after_ms;
            if (SDL_TICKS_PASSED(now, due)) {
                show();
                work_seen = false;
                next_present_ms = now + frame_ms;
                timeout = static_cast<int>(frame_ms);
            } else {
                // Looking again by then anyway: no pushes needed until then.
                timeout = static_cast<int>(due - now);
            }
        }
        was_idle = timeout < 0;
        SDL_Event event{};
        if (SDL_WaitEventTimeout(&event, timeout) == 0) return;
        handle(event);
        while (SDL_PollEvent(&event) == 1) handle(event);
    }
};

void start_sdl() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window's class is the one the menu entry names (StartupWMClass), whatever name the
    // program was started under; SDL takes it from the environment when the video starts. Set
    // here, before any thread exists; a class the user set stays.
    setenv("SDL_VIDEO_X11_WMCLASS", window_class, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", window_class, 0);
}

void end_sdl() { SDL_Quit(); }

SdlWindow::SdlWindow(TextScreen& screen, KeyQueue& keys)
    : state_(std::make_unique<State>(screen, keys)) {}

SdlWindow::~SdlWindow() = default;

void SdlWindow::start_in_full_screen() { state_->full_screen_at_open = true; }

std::string SdlWindow::open_failure() const { return state_->open_failure; }

bool SdlWindow::provide_screen() {
    const std::optional<bool> opened = state_->ask(Request::open);
    if (!opened) throw QuitRequested{};
    return *opened;
}

void SdlWindow::give_back_screen() {
    state_->ask(Request::close);
    clear_terminal_if_tty();
}

void SdlWindow::clear_terminal() { clear_terminal_if_tty(); }

void SdlWindow::picture_changed() {
    state_->picture_dirty = true;
    state_->push_wake();
}

// The picture is on the desktop, where a terminal's bell is seldom heard: the beep sounds
// through the tone output.
void SdlWindow::beep() {
    if (state_->screen.tones != nullptr) {
        sound_beep(*state_->screen.tones);
    } else {
        ring_terminal_bell();
    }
}

void SdlWindow::stop_event_loop() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        state_->changed.notify_all();
    }
    wake();
}

void SdlWindow::wake() {
    {
        // Through the mutex, so a main thread about to wait on `changed` cannot miss it.
        std::lock_guard lock(state_->mutex);
        state_->changed.notify_all();
    }
    state_->push_wake();
}

void SdlWindow::run_event_loop() {
    State& state = *state_;
    // However the loop ends, nobody is left to answer the presenter's requests.
    struct LoopEnd {
        State& state;
        ~LoopEnd() {
            std::lock_guard lock(state.mutex);
            state.loop_ended = true;
            state.changed.notify_all();
        }
    } loop_end{state};
    for (;;) {
        state.serve_requests();
        {
            std::unique_lock lock(state.mutex);
            if (state.stopping && state.request == Request::none) break;
            if (!state.video_up) {
                // No window: nothing but the presenter's requests can need this thread.
                state.wake_pending = false;
                state.changed.wait(
                    lock, [&] { return state.stopping || state.request != Request::none; });
                continue;
            }
        }
        state.window_round();
    }
    state.close_video();
}

}  // namespace console
