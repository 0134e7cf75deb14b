#pragma once
// Which extended key presses (character code 0 and a scan code) give the program a key result:
// the one table poll_key filters by and the keyboard backends' translation keeps clear of. Pure;
// called on the presenter thread (poll_key) and on the backends' event threads.

#include <cstdint>

namespace console {

// True when character code 0 followed by `code` is a key result; poll_key drops every other
// extended press. Code 0 (Ctrl-Break) is none.
bool is_extended_result(std::uint8_t code);

}  // namespace console
