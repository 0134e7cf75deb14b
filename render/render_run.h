#pragma once
// One run of the renderer: the presenter on the recording clock, with the headless display and
// tones, writing the output the options ask for. Runs on the calling (main) thread; page
// pictures are compressed on two threads of their own, video on the encoder's threads.

#include <string>

#include "render/render_options.h"

namespace render {

// What a bad input or a failed write comes back as: the one-line reason and the exit status
// (2: the input or the OUTPUT can't be used; 1: writing failed on the way).
struct RenderFailure {
    std::string reason;
    int status = 1;
};

// Writes the output; throws RenderFailure. `progress`: a progress line on standard error.
void run_render(const RenderOptions& options, bool progress);

}  // namespace render
