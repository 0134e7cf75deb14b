// The video writer linked in: for the tests and benchmarks, which have no module beside them.

#include "render/video_output.h"
#include "render/video_writer.h"

namespace render {

std::unique_ptr<VideoOutput> make_video_output(const VideoSettings& settings) {
    return std::make_unique<VideoRecording>(settings.path, settings.kind, settings.scale,
                                            settings.fps, settings.captions);
}

}  // namespace render
