#pragma once
// The delay unit and the pause, on the presenter's clock. Presenter thread.

#include "presenter/presenter.h"

namespace presenter {

// One delay unit at the current speed: floor(5,000,000 / speed) counting steps of 4 µs each,
// slept on the clock. Keys pressed meanwhile stay queued.
void char_delay(Presenter& presenter);
// Up to 20 delay units, ended early by a key, which is taken and discarded.
void pause(Presenter& presenter);

}  // namespace presenter
