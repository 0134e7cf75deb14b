#pragma once
// SIGINT, SIGTERM and SIGHUP end the program the orderly way: a thread of their own waits for them
// and asks the presenter to end (through the key queue) and wakes the window loop. main() blocks
// the three signals before it starts any thread, so no other thread is ever interrupted by them.

#include <functional>
#include <thread>

#include "console/keys/key_queue.h"

namespace backends::posix {

// In the main thread before any other thread starts: every thread inherits the mask.
void block_quit_signals();

// Every other signal that ends the program keeps its meaning (and so the exit status tells it),
// but first the terminal's settings are put back (raw mode at the fatal end's key prompt).
// SIGPIPE is ignored: a standard output whose reader has gone is a failing write like any
// other. In the main thread, at the start.
void handle_ending_signals();

class QuitSignalThread {
public:
    // `after_request` runs on the signal thread after each quit request (wakes the window).
    QuitSignalThread(console::KeyQueue& keys, std::function<void()> after_request);
    ~QuitSignalThread();  // stops and joins the thread
    QuitSignalThread(const QuitSignalThread&) = delete;
    QuitSignalThread& operator=(const QuitSignalThread&) = delete;

private:
    std::jthread thread_;
};

}  // namespace backends::posix
