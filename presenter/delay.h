#pragma once
// The delay unit, the pause and the prompts' wait for a key, on the presenter's clock. Called by
// the page loop, the handlers and the line typist on the presenter thread.

#include <string>

#include "presenter/presenter.h"

namespace presenter {

// One delay unit at the current speed: floor(5,000,000 / speed) counting steps of 4 µs each,
// slept on the clock. Keys pressed meanwhile stay queued.
void char_delay(Presenter& presenter);
// The next key result (poll_key's), told to the key log when there is one. Never waits.
std::string take_key(Presenter& presenter);
// Up to 20 delay units, ended early by a key, which is taken and discarded.
void pause(Presenter& presenter);
// The next non-empty key result; idles on the clock while no press is queued ("poll without
// delay" at the prompts, at no CPU cost).
std::string wait_for_prompt_key(Presenter& presenter);

}  // namespace presenter
