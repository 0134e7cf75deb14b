#include "backends/posix/terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string_view>

namespace backends::posix {
namespace {

constexpr std::string_view clear_and_home = "\x1b[H\x1b[2J";
constexpr std::string_view bell = "\a";
// How often the key wait looks for a quit request; the wait itself sleeps in poll.
constexpr int quit_check_ms = 100;

// The terminal's settings from before raw mode, for end_silent_input and for an end that comes
// while raw mode is on (a signal, the exit guard). Written before `raw_mode_on` is set.
termios settings_before_raw{};
std::atomic<bool> raw_mode_on{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read in signal handlers");

void write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return;  // nowhere to report a failing standard output
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

void ProcessTerminal::write_output(std::string_view text) { write_all(STDOUT_FILENO, text); }

bool ProcessTerminal::input_and_output_are_terminals() {
    return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1;
}

void ProcessTerminal::discard_typed_keys() {
    if (::isatty(STDIN_FILENO) == 1) ::tcflush(STDIN_FILENO, TCIFLUSH);
}

void ProcessTerminal::begin_silent_input() {
    if (raw_mode_on.load()) return;
    termios saved{};
    if (::tcgetattr(STDIN_FILENO, &saved) != 0) return;  // no terminal
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    settings_before_raw = saved;
    raw_mode_on.store(true);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

void ProcessTerminal::end_silent_input() { restore_terminal_settings(); }

void ProcessTerminal::wait_for_terminal_key() {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    while (!console::quit_requested(keys_)) {
        const int ready = ::poll(&input, 1, quit_check_ms);
        if (ready < 0 && errno != EINTR) break;
        if (ready > 0) {
            char key = 0;
            // End of input or an error ends the wait as a key would.
            [[maybe_unused]] const ssize_t taken = ::read(STDIN_FILENO, &key, 1);
            break;
        }
    }
}

void restore_terminal_settings() {
    if (raw_mode_on.exchange(false)) ::tcsetattr(STDIN_FILENO, TCSANOW, &settings_before_raw);
}

void clear_terminal_if_tty() {
    if (::isatty(STDOUT_FILENO) == 1) write_all(STDOUT_FILENO, clear_and_home);
}

void ring_terminal_bell() {
    if (::isatty(STDOUT_FILENO) == 1) write_all(STDOUT_FILENO, bell);
}

}  // namespace backends::posix
