/*
 * Holds a bounded ring of presses, a quit flag and a restart mark in one KeyQueueState, which the
 * functions reach through the owner and lock. Pushes and requests change it under the mutex and
 * then notify; the waits share one condition and each re-checks its own predicate, so a wake meant
 * for another wait does no harm. A restart is a quit request with `restart_only` set, and only
 * take_restart withdraws it.
 */
#include "console/keys/key_queue.h"

#include <array>
#include <condition_variable>
#include <mutex>

namespace console {

// Written by the keyboard backend (push) and the presenter thread (take), under `mutex`.
// `changed` is signalled on every push, on the quit request and by wake_key_waiters.
struct KeyQueueState {
    std::array<KeyPress, key_queue_capacity> presses{};
    std::size_t first = 0;
    std::size_t count = 0;
    bool quit_requested = false;
    bool restart_only = false;  // the quit request is request_restart's alone
    std::mutex mutex;
    std::condition_variable changed;
};

KeyQueue::KeyQueue() : state(std::make_unique<KeyQueueState>()) {}
// Defined here because the unique_ptr can delete KeyQueueState only where that type is complete.
KeyQueue::~KeyQueue() = default;

bool push_key(KeyQueue& owner, KeyPress press) {
    KeyQueueState& queue = *owner.state;
    {
        std::lock_guard lock(queue.mutex);
        if (queue.count == key_queue_capacity) return false;
        // With `first` 15 and `count` 2, the press lands in slot 17 % 16 = 1.
        queue.presses[(queue.first + queue.count) % key_queue_capacity] = press;
        ++queue.count;
    }
    queue.changed.notify_all();
    return true;
}

std::optional<KeyPress> take_key(KeyQueue& owner) {
    KeyQueueState& queue = *owner.state;
    std::lock_guard lock(queue.mutex);
    if (queue.count == 0) return std::nullopt;
    KeyPress press = queue.presses[queue.first];
    queue.first = (queue.first + 1) % key_queue_capacity;
    --queue.count;
    return press;
}

bool holds_key(KeyQueue& owner, std::uint8_t char_code) {
    KeyQueueState& queue = *owner.state;
    std::lock_guard lock(queue.mutex);
    for (std::size_t i = 0; i < queue.count; ++i) {
        if (queue.presses[(queue.first + i) % key_queue_capacity].char_code == char_code) {
            return true;
        }
    }
    return false;
}

void request_quit(KeyQueue& owner) {
    KeyQueueState& queue = *owner.state;
    {
        std::lock_guard lock(queue.mutex);
        queue.quit_requested = true;
        // Turns a pending restart into a real end, so take_restart will refuse it.
        queue.restart_only = false;
    }
    queue.changed.notify_all();
}

void request_restart(KeyQueue& owner) {
    KeyQueueState& queue = *owner.state;
    {
        std::lock_guard lock(queue.mutex);
        // Going on would set `restart_only` and downgrade an earlier request to end.
        if (queue.quit_requested) return;  // the end is asked for already
        queue.quit_requested = true;
        queue.restart_only = true;
    }
    queue.changed.notify_all();
}

bool take_restart(KeyQueue& owner) {
    KeyQueueState& queue = *owner.state;
    std::lock_guard lock(queue.mutex);
    // Test and withdrawal share one lock, so a request_quit comes either before and is kept, or
    // after and sets the flag anew.
    if (!queue.quit_requested || !queue.restart_only) return false;
    queue.quit_requested = false;
    queue.restart_only = false;
    return true;
}

bool quit_requested(KeyQueue& owner) {
    KeyQueueState& queue = *owner.state;
    std::lock_guard lock(queue.mutex);
    return queue.quit_requested;
}

PressWait look_for_press(KeyQueue& owner) {
    KeyQueueState& queue = *owner.state;
    std::lock_guard lock(queue.mutex);
    if (queue.quit_requested) return PressWait::quit;
    return queue.count > 0 ? PressWait::press : PressWait::none;
}

bool wait_for_press_or_quit(KeyQueue& owner) {
    KeyQueueState& queue = *owner.state;
    std::unique_lock lock(queue.mutex);
    // The predicate is checked before sleeping, so an earlier push or request returns at once.
    queue.changed.wait(lock, [&] { return queue.quit_requested || queue.count > 0; });
    return queue.quit_requested;
}

PressWait wait_for_press_or_quit_until(KeyQueue& owner,
                                       std::chrono::steady_clock::time_point deadline) {
    KeyQueueState& queue = *owner.state;
    std::unique_lock lock(queue.mutex);
    queue.changed.wait_until(lock, deadline,
                             [&] { return queue.quit_requested || queue.count > 0; });
    // The state decides, not the timeout: a press that arrived right at the deadline still counts.
    if (queue.quit_requested) return PressWait::quit;
    return queue.count > 0 ? PressWait::press : PressWait::none;
}

bool wait_for_quit_until(KeyQueue& owner, std::chrono::steady_clock::time_point deadline) {
    KeyQueueState& queue = *owner.state;
    std::unique_lock lock(queue.mutex);
    // A push wakes this wait, but it sleeps again towards the same fixed deadline. A restart's
    // request ends it too.
    queue.changed.wait_until(lock, deadline, [&] { return queue.quit_requested; });
    return queue.quit_requested;
}

bool wait_for_quit_or(KeyQueue& owner, const std::function<bool()>& done) {
    KeyQueueState& queue = *owner.state;
    std::unique_lock lock(queue.mutex);
    // A restart's request is no end: the presenter goes on.
    const auto ending = [&] { return queue.quit_requested && !queue.restart_only; };
    // `done` runs with the mutex held, so it must not call this queue's locking functions.
    queue.changed.wait(lock, [&] { return ending() || done(); });
    return ending();
}

void wake_key_waiters(KeyQueue& owner) {
    KeyQueueState& queue = *owner.state;
    // Under the lock, so that a wait about to sleep has either looked already or not yet.
    std::lock_guard lock(queue.mutex);
    queue.changed.notify_all();
}

std::size_t keys_waiting(KeyQueue& owner) {
    KeyQueueState& queue = *owner.state;
    std::lock_guard lock(queue.mutex);
    // The count may be out of date once the lock is released.
    return queue.count;
}

}  // namespace console
