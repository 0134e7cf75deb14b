#pragma once
// A video's writer as the renderer's run sees it: an output recording that takes chapters and
// captions. The writer itself (render/video_writer.h) is FFmpeg's, and the renderer loads it
// only for a video (render/video_loader.cpp): its libraries take longer to bind at a process's
// start than a run of a hundred page pictures takes to type, so a run of pages or a GIF never
// loads them. Tests and benchmarks link it in directly (render/video_direct.cpp). Made and used
// on the presenter's thread.

#include <memory>
#include <string>
#include <vector>

#include "render/captions.h"
#include "render/page_range.h"
#include "render/recording.h"

namespace render {

enum class VideoKind { mp4, webm, rtmp, srt, hls };

class VideoOutput : public OutputRecording {
public:
    // Every frame of --fps, none left out however still the picture.
    virtual void set_constant_frame_rate(bool constant) = 0;
    // A chapter a page, `title` with the page's number as its %s.
    virtual void set_chapters(std::vector<PageStart> starts, std::string title = "Page %s") = 0;
    virtual void set_captions(std::vector<Cue> cues) = 0;
};

struct VideoSettings {
    std::string path;
    VideoKind kind = VideoKind::mp4;
    int scale = 2;
    int fps = 30;
    bool captions = false;  // with a subtitle track for set_captions
};

// Opens the video's temporary file and encoders; throws std::runtime_error with a one-line
// reason when they can't be had (the writer's module missing too).
std::unique_ptr<VideoOutput> make_video_output(const VideoSettings& settings);

// The module's one entry, looked up by name: a VideoRecording made with `settings`, or a null
// one with `reason` set.
using MakeVideoEntry = VideoOutput* (*)(const VideoSettings& settings, std::string& reason);
inline constexpr const char* video_module_entry = "sunvarolmi_make_video";
inline constexpr const char* video_module_name = "sunvarolmi-video.so";

}  // namespace render
