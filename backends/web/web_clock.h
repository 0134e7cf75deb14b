#pragma once
// The presenter's clock in a browser page: its sleeps and key waits hand the browser's main
// thread back to the page (Asyncify unwinds the presenter and rewinds it when the timer or the
// key comes), so the page paints, takes keys and plays sound meanwhile, and a prompt costs
// nothing while it waits. Called on the presenter's side of the main thread; the page's key
// handler calls wake_key_wait.

#include <functional>

#include "console/clock.h"
#include "console/keys/key_queue.h"

namespace backends::web {

class WebClock final : public console::Clock {
public:
    explicit WebClock(console::KeyQueue& keys) : keys_(keys) {}

    // Run before every wait, e.g. to let the sound start for clicks just queued; `key_wait`
    // true before a wait for a key, false before a sleep.
    std::function<void(bool key_wait)> before_wait;

    console::Nanoseconds now() override;
    void sleep_until(console::Nanoseconds deadline) override;
    void wait_for_key() override;

    // A press was pushed or the end requested: a waiting wait_for_key looks again.
    static void wake_key_wait();

private:
    console::KeyQueue& keys_;
};

}  // namespace backends::web
