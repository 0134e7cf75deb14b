#pragma once
// The process around the program: its standard output (for the fatal report) and the terminal
// it was started from (for the report's key prompt). Implemented by backends/posix/terminal (the
// real process) and by tests. Called on the presenter thread only.

#include <string_view>

namespace console {

class TerminalPort {
public:
    virtual ~TerminalPort() = default;
    virtual void write_output(std::string_view text) = 0;  // to the standard output, unbuffered
    virtual bool input_and_output_are_terminals() = 0;
    // From here on keys typed on the terminal are taken one by one and not shown (raw mode),
    // until end_silent_input; both do nothing where the input is no terminal (and so, by
    // default, for a process without one).
    virtual void begin_silent_input() {}
    virtual void end_silent_input() {}
    virtual void discard_typed_keys() = 0;     // drops what was typed on the terminal so far
    virtual void wait_for_terminal_key() = 0;  // one key, not echoed
};

}  // namespace console
