#pragma once
// The video of a presentation through FFmpeg's libraries: MP4 (H.264 and AAC) or WebM (VP9 and
// Opus), frames at the moments k/fps showing the picture of that moment (a frame that would
// repeat the one before is left out, the one before standing until the next), and the tone
// output at 48 kHz. Chroma is kept at a quarter (4:2:0, what every player plays): at a scale of 2
// or more each chroma sample covers one pixel of the picture exactly, so no colour bleeds. The
// encoders run on a fixed number of threads with fixed options, so every run gives the same frames.
// Each page is a chapter; asked for, the captions are a subtitle track. Runs on the presenter's
// thread as its recording.

#include <memory>
#include <string>
#include <vector>

#include "render/captions.h"
#include "render/page_range.h"
#include "render/recording_clock.h"
#include "render/video_output.h"

namespace render {

// The files, and the live streams: FLV to an rtmp:// server, MPEG-TS to an srt:// one, an HLS
// playlist with its MPEG-TS segments (H.264 and AAC in each), written as they come.

class VideoRecording final : public VideoOutput {
public:
    // Opens the temporary file (a stream: its server, or the playlist's first segment) and the
    // encoders; throws std::runtime_error with a one-line reason when either can't be had.
    // `captions`: with a subtitle track (mov_text in MP4, WebVTT in WebM) for set_captions.
    VideoRecording(const std::string& path, VideoKind kind, int scale, int fps,
                   bool captions = false);
    ~VideoRecording() override;

    void show(console::Nanoseconds from, console::Nanoseconds to, const console::Picture& picture,
              bool changed) override;
    void sound(std::span<const std::int16_t> samples) override;
    void silence(std::int64_t samples) override;
    bool wants_sound() const override { return true; }
    void prompt(const console::Picture&, bool) override {}
    // Every frame on the grid is sent, none left out (for video editors).
    void set_constant_frame_rate(bool constant) override;
    // One chapter a page, "Page N" from its start to the next one's (or the end), written with
    // the file; `title` is the chapter's title with %s for the page number.
    void set_chapters(std::vector<PageStart> starts, std::string title = "Page %s") override;
    // The cues of the subtitle track, written with the file.
    void set_captions(std::vector<Cue> cues) override;
    // Fills the video up to `end`, drains the encoders, writes the trailer and puts the file
    // under its name (a stream ends; a playlist is marked as ended).
    void finish(console::Nanoseconds end) override;

    struct Codecs;

private:
    std::unique_ptr<Codecs> codecs_;
};

}  // namespace render
