/*
 * Keeps waiting key presses in a fixed ring, with a quit flag beside it under the same mutex.
 * Pushes write behind the newest press and takes advance `first`, so no press is ever moved.
 */
#include "console/key_queue.h"

namespace console {

bool push_key(KeyQueue& queue, KeyPress press) {
    {
        std::lock_guard lock(queue.mutex);
        if (queue.count == key_queue_capacity) return false;
        // With `first` 14 and `count` 3, the slot is (14 + 3) % 16 = 1.
        queue.presses[(queue.first + queue.count) % key_queue_capacity] = press;
        ++queue.count;
    }
    // Notified after unlocking, so a woken waiter need not block on a mutex still held here.
    queue.changed.notify_all();
    return true;
}

std::optional<KeyPress> take_key(KeyQueue& queue) {
    std::lock_guard lock(queue.mutex);
    if (queue.count == 0) return std::nullopt;
    KeyPress press = queue.presses[queue.first];
    queue.first = (queue.first + 1) % key_queue_capacity;
    --queue.count;
    return press;
}

bool holds_key(KeyQueue& queue, std::uint8_t char_code) {
    std::lock_guard lock(queue.mutex);
    for (std::size_t i = 0; i < queue.count; ++i) {
        if (queue.presses[(queue.first + i) % key_queue_capacity].char_code == char_code) {
            return true;
        }
    }
    return false;
}

void request_quit(KeyQueue& queue) {
    {
        std::lock_guard lock(queue.mutex);
        queue.quit_requested = true;
    }
    queue.changed.notify_all();
}

bool quit_requested(KeyQueue& queue) {
    std::lock_guard lock(queue.mutex);
    return queue.quit_requested;
}

}  // namespace console
