#pragma once
// The key presses not yet taken, oldest first. The keyboard backend pushes from its own thread
// (the window thread) whenever a key is pressed; only the presenter thread takes, through
// poll_key. The same lock and condition also carry the request to end the program (window
// closed, SIGINT, SIGTERM), so that every wait of the presenter wakes for either.

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>

namespace console {

// One key press as the platform delivers it, in the PC keyboard's terms: the character code
// (0 for a key without a character) and the scan code. Ctrl-Break arrives as {0, 0}.
struct KeyPress {
    std::uint8_t char_code = 0;
    std::uint8_t scan_code = 0;
    friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

inline constexpr std::size_t key_queue_capacity = 16;

struct KeyQueue {
    // Everything below is guarded by `mutex`; `changed` is signalled on every push and on the
    // quit request. Written by the keyboard backend (push) and the presenter thread (take).
    std::mutex mutex;
    std::condition_variable changed;
    std::array<KeyPress, key_queue_capacity> presses{};
    std::size_t first = 0;
    std::size_t count = 0;
    bool quit_requested = false;
};

// Appends a press; a press that finds the queue full is dropped (returns false).
bool push_key(KeyQueue& queue, KeyPress press);
// Takes the oldest press, or nothing when the queue is empty. Never waits.
std::optional<KeyPress> take_key(KeyQueue& queue);
// True when a press with this character code waits in the queue; takes nothing.
bool holds_key(KeyQueue& queue, std::uint8_t char_code);
// Asks the presenter to end the program at its next wait.
void request_quit(KeyQueue& queue);
bool quit_requested(KeyQueue& queue);

}  // namespace console
