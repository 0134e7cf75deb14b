#pragma once
// The key presses not yet taken, oldest first. The keyboard backend pushes from its own thread
// (the window thread) whenever a key is pressed; only the presenter thread takes, through
// poll_key. The same lock and condition also carry the request to end the program (window
// closed, SIGINT, SIGTERM), so that every wait of the presenter wakes for either.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace console {

// One key press as the platform delivers it, in the PC keyboard's terms: the character code
// (0 for a key without a character) and the scan code. Ctrl-Break arrives as {0, 0}.
struct KeyPress {
    std::uint8_t char_code = 0;
    std::uint8_t scan_code = 0;
    friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

// A press at a moment of the presentation's time: a key script's line, a test's key.
struct ScriptedKey {
    std::chrono::nanoseconds at;
    KeyPress press;
};

inline constexpr std::size_t key_queue_capacity = 16;

struct KeyQueue;

// Appends a press; a press that finds the queue full is dropped (returns false).
bool push_key(KeyQueue& queue, KeyPress press);
// Takes the oldest press, or nothing when the queue is empty. Never waits.
std::optional<KeyPress> take_key(KeyQueue& queue);
// True when a press with this character code waits in the queue; takes nothing.
bool holds_key(KeyQueue& queue, std::uint8_t char_code);
// Asks the presenter to end the program at its next wait.
void request_quit(KeyQueue& queue);
bool quit_requested(KeyQueue& queue);
// Asks the presenter to leave what it does at its next wait, as the end does, and start again
// (another text was chosen). A request to end, before or after, wins over it.
void request_restart(KeyQueue& queue);
// Once the presenter has left on a quit request: true, and the request withdrawn, when it was
// only a restart's; false when the program is to end.
bool take_restart(KeyQueue& queue);

// What a wait for a press would end on now, read under one lock: the request to end the
// program comes before a waiting press.
enum class PressWait { quit, press, none };
PressWait look_for_press(KeyQueue& queue);

// The waits of the presenter's clock and of the exit guard's watcher. None misses a push or a
// quit request that comes while it starts; each returns true when the program was asked to end.

// Until a press waits in the queue or the end is asked for.
bool wait_for_press_or_quit(KeyQueue& queue);
// Until a press waits, the end is asked for or `deadline` passes (PressWait::none).
PressWait wait_for_press_or_quit_until(KeyQueue& queue,
                                       std::chrono::steady_clock::time_point deadline);
// Until `deadline` passes or the end is asked for; presses do not end it.
bool wait_for_quit_until(KeyQueue& queue, std::chrono::steady_clock::time_point deadline);
// Until the end is asked for (a restart's request is none) or `done` holds. `done` is looked at
// under the queue's lock each time the queue's waits wake: whoever changes what it reads calls
// wake_key_waiters afterwards.
bool wait_for_quit_or(KeyQueue& queue, const std::function<bool()>& done);
// Every wait on the queue looks again at what it waits for.
void wake_key_waiters(KeyQueue& queue);
// The presses waiting, read under the queue's lock: for tests and diagnostics.
std::size_t keys_waiting(KeyQueue& queue);

// The presses and the requests: key_queue.cpp's own record, under its own lock, reached only by
// the procedures above (the keyboard backend pushes; the presenter thread takes and waits).
struct KeyQueueState;

// Made once by the records' owner and shared by every thread that pushes, requests or waits.
struct KeyQueue {
    KeyQueue();
    ~KeyQueue();
    KeyQueue(const KeyQueue&) = delete;
    KeyQueue& operator=(const KeyQueue&) = delete;

    std::unique_ptr<KeyQueueState> state;
};

}  // namespace console
