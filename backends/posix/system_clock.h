#pragma once
// The real clock: sleeps on the monotonic clock and waits on the key queue's condition, so an
// idle presenter costs no CPU. Used on the presenter thread of the real program.

#include "console/clock.h"
#include "console/keys/key_queue.h"
#include "console/screen/screen_port.h"

namespace backends::posix {

class SystemClock final : public console::Clock {
public:
    explicit SystemClock(console::KeyQueue& keys) : keys_(keys) {}
    // `screen` is told before every wait (ScreenPort::presenter_waits).
    SystemClock(console::KeyQueue& keys, console::ScreenPort& screen)
        : keys_(keys), screen_(&screen) {}
    console::Nanoseconds now() override;
    void sleep_until(console::Nanoseconds deadline) override;
    void wait_for_key() override;

private:
    console::KeyQueue& keys_;
    console::ScreenPort* screen_ = nullptr;
};

}  // namespace backends::posix
