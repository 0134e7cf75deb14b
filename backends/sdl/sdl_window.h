#pragma once
// The real display: an SDL window that shows the text screen's picture, scaled by a whole factor,
// and feeds the key queue from SDL's key events. SDL lives on the main thread, which runs
// run_event_loop; the presenter thread reaches it only through the ScreenPort calls, which post
// a request to the main thread and wait for its answer. No SDL type appears here.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "console/keys/key_queue.h"
#include "console/screen/screen_port.h"
#include "console/screen/text_screen.h"

namespace backends::sdl {

// Before anything else of SDL: SDL leaves the signals to the program.
void start_sdl();
// After the presenter thread has ended and the audio output (with its thread) is closed.
void end_sdl();

inline constexpr const char* window_title = "Sunvarolmipeskadorinuva v 1.0";
// The window's class (X11 WM_CLASS, Wayland app id): the menu entry's StartupWMClass.
inline constexpr const char* window_class = "sunvarolmi";

// A second window beside the presentation's, showing a 640x480 picture of its own: the
// speaker's view.
struct SideView {
    std::string title;  // UTF-8
    // Any thread: raised with every change of what the picture shows but its clock.
    std::function<std::uint64_t()> version;
    // The main thread: the picture as it is now (its clock read then).
    std::function<void(console::Picture&)> draw;
};

class SdlWindow final : public console::ScreenPort {
public:
    // The window reads `screen.picture` under its mutex and pushes into `keys`.
    SdlWindow(console::TextScreen& screen, console::KeyQueue& keys);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Presenter thread.
    bool provide_screen() override;
    void give_back_screen() override;
    void clear_terminal() override;
    void picture_changed() override;
    void beep() override;
    // From the first call on, picture_changed only notes the change and the wake is pushed here,
    // once the prints before a wait are done: one wake a typed character.
    void presenter_waits() override;

    // Main thread, before run_event_loop: the window opens in full screen (Alt+Enter still
    // switches).
    void start_in_full_screen();
    // Before run_event_loop: full screen shows the picture at whole factors too, not filled.
    void keep_whole_factors();
    // Before run_event_loop: the picture is shown flipped left to right (teleprompter glass).
    void mirror_picture();
    // Before run_event_loop: the side window opens with the presentation's. With a second
    // display the presentation opens full screen on the second and the side window on the
    // first; closing the side window leaves the presentation running.
    void open_side_view(SideView view);
    // Before run_event_loop: a file dropped onto the window (a file manager's drag) is handed
    // to `take`, on the main thread; only the first of several dropped at once, and `left` then
    // hears how many more that drop held, once it is over.
    void on_dropped_file(std::function<void(const std::string&)> take,
                         std::function<void(int)> left = nullptr);
    // The library's reason why the window could not be opened; empty when it opened or was
    // never asked for. The presenter thread once its last request has been answered (the
    // answer hands it over), or the main thread after run_event_loop.
    std::string open_failure() const;

    // Main thread: serves the requests, the events and the presents until stop_event_loop; the
    // window (if still open) is closed before it returns. SDL_Quit is the caller's, afterwards.
    void run_event_loop();
    // Any thread: run_event_loop returns soon (the presenter thread calls it when it has ended).
    void stop_event_loop();
    // Any thread: the main thread looks at its requests again (the signal thread after a quit).
    void wake();

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace backends::sdl
