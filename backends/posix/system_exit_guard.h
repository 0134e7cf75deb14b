#pragma once
// The last resort of the program's end: once an end has begun (a quit request, or the presenter
// done), the process is gone within a bounded time even when a step of the end hangs (SDL
// blocking in the X server, an audio device that never returns, a terminal that takes no
// output). Its own thread watches; main() makes it first and keeps it to the end.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "console/keys/key_queue.h"

namespace backends::posix {

// From a quit request to the end of the process, at most.
inline constexpr std::chrono::milliseconds quit_bound{2000};
// From the presenter's end (its shutdown steps done: file closed, tones stopped, terminal given
// back) to the end of the process: the window, the audio device and SDL get this long.
inline constexpr std::chrono::milliseconds teardown_bound{50};

class ExitGuard {
public:
    // Watches `keys` for the quit request. Throws std::system_error when no thread can start.
    explicit ExitGuard(console::KeyQueue& keys);
    ~ExitGuard();  // the process ended in time: the watch stops
    ExitGuard(const ExitGuard&) = delete;
    ExitGuard& operator=(const ExitGuard&) = delete;

    // Presenter thread, as its last step: the status the process ends with, whatever comes.
    void presenter_ended(int status);
    // Any thread: waits up to `bound` for presenter_ended; true when it came.
    bool wait_for_presenter(std::chrono::milliseconds bound);
    // The status to end with should the guard have to end the process (1 once the display was
    // lost, whatever the presenter says), and the line for the standard error (static text,
    // ended by a line feed), said once by whoever ends the process.
    void force_status(int status, const char* final_words);
    // Writes the final words, once, whoever asks first. Any thread.
    void say_final_words();

private:
    void watch(std::stop_token stop);

    console::KeyQueue& keys_;
    // Guarded by `mutex_`; written by the presenter thread and the main thread.
    std::mutex mutex_;
    std::condition_variable changed_;
    bool presenter_done_ = false;
    int status_ = 0;
    bool status_forced_ = false;
    std::atomic<const char*> final_words_{nullptr};
    std::atomic<bool> words_said_{false};
    std::jthread watcher_;  // last: starts once the rest is ready
};

}  // namespace backends::posix
