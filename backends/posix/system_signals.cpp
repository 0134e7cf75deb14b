#include "backends/posix/system_signals.h"

#include <pthread.h>
#include <signal.h>

#include <array>
#include <utility>

#include "backends/posix/terminal.h"

namespace backends::posix {
namespace {

// Signals whose default action ends the process, besides SIGINT, SIGTERM and SIGHUP (the quit
// request) and SIGKILL. The faults are raised by the kernel at the failing instruction.
constexpr std::array ending_signals = {SIGQUIT, SIGABRT, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                                       SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,  SIGSYS,    SIGTRAP,
                                       SIGSEGV, SIGBUS,  SIGFPE,  SIGILL};
constexpr std::array fault_signals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};
constexpr int signal_slots = 65;
// What each signal did before: a sanitizer's report or the default action.
std::array<struct sigaction, signal_slots> earlier_actions{};

bool is_fault(int signal_number) {
    for (int fault : fault_signals) {
        if (fault == signal_number) return true;
    }
    return false;
}

// Only async-signal-safe calls. The earlier action comes back, then takes the signal: a fault
// the kernel raised happens again as the handler returns; a signal that was sent is raised
// anew, and arrives when the handler returns (it is blocked while the handler runs).
void restore_then_end(int signal_number, siginfo_t* info, void*) {
    restore_terminal_settings();
    sigaction(signal_number, &earlier_actions[static_cast<std::size_t>(signal_number)], nullptr);
    const bool refaults = is_fault(signal_number) && info != nullptr && info->si_code > 0;
    if (!refaults) raise(signal_number);
}

// The thread's own stop call: a signal that nothing else sends, so sigwait needs no timeout.
constexpr int stop_signal = SIGUSR1;

sigset_t waited_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    // A closed terminal ends a talk as Ctrl+C does: the recording gets its closing ESC. One that
    // whoever started the program ignores (nohup) never arrives.
    sigaddset(&set, SIGHUP);
    sigaddset(&set, stop_signal);
    return set;
}

// The signals are blocked here too, before the thread starts, so that it inherits the mask even
// when main() forgot: an unblocked stop signal would end the process.
std::jthread start_signal_thread(console::KeyQueue& keys, std::function<void()> after_request) {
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

void handle_ending_signals() {
    signal(SIGPIPE, SIG_IGN);
    for (int signal_number : ending_signals) {
        struct sigaction action {};
        action.sa_sigaction = restore_then_end;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;  // a stack overflow still restores
        sigemptyset(&action.sa_mask);
        struct sigaction& earlier = earlier_actions[static_cast<std::size_t>(signal_number)];
        sigaction(signal_number, nullptr, &earlier);
        // A signal ignored by whoever started the program stays ignored.
        if (earlier.sa_handler == SIG_IGN) continue;
        sigaction(signal_number, &action, nullptr);
    }
}

void block_quit_signals() {
    const sigset_t set = waited_signals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

QuitSignalThread::QuitSignalThread(console::KeyQueue& keys, std::function<void()> after_request)
    : thread_(start_signal_thread(keys, std::move(after_request))) {}

QuitSignalThread::~QuitSignalThread() {
    thread_.request_stop();
    pthread_kill(thread_.native_handle(), stop_signal);
    thread_.join();
}

}  // namespace backends::posix
