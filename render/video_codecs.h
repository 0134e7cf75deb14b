#pragma once
// The insides of a VideoRecording, shared by its files: the container and the video track
// (video_writer.cpp), the subtitle track (video_subtitles.cpp) and the sound track with the
// thread that feeds it (video_sound.cpp). The sound thread writes to the file only under
// `write_lock`, and reaches its queue only under the sound track's `lock`.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libswresample/swresample.h>
}

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "render/packet_order.h"
#include "render/video_writer.h"

namespace render {

// The picture's encoder and stream, and where the frames stand (video_writer.cpp); on the
// presenter's thread.
struct VideoTrack {
    AVCodecContext* encoder = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;      // the current picture in the encoder's format
    AVPacket* packet = nullptr;    // the picture's (then the subtitles')
    std::int64_t frames_due = 0;   // frame moments passed
    std::int64_t frames_sent = 0;  // frames given to the encoder
    std::int64_t last_frame_sent = -1;
    bool stale = true;  // the picture may have changed since the frame was drawn
    bool constant_frame_rate = false;
    bool converted_once = false;
    // The 16 colours in the encoder's terms, as swscale converts them.
    std::array<std::uint8_t, 16> luma{}, blue_difference{}, red_difference{};
    std::unique_ptr<console::Picture> converted;  // the picture the frame holds now
};

// The sound's encoder and stream, and the thread that feeds it (video_sound.cpp). The sound is
// encoded on a thread of its own; its queue is reached only under `lock`. A piece holds
// samples, or stands for `silent` samples of silence.
struct SoundTrack {
    struct Piece {
        std::vector<std::int16_t> samples;
        std::int64_t silent = 0;
    };
    AVCodecContext* encoder = nullptr;
    AVStream* stream = nullptr;
    SwrContext* resampler = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;       // the sound thread's
    AVPacket* last_packet = nullptr;  // the sound thread's last packet written, on its timeline
    std::int64_t packets_written = 0;
    std::int64_t left_out = 0;    // samples of silence written as copies, not encoded
    AVAudioFifo* fifo = nullptr;  // samples waiting for a whole encoder frame
    std::int64_t samples_sent = 0;
    std::int64_t samples_taken = 0;

    std::mutex lock;
    std::condition_variable waiting;
    std::condition_variable room;
    std::deque<Piece> queue;
    std::size_t samples_waiting = 0;
    bool ended = false;
    std::exception_ptr failure;
    std::thread thread;
};

// The captions' encoder and stream, and the cues (video_subtitles.cpp); written with the file.
struct SubtitleTrack {
    AVCodecContext* encoder = nullptr;
    AVStream* stream = nullptr;
    std::vector<Cue> cues;
};

struct VideoRecording::Codecs {
    std::string path;
    std::string temporary;
    int scale = 2;
    int fps = 30;
    bool finished = false;
    bool live = false;  // a stream or a playlist, written as it comes
    bool header_written = false;
    VideoKind kind = VideoKind::mp4;
    // An open or a write that the server holds up gives up at this moment.
    std::chrono::steady_clock::time_point give_up_at = std::chrono::steady_clock::time_point::max();

    AVFormatContext* format = nullptr;
    VideoTrack video;
    SoundTrack sound;
    SubtitleTrack subtitle;
    std::vector<PageStart> chapters;
    std::string chapter_title;  // %s: the page number

    // Packets reach the file under the lock, in their time's order whatever either thread's
    // pace.
    static constexpr int picture_lane = 0;
    static constexpr int sound_lane = 1;
    std::mutex write_lock;
    std::unique_ptr<PacketOrder> order;  // made once the header has set the streams' time bases

    [[noreturn]] void fail(const std::string& what, int error) const;
    [[noreturn]] void fail(const std::string& what) const;
    void check(int result, const char* what) const;
    ~Codecs();
    void open(VideoKind kind, bool captions);
    // Opens `context` with `options` and makes its stream, with the encoder's parameters and
    // time base; `what` names it in the reason ("the video encoder").
    AVStream* open_encoder(AVCodecContext* context, const AVCodec* codec, AVDictionary** options,
                           const char* what);
    // Writes out what the encoder has ready; `frame` null drains it.
    void send(AVCodecContext* context, AVStream* stream, AVFrame* frame);

    // The live streams and playlists (video_live.cpp): the container, the options of its
    // header, its output opened; what an unfinished playlist leaves goes.
    void make_live_container();
    void live_header_options(AVDictionary** options) const;
    void open_live_output();
    void remove_live_files() const;

    // The picture (video_writer.cpp).
    void open_video(bool h264);
    // Each colour as a 2x2 square, converted by swscale, gives its luma and chroma.
    void colours_through_swscale();
    // Redraws the frame's rows whose picture rows changed since the last conversion. Each
    // chroma sample is the mean of the pixels it covers: at an even scale, exactly one.
    // Returns whether anything changed.
    bool convert(const console::Picture& picture);
    // The frames whose moments fall before `to`, all showing `picture`.
    // A frame that would repeat the one before is left out: the one before stays on until the
    // next frame's moment, so every moment still shows its picture, and the encoder's work goes
    // to the frames that change.
    // However long the stretch, only its first moment can bring a new frame.
    void frames_until(console::Nanoseconds to, const console::Picture& picture);
    void send_frame(std::int64_t index);
    // The last moment's frame, repeated when left out, so that the video lasts to its end.
    void close_frames();
    // The pages as the container's chapters, in microseconds; the muxers write them with the
    // trailer. The context frees them.
    void write_chapters(console::Nanoseconds end);

    // The subtitle track (video_subtitles.cpp).
    // The encoders are opened for the stream's parameters (mov_text's sample description); they
    // want the ASS format's header for it.
    void open_subtitles(bool mp4);
    // The cues as packets of the subtitle track, in milliseconds. WebVTT cues may overlap; a
    // mov_text sample stands until the next one, so there each stretch between two cue
    // boundaries is one sample holding every line shown then, one under the other.
    void write_subtitles();

    // The sound (video_sound.cpp).
    void open_audio(bool mp4);
    void start_sound();
    // Waits while the sound thread is far behind, so the samples waiting stay few.
    void queue_sound(std::span<const std::int16_t> samples);
    void queue_silence(std::int64_t samples);
    // Lets the sound thread finish what it was given; rethrows what stopped it.
    void end_sound();
    void take_sound(std::span<const std::int16_t> samples);
    void take_zeros(std::int64_t count);
    // A silence costs the encoder a few frames whatever its length: the whole frames between
    // the settling ones are copies of the last packet, which holds silence only by then, on
    // the timeline after it; the encoder never sees them.
    void take_silence(std::int64_t count);
    void write_silent_copies(std::int64_t copies);
    void encode_sound(bool flush);
};

}  // namespace render
