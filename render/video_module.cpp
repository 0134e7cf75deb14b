// The entry of the video writer's module (sunvarolmi-video.so), which the renderer loads for a
// video. Everything else it uses of the program (the output files' bookkeeping, the run's
// language) it takes from the renderer itself, so both see the same.

#include <exception>
#include <new>

#include "render/video_output.h"
#include "render/video_writer.h"

extern "C" [[gnu::visibility("default")]] render::VideoOutput* sunvarolmi_make_video(
    const render::VideoSettings& settings, std::string& reason) {
    try {
        return new render::VideoRecording(settings.path, settings.kind, settings.scale,
                                          settings.fps, settings.captions);
    } catch (const std::bad_alloc&) {
        reason = "out of memory";
    } catch (const std::exception& error) {
        reason = error.what();
    }
    return nullptr;
}
