#pragma once
// The SDL window's record behind SdlWindow, shared by the files that make up the window: the
// loop and its requests (sdl_window.cpp), opening and closing the video (sdl_window_video.cpp),
// showing the picture (sdl_window_show.cpp, through one of the ways to the screen of
// sdl_screen_way.h) and the events (sdl_window_events.cpp). Only the backend includes it;
// which thread may touch which part is written beside each part.

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "backends/sdl/sdl_keyboard.h"
#include "backends/sdl/sdl_screen_way.h"
#include "backends/sdl/sdl_side_window.h"
#include "backends/sdl/sdl_window.h"
#include "backends/sdl/sdl_window_paint.h"

namespace backends::sdl {

inline constexpr int default_refresh_hz = 60;
inline constexpr Uint32 milliseconds_per_second = 1000;

enum class WindowRequest { none, open, close };

struct SdlWindow::State {
    console::TextScreen& screen;
    console::KeyQueue& keys;

    // The presenter thread's requests and the main thread's answers, under `mutex`.
    std::mutex mutex;
    std::condition_variable changed;
    WindowRequest request = WindowRequest::none;
    bool answered = false;
    bool answer = false;
    bool stopping = false;
    bool loop_ended = false;  // run_event_loop has returned or thrown

    // Set by the presenter thread, cleared by the main thread: the picture changed since the last
    // upload.
    std::atomic<bool> picture_dirty{false};
    // A wake event is in SDL's queue, or the main thread will look anyway within one frame; while
    // it is set nobody pushes another, so printing never piles events up.
    std::atomic<bool> wake_pending{false};
    // Presenter thread: its waits push the wake (SdlWindow::presenter_waits), so a change only
    // notes that one is owed. Read by the main thread: such a wake comes after the last print
    // of a character, so it is shown at once, with no settling time.
    std::atomic<bool> wakes_at_waits{false};
    bool wake_owed = false;  // presenter thread only
    // Pushing is allowed only while SDL's video (and with it the event queue) is up; the main
    // thread changes it under `push_mutex` around starting and ending the video subsystem.
    std::mutex push_mutex;
    bool can_push = false;
    Uint32 wake_event = 0;

    // Main thread only.
    SDL_Window* window = nullptr;
    std::unique_ptr<ScreenWay> way;  // how the picture reaches the screen, while it is open
    bool show_owed = false;          // the way asks to show again without a new change
    bool video_up = false;
    bool full_screen_at_open = false;
    std::string open_failure;      // the library's reason why the last open failed
    bool covering_screen = false;  // full screen by the window's own size (no window manager)
    ScaleMode full_screen_scale = ScaleMode::fill;
    SDL_Rect windowed_place{};   // where the window was before it covered the screen
    bool needs_present = false;  // push the whole window again (exposed, shown)
    bool work_seen = false;      // work is waiting for `show_after_ms`
    bool was_idle = true;        // the last round slept without a timeout
    Uint32 last_show_ms = 0;     // when the picture was last shown
    Uint32 show_after_ms = 0;
    Uint32 frame_ms = milliseconds_per_second / default_refresh_hz;
    Uint32 next_present_ms = 0;
    // The window's own copy of the picture: the changed region is copied into it under the
    // picture's lock and painted from it after the lock is gone.
    console::Picture snapshot{};
    // Mirroring (for teleprompter glass): the snapshot is flipped, copied from this one.
    bool mirror = false;
    console::Picture unmirrored{};
    // Set before the loop runs: what a file dropped onto the window is handed to; the first
    // file of each drop only.
    std::function<void(const std::string&)> dropped_file;
    std::function<void(int)> dropped_left;  // told at the drop's end how many files it left
    bool drop_taken = false;                // this drop has handed its file over
    int drop_left = 0;                      // the files of this drop after its first

    // The speaker's window, when asked for (main thread).
    SideWindow side;

    State(console::TextScreen& s, console::KeyQueue& k) : screen(s), keys(k) {}

    // The loop and its requests (sdl_window.cpp).
    void push_wake();  // any thread
    // Presenter thread: the main thread's answer, none when it no longer comes.
    std::optional<bool> ask(WindowRequest what);
    void serve_requests();
    void window_round();

    // Opening and closing the video (sdl_window_video.cpp), main thread.
    bool open_video();
    bool fail_to_open(std::string reason);
    void close_video();

    // Showing the picture (sdl_window_show.cpp), main thread.
    std::vector<SDL_Rect> take_picture();
    void show();

    // The events (sdl_window_events.cpp), main thread.
    void handle(const SDL_Event& event);
    void handle_window_event(const SDL_WindowEvent& event);
    void handle_drop(const SDL_DropEvent& drop);
    void handle_key_down(const SDL_KeyboardEvent& key);
    void push_presses(const console::KeyPresses& presses);
    void toggle_full_screen();
    void toggle_covering_screen();
};

}  // namespace backends::sdl
