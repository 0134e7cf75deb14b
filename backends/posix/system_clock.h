#pragma once
// The real clock: sleeps on the monotonic clock and waits on the key queue's condition, so an
// idle presenter costs no CPU. Used on the presenter thread of the real program.

#include "console/clock.h"
#include "console/keys/key_queue.h"
#include "console/screen/screen_port.h"

namespace console {

class SystemClock final : public Clock {
public:
    explicit SystemClock(KeyQueue& keys) : keys_(keys) {}
    // `screen` is told before every wait (ScreenPort::presenter_waits).
    SystemClock(KeyQueue& keys, ScreenPort& screen) : keys_(keys), screen_(&screen) {}
    Nanoseconds now() override;
    void sleep_until(Nanoseconds deadline) override;
    void wait_for_key() override;

private:
    KeyQueue& keys_;
    ScreenPort* screen_ = nullptr;
};

}  // namespace console
