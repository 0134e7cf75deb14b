#pragma once
// poll_key: turns the oldest key press of the queue into the program's key result. Called on the
// presenter thread.

#include <string>

#include "console/keys/key_queue.h"

namespace console {

// "" when no key is waiting; one character; or the character 0 followed by a scan code
// character (e.g. "\0K" for the left arrow). Never waits.
std::string poll_key(KeyQueue& queue);
// The same, with the Pause key given as its own result ("\0E") when `with_pause`: a person's
// presentation holds on it, while the classic run never sees it.
std::string poll_key(KeyQueue& queue, bool with_pause);

}  // namespace console
