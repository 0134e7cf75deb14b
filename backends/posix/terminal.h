#pragma once
// The process around the program: its standard output for the fatal report, the terminal it was
// started from (the report's key prompt, clearing it before the screen opens and after it
// closes). Used on the presenter thread.

#include "console/keys/key_queue.h"
#include "console/terminal_port.h"

namespace backends::posix {

class ProcessTerminal final : public console::TerminalPort {
public:
    // A quit request in `keys` (SIGINT, SIGTERM) ends the wait for a terminal key.
    explicit ProcessTerminal(console::KeyQueue& keys) : keys_(keys) {}
    void write_output(std::string_view text) override;
    bool input_and_output_are_terminals() override;
    void begin_silent_input() override;
    void end_silent_input() override;
    void discard_typed_keys() override;
    void wait_for_terminal_key() override;

private:
    console::KeyQueue& keys_;
};

// Puts the terminal's settings back as they were before begin_silent_input, if it is in force.
// Async-signal-safe: the handlers of the signals that end the program call it, any thread.
void restore_terminal_settings();
// Clears the terminal and homes its cursor, only when the standard output is one.
void clear_terminal_if_tty();
// The terminal bell, only when the standard output is a terminal.
void ring_terminal_bell();

}  // namespace backends::posix
