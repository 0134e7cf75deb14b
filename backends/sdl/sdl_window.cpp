// The window's lifecycle: SDL's start and end, the presenter thread's requests (open the
// window, give it back) and the main thread's answers, the wake-ups from other threads, and the
// event loop with its frame pacing. The loop runs on the main thread; the requests and wake-ups
// come from any thread.

#include "backends/sdl/sdl_window.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "backends/posix/terminal.h"
#include "backends/sdl/sdl_audio.h"
#include "backends/sdl/sdl_window_state.h"
#include "console/clock.h"
#include "console/tones/tones.h"

namespace backends::sdl {
namespace {

// A typed character is a few prints in quick succession; the first change of a still picture
// waits this long, so they normally reach the screen as one update.
constexpr Uint32 settle_ms = 2;
// How soon a request waiting for its answer sees a quit request nobody told it of.
constexpr auto quit_look_interval = std::chrono::milliseconds(20);

}  // namespace

void SdlWindow::State::push_wake() {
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
std::optional<bool> SdlWindow::State::ask(WindowRequest what) {
    std::unique_lock lock(mutex);
    request = what;
    answered = false;
    changed.notify_all();
    lock.unlock();
    push_wake();
    lock.lock();
    // A quit request wakes the key queue's waiters, not this one (a display lost inside Xlib
    // cannot wake anything): while a request is out, the wait looks for one now and then.
    while (!changed.wait_for(lock, quit_look_interval, [&] {
        return answered || loop_ended || console::quit_requested(keys);
    })) {
    }
    if (!answered) return std::nullopt;
    return answer;
}

void SdlWindow::State::serve_requests() {
    std::unique_lock lock(mutex);
    if (request == WindowRequest::none) return;
    const WindowRequest what = request;
    request = WindowRequest::none;
    lock.unlock();
    bool result = true;
    if (what == WindowRequest::open) {
        result = video_up || open_video();
    } else {
        close_video();
    }
    lock.lock();
    answer = result;
    answered = true;
    changed.notify_all();
}

// One round with the window open: show what changed when due, then sleep until an event or
// the moment the next change may be shown. A change to a still picture is shown at once when
// the presenter pushes its wake at its waits, else `settle_ms` after the loop first saw it. A
// change within a frame of the last show waits for the frame's end, and meanwhile changes push
// no wake event, so the window wakes at most once a frame however often the picture changes.
// While the changes come that fast the loop looks again a frame after each show; once they come
// slower, a show is followed by a sleep without timeout, and the next change's wake ends it.
void SdlWindow::State::window_round() {
    show_side_window(side);
    const Uint32 now = SDL_GetTicks();
    bool has_work = picture_dirty || needs_present || show_owed;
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
            const bool settle = was_idle && !wakes_at_waits.load(std::memory_order_relaxed);
            show_after_ms = settle ? now + settle_ms : now;
        }
        const bool held_to_frame = SDL_TICKS_PASSED(next_present_ms, show_after_ms);
        const Uint32 due = held_to_frame ? next_present_ms : show_after_ms;
        if (SDL_TICKS_PASSED(now, due)) {
            show();
            work_seen = false;
            next_present_ms = now + frame_ms;
            // When the presenter pushes its wake at its waits, changes come fast only when
            // this one had to wait for the frame's end: one that came after it brought its own
            // wake, and so will the next, and a look a frame after this show would wake the
            // loop once more for nothing.
            const bool changes_come_fast = wakes_at_waits.load(std::memory_order_relaxed)
                                               ? held_to_frame
                                               : now - last_show_ms <= frame_ms + frame_ms / 2;
            last_show_ms = now;
            // Changes slower than the frames: look right away whether more came during the
            // show, and sleep without a timeout if none did.
            if (!changes_come_fast) return;
            timeout = static_cast<int>(frame_ms);
        } else {
            // Looking again by then anyway: no pushes needed until then.
            timeout = static_cast<int>(due - now);
        }
    }
    was_idle = timeout < 0;
    // The speaker's window looks at its clock once a second, and only while it is open.
    const int side_timeout = side_window_timeout(side);
    if (side_timeout >= 0 && (timeout < 0 || side_timeout < timeout)) timeout = side_timeout;
    SDL_Event event{};
    if (SDL_WaitEventTimeout(&event, timeout) == 0) return;
    handle(event);
    while (SDL_PollEvent(&event) == 1) handle(event);
}

void start_sdl() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window's class is the one the menu entry names (StartupWMClass), whatever name the
    // program was started under; SDL takes it from the environment when the video starts. Set
    // here, before any thread exists; a class the user set stays.
    setenv("SDL_VIDEO_X11_WMCLASS", window_class, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", window_class, 0);
}

// With a sound device still held by its server, SDL's end would wait on it too: the process
// ends without it.
void end_sdl() {
    if (!tone_device_abandoned()) SDL_Quit();
}

SdlWindow::SdlWindow(console::TextScreen& screen, console::KeyQueue& keys)
    : state_(std::make_unique<State>(screen, keys)) {}

SdlWindow::~SdlWindow() = default;

void SdlWindow::start_in_full_screen() { state_->full_screen_at_open = true; }

void SdlWindow::keep_whole_factors() { state_->full_screen_scale = ScaleMode::whole; }

void SdlWindow::mirror_picture() { state_->mirror = true; }

void SdlWindow::open_side_view(SideView view) { state_->side.view = std::move(view); }

void SdlWindow::on_dropped_file(std::function<void(const std::string&)> take,
                                std::function<void(int)> left) {
    state_->dropped_file = std::move(take);
    state_->dropped_left = std::move(left);
}

std::string SdlWindow::open_failure() const { return state_->open_failure; }

bool SdlWindow::provide_screen() {
    const std::optional<bool> opened = state_->ask(WindowRequest::open);
    if (!opened) throw console::QuitRequested{};
    return *opened;
}

void SdlWindow::give_back_screen() {
    state_->ask(WindowRequest::close);
    backends::posix::clear_terminal_if_tty();
}

void SdlWindow::clear_terminal() { backends::posix::clear_terminal_if_tty(); }

void SdlWindow::picture_changed() {
    state_->picture_dirty = true;
    if (state_->wakes_at_waits.load(std::memory_order_relaxed)) {
        state_->wake_owed = true;
    } else {
        state_->push_wake();
    }
}

void SdlWindow::presenter_waits() {
    state_->wakes_at_waits.store(true, std::memory_order_relaxed);
    if (!state_->wake_owed) return;
    state_->wake_owed = false;
    state_->push_wake();
}

// The picture is on the desktop, where a terminal's bell is seldom heard: the beep sounds
// through the tone output.
void SdlWindow::beep() {
    if (state_->screen.tones != nullptr) {
        console::sound_beep(*state_->screen.tones);
    } else {
        backends::posix::ring_terminal_bell();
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
            if (state.stopping && state.request == WindowRequest::none) break;
            if (!state.video_up) {
                // No window: nothing but the presenter's requests can need this thread.
                state.wake_pending = false;
                state.changed.wait(
                    lock, [&] { return state.stopping || state.request != WindowRequest::none; });
                continue;
            }
        }
        state.window_round();
    }
    state.close_video();
}

}  // namespace backends::sdl
