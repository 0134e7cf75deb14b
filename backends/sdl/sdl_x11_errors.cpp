/*
 * Turns X failures into a stored one-line reason, a flag and a quit request, all made in
 * mark_lost. The reason is written before the flag is set, so a reader that sees display_lost()
 * true finds the text finished. Until watch_for_lost_display has stored the key queue, an error
 * that is not dropped goes to the handler installed before this one.
 */
#include "backends/sdl/sdl_x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

namespace backends::sdl {
namespace {

XErrorHandler earlier_handler = nullptr;

// Set on the main thread before SDL's video starts; read by the handlers afterwards.
console::KeyQueue* watched_keys = nullptr;
std::function<void()> lost_connection_end;
std::thread::id main_thread;

std::atomic<bool> lost{false};
std::once_flag reason_written;
char reason[160] = "sunvarolmi: lost the display\n";

void mark_lost(const char* why) {
    // The first failure's text is kept. From answer_error it has at most 149 characters, so with
    // line feed and terminator it takes 151 of the 160 bytes.
    std::call_once(reason_written, [why] { std::snprintf(reason, sizeof reason, "%s\n", why); });
    lost = true;
    if (watched_keys != nullptr) console::request_quit(*watched_keys);
}

int answer_error(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    if (watched_keys == nullptr) {
        return earlier_handler != nullptr ? earlier_handler(display, error) : 0;
    }
    char text[80] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    char why[150];
    std::snprintf(why, sizeof why, "sunvarolmi: the window failed on the display (X error: %s)",
                  text);
    mark_lost(why);
    return 0;
}

int answer_lost_connection(Display*) {
    mark_lost("sunvarolmi: lost the connection to the display");
    if (std::this_thread::get_id() == main_thread && lost_connection_end) lost_connection_end();
    // Xlib ends the process when this returns; the main thread (or the exit guard) ends it
    // instead, after the orderly end.
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace

void ignore_stale_x11_wakeups() {
    static std::once_flag installed;
    // Installing twice would store answer_error as its own earlier handler, and without a key
    // queue it would then call itself endlessly.
    std::call_once(installed, [] { earlier_handler = XSetErrorHandler(answer_error); });
}

void watch_for_lost_display(console::KeyQueue& keys,
                            std::function<void()> end_after_lost_connection) {
    // answer_lost_connection reads these plain variables, so they are filled before it is
    // installed.
    watched_keys = &keys;
    lost_connection_end = std::move(end_after_lost_connection);
    main_thread = std::this_thread::get_id();
    XSetIOErrorHandler(answer_lost_connection);
    ignore_stale_x11_wakeups();
}

bool display_lost() { return lost; }

const char* lost_display_reason() { return reason; }

}  // namespace backends::sdl
