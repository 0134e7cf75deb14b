#pragma once
// Virtual time for tests: sleeping jumps the clock, delivering the scripted key presses whose
// time has come and running the periodic hooks (the tone player's tick) that fall due, in time
// order. Single-threaded: everything runs on the calling thread.

#include <cstdint>
#include <functional>
#include <vector>

#include "console/clock.h"
#include "console/keys/key_queue.h"

namespace backends::headless {

// Thrown by wait_for_key when the queue is empty and the script has no key left: the scripted
// session is over.
struct ScriptExhausted {};

class VirtualClock final : public console::Clock {
public:
    explicit VirtualClock(console::KeyQueue& keys) : keys_(keys) {}

    // Key presses arriving at the given virtual times (appended in time order).
    void script_key(console::Nanoseconds at, console::KeyPress press);
    // A key press delivered when the presenter next waits for a key with the queue empty (a
    // prompt), whatever the time; these come before timed presses that are still in the future.
    void script_key_on_wait(console::KeyPress press);
    // A hook run every `period_numerator / period_denominator` nanoseconds of virtual time,
    // starting one period after `now()` (so a rational period such as the tone tick never drifts).
    // Pass the fraction reduced: the count of periods times the numerator must fit 63 bits.
    void add_periodic(std::int64_t period_numerator, std::int64_t period_denominator,
                      std::function<void()> hook);

    console::Nanoseconds now() override { return now_; }
    void sleep_until(console::Nanoseconds deadline) override;
    void wait_for_key() override;

    // Advances by `span` as sleep_until(now() + span) does.
    void advance(console::Nanoseconds span) { sleep_until(now_ + span); }
    std::size_t keys_left() const {
        return script_.size() - next_key_ + on_wait_.size() - next_on_wait_;
    }

private:
    struct Periodic {
        std::int64_t numerator;
        std::int64_t denominator;
        std::int64_t count;  // periods run so far
        std::int64_t origin_ns;
        std::function<void()> hook;
        console::Nanoseconds due() const {
            return console::Nanoseconds(origin_ns + (count + 1) * numerator / denominator);
        }
    };

    console::KeyQueue& keys_;
    console::Nanoseconds now_{0};
    std::vector<console::ScriptedKey> script_;
    std::size_t next_key_ = 0;
    std::vector<Periodic> periodic_;
    std::vector<console::KeyPress> on_wait_;
    std::size_t next_on_wait_ = 0;
};

}  // namespace backends::headless
