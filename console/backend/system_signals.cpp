#include "console/backend/system_signals.h"

#include <pthread.h>
#include <signal.h>

#include <utility>

namespace console {
namespace {

// The thread's own stop call: a signal that nothing else sends, so sigwait needs no timeout.
constexpr int stop_signal = SIGUSR1;

sigset_t waited_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, stop_signal);
    return set;
}

// The signals are blocked here too, before the thread starts, so that it inherits the mask even
// when main() forgot: an unblocked stop signal would end the process.
std::jthread start_signal_thread(KeyQueue& keys, std::function<void()> after_request) {
    block_quit_signals();
    return std::jthread([&keys, after = std::move(after_request)](std::stop_token stop) {
        const sigset_t set = waited_signals();
        while (!stop.stop_requested()) {
            int signal_number = 0;
            if (sigwait(&set, &signal_number) != 0) continue;
            if (signal_number == stop_signal) continue;  // the loop test decides
            request_quit(keys);
            if (after) after();
        }
    });
}

}  // namespace

void block_quit_signals() {
    const sigset_t set = waited_signals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

QuitSignalThread::QuitSignalThread(KeyQueue& keys, std::function<void()> after_request)
    : thread_(start_signal_thread(keys, std::move(after_request))) {}

QuitSignalThread::~QuitSignalThread() {
    thread_.request_stop();
    pthread_kill(thread_.native_handle(), stop_signal);
    thread_.join();
}

}  // namespace console
