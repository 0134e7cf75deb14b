#include "render/video_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "console/colours.h"
#include "output/output_file.h"

namespace render {
namespace {

// Fixed, whatever the machine has: the encoders' output depends on their thread count.
constexpr int encoder_threads = 2;
constexpr std::int64_t audio_bit_rate = 96'000;
constexpr std::int64_t nanoseconds_per_second = 1'000'000'000;
// Samples waiting for the sound thread at most (ten seconds): the presenter waits beyond it.
constexpr std::size_t most_waiting_samples = 10 * sound_rate;
constexpr std::size_t samples_per_piece = 16384;
// Silent encoder frames fed on either side of a long silence's copied packets, so that every
// packet near the seams holds silence only (the encoders look a frame or two ahead and back).
constexpr std::int64_t settling_frames = 8;

// The frame moments k/fps before `to`: k * 10^9 < to * fps, counted without overflow.
std::int64_t moments_before(console::Nanoseconds to, int fps) {
    const std::int64_t seconds = to.count() / nanoseconds_per_second;
    const std::int64_t rest = to.count() % nanoseconds_per_second;
    return seconds * fps + (rest * fps + nanoseconds_per_second - 1) / nanoseconds_per_second;
}

std::string av_reason(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

}  // namespace

struct VideoRecording::Codecs {
    std::string path;
    std::string temporary;
    int scale = 2;
    int fps = 30;
    bool finished = false;

    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* video_stream = nullptr;
    AVStream* audio_stream = nullptr;
    SwrContext* resampler = nullptr;
    AVFrame* picture_frame = nullptr;  // the current picture in the encoder's format
    AVFrame* sound_frame = nullptr;
    AVPacket* packet = nullptr;        // the video's, on the presenter's thread
    AVPacket* sound_packet = nullptr;  // the sound thread's
    AVPacket* last_sound = nullptr;    // the sound thread's last packet written, on its timeline
    std::int64_t sound_packets_written = 0;
    std::int64_t sound_left_out = 0;  // samples of silence written as copies, not encoded
    AVAudioFifo* fifo = nullptr;      // samples waiting for a whole encoder frame

    std::int64_t frames_due = 0;   // frame moments passed
    std::int64_t frames_sent = 0;  // frames given to the encoder
    std::int64_t last_frame_sent = -1;
    std::int64_t samples_sent = 0;
    std::int64_t samples_taken = 0;
    bool picture_stale = true;
    bool constant_frame_rate = false;
    std::vector<PageStart> chapters;
    AVCodecContext* subtitles = nullptr;
    AVStream* subtitle_stream = nullptr;
    std::vector<Cue> cues;
    bool converted_once = false;
    // The 16 colours in the encoder's terms, as swscale converts them.
    std::array<std::uint8_t, 16> luma{}, blue_difference{}, red_difference{};
    std::unique_ptr<console::Picture> converted;  // the picture the frame holds now

    // The sound is encoded on a thread of its own; packets reach the file under the lock. A
    // piece holds samples, or stands for `silent` samples of silence.
    struct SoundPiece {
        std::vector<std::int16_t> samples;
        std::int64_t silent = 0;
    };
    std::mutex write_lock;
    std::mutex sound_lock;
    std::condition_variable sound_waiting;
    std::condition_variable sound_room;
    std::deque<SoundPiece> sound_queue;
    std::size_t samples_waiting = 0;
    bool sound_ended = false;
    std::exception_ptr sound_failure;
    std::thread sound_thread;

    [[noreturn]] void fail(const std::string& what, int error) const {
        throw std::runtime_error(path + ": " + what + ": " + av_reason(error));
    }
    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error(path + ": " + what);
    }
    void check(int result, const char* what) const {
        if (result < 0) fail(what, result);
    }

    ~Codecs() {
        if (!finished) {
            std::lock_guard lock(sound_lock);
            sound_queue.clear();  // abandoned: no point encoding the rest
        }
        end_sound();
        if (format && format->pb) avio_closep(&format->pb);
        if (!finished && !temporary.empty()) {
            std::remove(temporary.c_str());
            output::forget_temporary_name(temporary);
        }
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        avcodec_free_context(&subtitles);
        avformat_free_context(format);
        swr_free(&resampler);
        av_frame_free(&picture_frame);
        av_frame_free(&sound_frame);
        av_packet_free(&packet);
        av_packet_free(&sound_packet);
        av_packet_free(&last_sound);
        if (fifo) av_audio_fifo_free(fifo);
    }

    void open(VideoKind kind, bool captions) {
        const bool mp4 = kind == VideoKind::mp4;
        temporary = output::temporary_name_beside(path);
        check(avformat_alloc_output_context2(&format, nullptr, mp4 ? "mp4" : "webm",
                                             temporary.c_str()),
              "cannot make the container");
        open_video(mp4);
        open_audio(mp4);
        if (captions) open_subtitles(mp4);
        {
            const output::TemporaryFileMaking making;
            check(avio_open(&format->pb, temporary.c_str(), AVIO_FLAG_WRITE), "cannot write");
        }
        AVDictionary* options = nullptr;
        // No wall-clock time or library version in the file, so that runs are alike.
        av_dict_set(&options, "fflags", "+bitexact", 0);
        const int written = avformat_write_header(format, &options);
        av_dict_free(&options);
        check(written, "cannot write");
        packet = av_packet_alloc();
        sound_packet = av_packet_alloc();
        last_sound = av_packet_alloc();
        if (!packet || !sound_packet || !last_sound) fail("out of memory");
    }

    // The encoders take the cues as lines of the ASS format, so they want its header.
    void open_subtitles(bool mp4) {
        static constexpr std::string_view header =
            "[Script Info]\r\nScriptType: v4.00+\r\nPlayResX: 384\r\nPlayResY: 288\r\n\r\n"
            "[V4+ Styles]\r\nFormat: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, "
            "OutlineColour, BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, "
            "Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, "
            "Encoding\r\nStyle: Default,Arial,16,&Hffffff,&Hffffff,&H0,&H0,0,0,0,0,100,100,0,0,1,"
            "1,0,2,10,10,10,0\r\n\r\n[Events]\r\nFormat: Layer, Start, End, Style, Name, "
            "MarginL, MarginR, MarginV, Effect, Text\r\n";
        const AVCodec* codec =
            avcodec_find_encoder(mp4 ? AV_CODEC_ID_MOV_TEXT : AV_CODEC_ID_WEBVTT);
        if (!codec) fail("no subtitle encoder in libavcodec");
        subtitles = avcodec_alloc_context3(codec);
        if (!subtitles) fail("out of memory");
        subtitles->time_base = AVRational{1, 1000};
        subtitles->subtitle_header = static_cast<std::uint8_t*>(av_mallocz(header.size() + 1));
        if (!subtitles->subtitle_header) fail("out of memory");
        std::memcpy(subtitles->subtitle_header, header.data(), header.size());
        subtitles->subtitle_header_size = static_cast<int>(header.size());
        if (format->oformat->flags & AVFMT_GLOBALHEADER) {
            subtitles->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        check(avcodec_open2(subtitles, codec, nullptr), "cannot start the subtitle encoder");
        subtitle_stream = avformat_new_stream(format, nullptr);
        if (!subtitle_stream) fail("out of memory");
        check(avcodec_parameters_from_context(subtitle_stream->codecpar, subtitles),
              "cannot start the subtitle encoder");
        subtitle_stream->time_base = subtitles->time_base;
    }

    // The cues as packets of the subtitle track, in milliseconds. WebVTT cues may overlap; a
    // mov_text sample stands until the next one, so there each stretch between two cue
    // boundaries is one sample holding every line shown then, one under the other.
    void write_subtitles() {
        if (!subtitles) return;
        constexpr std::int64_t nanoseconds_per_millisecond = 1'000'000;
        struct Stretch {
            std::int64_t start, end;
            std::string text;
        };
        // ASS reads braces and backslashes as its own markup.
        const auto plain = [](std::string text) {
            for (char& c : text) {
                if (c == '{') c = '(';
                if (c == '}') c = ')';
                if (c == '\\') c = '/';
            }
            return text;
        };
        std::vector<Stretch> stretches;
        if (subtitles->codec_id == AV_CODEC_ID_MOV_TEXT) {
            std::vector<std::int64_t> bounds;
            for (const Cue& cue : cues) {
                bounds.push_back(cue.start.count() / nanoseconds_per_millisecond);
                bounds.push_back(cue.end.count() / nanoseconds_per_millisecond);
            }
            std::sort(bounds.begin(), bounds.end());
            bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
            for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
                std::string text;
                for (const Cue& cue : cues) {
                    const std::int64_t start = cue.start.count() / nanoseconds_per_millisecond;
                    const std::int64_t end = cue.end.count() / nanoseconds_per_millisecond;
                    if (start > bounds[i] || end < bounds[i + 1]) continue;
                    if (!text.empty()) text += "\\N";
                    text += plain(cue.plain);
                }
                if (!text.empty()) stretches.push_back({bounds[i], bounds[i + 1], text});
            }
        } else {
            for (const Cue& cue : cues) {
                stretches.push_back({cue.start.count() / nanoseconds_per_millisecond,
                                     cue.end.count() / nanoseconds_per_millisecond,
                                     plain(cue.plain)});
            }
        }
        std::vector<std::uint8_t> buffer;
        for (const Stretch& stretch : stretches) {
            if (stretch.end <= stretch.start) continue;
            std::string line = "0,0,Default,,0,0,0,," + stretch.text;
            AVSubtitleRect rect{};
            rect.type = SUBTITLE_ASS;
            rect.ass = line.data();
            AVSubtitleRect* rects[] = {&rect};
            AVSubtitle subtitle{};
            subtitle.num_rects = 1;
            subtitle.rects = rects;
            subtitle.start_display_time = 0;
            subtitle.end_display_time = static_cast<std::uint32_t>(stretch.end - stretch.start);
            subtitle.pts = av_rescale_q(stretch.start, AVRational{1, 1000}, AV_TIME_BASE_Q);
            buffer.assign(line.size() * 2 + 1024, 0);
            const int size = avcodec_encode_subtitle(subtitles, buffer.data(),
                                                     static_cast<int>(buffer.size()), &subtitle);
            if (size < 0) fail("cannot encode", size);
            check(av_new_packet(packet, size), "out of memory");
            std::memcpy(packet->data, buffer.data(), static_cast<std::size_t>(size));
            packet->pts = stretch.start;
            packet->dts = stretch.start;
            packet->duration = stretch.end - stretch.start;
            av_packet_rescale_ts(packet, subtitles->time_base, subtitle_stream->time_base);
            packet->stream_index = subtitle_stream->index;
            std::lock_guard lock(write_lock);
            const int written = av_interleaved_write_frame(format, packet);
            if (written < 0) fail("cannot write", written);
        }
    }

    void open_video(bool mp4) {
        const AVCodec* codec = avcodec_find_encoder_by_name(mp4 ? "libx264" : "libvpx-vp9");
        if (!codec) fail(std::string("no ") + (mp4 ? "H.264" : "VP9") + " encoder in libavcodec");
        video = avcodec_alloc_context3(codec);
        if (!video) fail("out of memory");
        const int width = console::picture_width * scale;
        const int height = console::picture_height * scale;
        video->width = width;
        video->height = height;
        video->pix_fmt = AV_PIX_FMT_YUV420P;
        video->time_base = AVRational{1, fps};
        video->framerate = AVRational{fps, 1};
        video->gop_size = fps * 10;
        video->thread_count = encoder_threads;
        video->color_range = AVCOL_RANGE_MPEG;
        video->colorspace = AVCOL_SPC_SMPTE170M;
        video->color_primaries = AVCOL_PRI_SMPTE170M;
        video->color_trc = AVCOL_TRC_SMPTE170M;
        video->flags |= AV_CODEC_FLAG_BITEXACT;
        if (format->oformat->flags & AVFMT_GLOBALHEADER) {
            video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        AVDictionary* options = nullptr;
        if (mp4) {
            // A constant quantiser needs no look-ahead analysis of the frames, which is most of
            // the cost of a picture that barely changes from frame to frame.
            av_dict_set(&options, "preset", "ultrafast", 0);
            av_dict_set(&options, "qp", "18", 0);
            // Frame threads only, and no lookahead thread that races the encoder.
            av_dict_set(&options, "x264-params", "sliced-threads=0:sync-lookahead=0", 0);
        } else {
            av_dict_set(&options, "deadline", "realtime", 0);
            av_dict_set(&options, "cpu-used", "8", 0);
            av_dict_set(&options, "crf", "12", 0);
            av_dict_set(&options, "b", "0", 0);
            av_dict_set(&options, "row-mt", "0", 0);
            av_dict_set(&options, "lag-in-frames", "0", 0);
        }
        const int opened = avcodec_open2(video, codec, &options);
        av_dict_free(&options);
        check(opened, "cannot start the video encoder");
        video_stream = avformat_new_stream(format, nullptr);
        if (!video_stream) fail("out of memory");
        video_stream->time_base = video->time_base;
        video_stream->avg_frame_rate = AVRational{fps, 1};
        check(avcodec_parameters_from_context(video_stream->codecpar, video),
              "cannot start the video encoder");

        picture_frame = av_frame_alloc();
        if (!picture_frame) fail("out of memory");
        picture_frame->format = video->pix_fmt;
        picture_frame->width = width;
        picture_frame->height = height;
        check(av_frame_get_buffer(picture_frame, 0), "out of memory");
        colours_through_swscale();
        converted = std::make_unique<console::Picture>();
    }

    // Each colour as a 2x2 square, converted by swscale, gives its luma and chroma.
    void colours_through_swscale() {
        constexpr int count = 16;
        SwsContext* scaler =
            sws_getContext(count * 2, 2, AV_PIX_FMT_PAL8, count * 2, 2, AV_PIX_FMT_YUV420P,
                           SWS_POINT | SWS_BITEXACT, nullptr, nullptr, nullptr);
        if (!scaler) fail("cannot convert the picture");
        sws_setColorspaceDetails(scaler, sws_getCoefficients(SWS_CS_ITU601), 1,
                                 sws_getCoefficients(SWS_CS_ITU601), 0, 0, 1 << 16, 1 << 16);
        std::uint8_t squares[count * 2 * 2];
        for (int x = 0; x < count * 2; ++x)
            squares[x] = squares[count * 2 + x] = std::uint8_t(x / 2);
        std::uint32_t palette[256] = {};
        for (int i = 0; i < count; ++i) {
            const console::Rgb rgb = console::colour_table[static_cast<std::size_t>(i)];
            palette[i] = 0xff000000u | (std::uint32_t{rgb.red} << 16) |
                         (std::uint32_t{rgb.green} << 8) | rgb.blue;
        }
        std::uint8_t y[count * 2 * 2], u[count], v[count];
        const std::uint8_t* source[4] = {squares, reinterpret_cast<std::uint8_t*>(palette), nullptr,
                                         nullptr};
        const int source_strides[4] = {count * 2, 0, 0, 0};
        std::uint8_t* target[4] = {y, u, v, nullptr};
        const int target_strides[4] = {count * 2, count, count, 0};
        sws_scale(scaler, source, source_strides, 0, 2, target, target_strides);
        sws_freeContext(scaler);
        for (int i = 0; i < count; ++i) {
            luma[static_cast<std::size_t>(i)] = y[i * 2];
            blue_difference[static_cast<std::size_t>(i)] = u[i];
            red_difference[static_cast<std::size_t>(i)] = v[i];
        }
    }

    void open_audio(bool mp4) {
        const AVCodec* codec = avcodec_find_encoder_by_name(mp4 ? "aac" : "libopus");
        if (!codec) fail(std::string("no ") + (mp4 ? "AAC" : "Opus") + " encoder in libavcodec");
        audio = avcodec_alloc_context3(codec);
        if (!audio) fail("out of memory");
        audio->sample_rate = static_cast<int>(sound_rate);
        audio->sample_fmt = mp4 ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_S16;
        av_channel_layout_default(&audio->ch_layout, 1);
        audio->bit_rate = audio_bit_rate;
        audio->time_base = AVRational{1, static_cast<int>(sound_rate)};
        audio->thread_count = 1;
        audio->flags |= AV_CODEC_FLAG_BITEXACT;
        if (format->oformat->flags & AVFMT_GLOBALHEADER) {
            audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        AVDictionary* options = nullptr;
        if (mp4) {
            // Square-wave clicks and silence need none of the finer tools, which cost the most.
            av_dict_set(&options, "aac_coder", "fast", 0);
            av_dict_set(&options, "aac_pns", "0", 0);
            av_dict_set(&options, "aac_tns", "0", 0);
            av_dict_set(&options, "aac_is", "0", 0);
        }
        const int opened = avcodec_open2(audio, codec, &options);
        av_dict_free(&options);
        check(opened, "cannot start the sound encoder");
        audio_stream = avformat_new_stream(format, nullptr);
        if (!audio_stream) fail("out of memory");
        audio_stream->time_base = audio->time_base;
        check(avcodec_parameters_from_context(audio_stream->codecpar, audio),
              "cannot start the sound encoder");

        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        check(swr_alloc_set_opts2(&resampler, &audio->ch_layout, audio->sample_fmt,
                                  audio->sample_rate, &mono, AV_SAMPLE_FMT_S16,
                                  static_cast<int>(sound_rate), 0, nullptr),
              "cannot convert the sound");
        check(swr_init(resampler), "cannot convert the sound");
        fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_S16, 1, audio->frame_size * 4);
        if (!fifo) fail("out of memory");
        sound_frame = av_frame_alloc();
        if (!sound_frame) fail("out of memory");
        sound_frame->format = audio->sample_fmt;
        sound_frame->nb_samples = audio->frame_size;
        sound_frame->sample_rate = audio->sample_rate;
        check(av_channel_layout_copy(&sound_frame->ch_layout, &audio->ch_layout), "out of memory");
        check(av_frame_get_buffer(sound_frame, 0), "out of memory");
    }

    // Writes out what the encoder has ready; `frame` null drains it.
    void send(AVCodecContext* context, AVStream* stream, AVFrame* frame) {
        AVPacket* packet = context == audio ? sound_packet : this->packet;
        int result = avcodec_send_frame(context, frame);
        if (result < 0) fail("cannot encode", result);
        for (;;) {
            result = avcodec_receive_packet(context, packet);
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
            if (result < 0) fail("cannot encode", result);
            // A frame lasts until the next one; the last one a frame's time.
            if (packet->duration == 0) packet->duration = 1;
            if (context == audio) {
                // After the silence left out; kept as the copy a later silence repeats.
                packet->pts += sound_left_out;
                packet->dts += sound_left_out;
                av_packet_unref(last_sound);
                if (av_packet_ref(last_sound, packet) < 0) fail("out of memory");
                ++sound_packets_written;
            }
            av_packet_rescale_ts(packet, context->time_base, stream->time_base);
            packet->stream_index = stream->index;
            std::lock_guard lock(write_lock);
            result = av_interleaved_write_frame(format, packet);
            if (result < 0) fail("cannot write", result);
        }
    }

    // Redraws the frame's rows whose picture rows changed since the last conversion. Each
    // chroma sample is the mean of the pixels it covers: at an even scale, exactly one.
    // Returns whether anything changed.
    bool convert(const console::Picture& picture) {
        bool changed = !converted_once;
        check(av_frame_make_writable(picture_frame), "out of memory");
        constexpr int width = console::picture_width;
        for (int row = 0; row < console::picture_height; ++row) {
            const std::uint8_t* now = picture.data() + row * width;
            std::uint8_t* was = converted->data() + row * width;
            if (converted_once && std::memcmp(now, was, width) == 0) continue;
            changed = true;
            std::memcpy(was, now, width);
            for (int copy = 0; copy < scale; ++copy) {
                std::uint8_t* y =
                    picture_frame->data[0] +
                    static_cast<std::ptrdiff_t>(row * scale + copy) * picture_frame->linesize[0];
                for (int x = 0; x < width; ++x) {
                    std::memset(y + x * scale, luma[console::colour_of(now[x])],
                                static_cast<std::size_t>(scale));
                }
            }
            // The chroma rows this picture row reaches.
            const int first = row * scale / 2;
            const int last = ((row + 1) * scale - 1) / 2;
            for (int chroma_row = first; chroma_row <= last; ++chroma_row) {
                const std::uint8_t* upper = converted->data() + (chroma_row * 2 / scale) * width;
                const std::uint8_t* lower =
                    converted->data() + ((chroma_row * 2 + 1) / scale) * width;
                std::uint8_t* u = picture_frame->data[1] + static_cast<std::ptrdiff_t>(chroma_row) *
                                                               picture_frame->linesize[1];
                std::uint8_t* v = picture_frame->data[2] + static_cast<std::ptrdiff_t>(chroma_row) *
                                                               picture_frame->linesize[2];
                const int chroma_width = width * scale / 2;
                for (int x = 0; x < chroma_width; ++x) {
                    const int left = x * 2 / scale;
                    const int right = (x * 2 + 1) / scale;
                    const std::uint8_t corners[4] = {
                        console::colour_of(upper[left]), console::colour_of(upper[right]),
                        console::colour_of(lower[left]), console::colour_of(lower[right])};
                    int blue = 2, red = 2;
                    for (const std::uint8_t colour : corners) {
                        blue += blue_difference[colour];
                        red += red_difference[colour];
                    }
                    u[x] = static_cast<std::uint8_t>(blue / 4);
                    v[x] = static_cast<std::uint8_t>(red / 4);
                }
            }
        }
        converted_once = true;
        return changed;
    }

    // The frames whose moments fall before `to`, all showing `picture`.
    // A frame that would repeat the one before is left out: the one before stays on until the
    // next frame's moment, so every moment still shows its picture, and the encoder's work goes
    // to the frames that change.
    // However long the stretch, only its first moment can bring a new frame.
    void frames_until(console::Nanoseconds to, const console::Picture& picture) {
        if (constant_frame_rate) {
            // Every moment its frame, as asked.
            const std::int64_t due = moments_before(to, fps);
            while (frames_due < due) {
                if (picture_stale) convert(picture);
                picture_stale = false;
                send_frame(frames_due++);
            }
            return;
        }
        const std::int64_t due = moments_before(to, fps);
        if (frames_due >= due) return;
        const bool differs = picture_stale && convert(picture);
        picture_stale = false;
        if (differs || frames_sent == 0) send_frame(frames_due);
        frames_due = due;
    }

    void send_frame(std::int64_t index) {
        picture_frame->pts = index;
        send(video, video_stream, picture_frame);
        ++frames_sent;
        last_frame_sent = index;
    }

    // The pages as the container's chapters, in microseconds; the muxers write them with the
    // trailer. The context frees them.
    void write_chapters(console::Nanoseconds end) {
        if (chapters.empty()) return;
        constexpr std::int64_t nanoseconds_per_microsecond = 1'000;
        auto** list = static_cast<AVChapter**>(
            av_realloc_array(nullptr, chapters.size(), sizeof(AVChapter*)));
        if (!list) fail("out of memory");
        format->chapters = list;
        for (std::size_t i = 0; i < chapters.size(); ++i) {
            auto* chapter = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
            if (!chapter) fail("out of memory");
            format->chapters[format->nb_chapters++] = chapter;
            chapter->id = static_cast<std::int64_t>(i + 1);
            chapter->time_base = AVRational{1, 1'000'000};
            chapter->start = chapters[i].at.count() / nanoseconds_per_microsecond;
            const console::Nanoseconds until = i + 1 < chapters.size() ? chapters[i + 1].at : end;
            chapter->end = std::max(chapter->start, until.count() / nanoseconds_per_microsecond);
            const std::string title = "Page " + std::to_string(chapters[i].page);
            check(av_dict_set(&chapter->metadata, "title", title.c_str(), 0), "out of memory");
        }
    }

    // The last moment's frame, repeated when left out, so that the video lasts to its end.
    void close_frames() {
        if (frames_due > 0 && last_frame_sent != frames_due - 1) send_frame(frames_due - 1);
    }

    void start_sound() {
        sound_thread = std::thread([this] {
            try {
                for (;;) {
                    SoundPiece piece;
                    {
                        std::unique_lock lock(sound_lock);
                        sound_waiting.wait(lock,
                                           [&] { return sound_ended || !sound_queue.empty(); });
                        if (sound_queue.empty()) break;
                        piece = std::move(sound_queue.front());
                        sound_queue.pop_front();
                        samples_waiting -= piece.samples.size();
                        sound_room.notify_one();
                    }
                    if (piece.silent > 0) {
                        take_silence(piece.silent);
                    } else {
                        take_sound(piece.samples);
                    }
                }
                encode_sound(true);
                send(audio, audio_stream, nullptr);
            } catch (...) {
                std::lock_guard lock(sound_lock);
                sound_failure = std::current_exception();
                sound_queue.clear();
                samples_waiting = 0;
                sound_room.notify_all();
            }
        });
    }

    // Waits while the sound thread is far behind, so the samples waiting stay few.
    void queue_sound(std::span<const std::int16_t> samples) {
        std::unique_lock lock(sound_lock);
        sound_room.wait(lock, [&] {
            return samples_waiting < most_waiting_samples || sound_failure || sound_ended;
        });
        if (sound_failure) std::rethrow_exception(sound_failure);
        if (sound_queue.empty() || sound_queue.back().silent > 0 ||
            sound_queue.back().samples.size() >= samples_per_piece) {
            sound_queue.emplace_back();
        }
        sound_queue.back().samples.insert(sound_queue.back().samples.end(), samples.begin(),
                                          samples.end());
        samples_waiting += samples.size();
        sound_waiting.notify_one();
    }

    void queue_silence(std::int64_t samples) {
        std::lock_guard lock(sound_lock);
        if (sound_failure) std::rethrow_exception(sound_failure);
        if (sound_queue.empty() || sound_queue.back().silent == 0) sound_queue.emplace_back();
        sound_queue.back().silent += samples;
        sound_waiting.notify_one();
    }

    // Lets the sound thread finish what it was given; rethrows what stopped it.
    void end_sound() {
        if (!sound_thread.joinable()) return;
        {
            std::lock_guard lock(sound_lock);
            sound_ended = true;
        }
        sound_waiting.notify_one();
        sound_thread.join();
    }

    void take_sound(std::span<const std::int16_t> samples) {
        void* data[1] = {const_cast<std::int16_t*>(samples.data())};
        if (av_audio_fifo_write(fifo, data, static_cast<int>(samples.size())) !=
            static_cast<int>(samples.size())) {
            fail("out of memory");
        }
        encode_sound(false);
    }

    void take_zeros(std::int64_t count) {
        static const std::vector<std::int16_t> zeros(samples_per_piece, 0);
        while (count > 0) {
            const auto piece = static_cast<std::size_t>(
                std::min<std::int64_t>(count, static_cast<std::int64_t>(zeros.size())));
            take_sound(std::span<const std::int16_t>(zeros.data(), piece));
            count -= static_cast<std::int64_t>(piece);
        }
    }

    // A silence costs the encoder a few frames whatever its length: the whole frames between
    // the settling ones are copies of the last packet, which holds silence only by then, on
    // the timeline after it; the encoder never sees them.
    void take_silence(std::int64_t count) {
        const std::int64_t frame = audio->frame_size;
        const std::int64_t written_before = sound_packets_written;
        const std::int64_t begun = av_audio_fifo_size(fifo);
        const std::int64_t settling = (frame - begun) % frame + settling_frames * frame;
        take_zeros(std::min(count, settling));
        count -= std::min(count, settling);
        const std::int64_t copies = count / frame - settling_frames;
        if (copies > 0 && sound_packets_written - written_before >= settling_frames / 2 &&
            last_sound->duration == frame) {
            write_silent_copies(copies);
            count -= copies * frame;
        }
        take_zeros(count);
    }

    // The muxer would hold the copies until the video's next packet, which comes after them
    // all: they are let out in batches, so the memory stays small.
    void write_silent_copies(std::int64_t copies) {
        constexpr std::int64_t copies_held = 256;
        const std::int64_t frame = last_sound->duration;
        std::lock_guard lock(write_lock);
        for (std::int64_t copy = 1; copy <= copies; ++copy) {
            if (av_packet_ref(sound_packet, last_sound) < 0) fail("out of memory");
            sound_packet->pts = last_sound->pts + copy * frame;
            sound_packet->dts = last_sound->dts + copy * frame;
            av_packet_rescale_ts(sound_packet, audio->time_base, audio_stream->time_base);
            sound_packet->stream_index = audio_stream->index;
            int result = av_interleaved_write_frame(format, sound_packet);
            if (result >= 0 && (copy % copies_held == 0 || copy == copies)) {
                result = av_interleaved_write_frame(format, nullptr);
            }
            if (result < 0) fail("cannot write", result);
        }
        last_sound->pts += copies * frame;
        last_sound->dts += copies * frame;
        sound_left_out += copies * frame;
    }

    void encode_sound(bool flush) {
        const int size = audio->frame_size;
        while (av_audio_fifo_size(fifo) >= size || (flush && av_audio_fifo_size(fifo) > 0)) {
            const int count = std::min(size, av_audio_fifo_size(fifo));
            std::int16_t samples[8192];
            void* into[1] = {samples};
            if (count > static_cast<int>(std::size(samples))) fail("sound frame too long");
            if (av_audio_fifo_read(fifo, into, count) != count) fail("cannot convert the sound");
            check(av_frame_make_writable(sound_frame), "out of memory");
            const std::uint8_t* from[1] = {reinterpret_cast<const std::uint8_t*>(samples)};
            sound_frame->nb_samples = count;
            check(swr_convert(resampler, sound_frame->data, count, from, count),
                  "cannot convert the sound");
            sound_frame->pts = samples_taken;
            samples_taken += count;
            send(audio, audio_stream, sound_frame);
        }
    }
};

VideoRecording::VideoRecording(const std::string& path, VideoKind kind, int scale, int fps,
                               bool captions)
    : codecs_(std::make_unique<Codecs>()) {
    codecs_->path = path;
    codecs_->scale = scale;
    codecs_->fps = fps;
    av_log_set_level(AV_LOG_ERROR);
    codecs_->open(kind, captions);
    codecs_->start_sound();
}

VideoRecording::~VideoRecording() = default;

void VideoRecording::show(console::Nanoseconds from, console::Nanoseconds to,
                          const console::Picture& picture, bool changed) {
    (void)from;
    if (changed) codecs_->picture_stale = true;
    codecs_->frames_until(to, picture);
}

void VideoRecording::sound(std::span<const std::int16_t> samples) { codecs_->queue_sound(samples); }

void VideoRecording::silence(std::int64_t samples) { codecs_->queue_silence(samples); }

void VideoRecording::set_constant_frame_rate(bool constant) {
    codecs_->constant_frame_rate = constant;
}

void VideoRecording::set_captions(std::vector<Cue> cues) { codecs_->cues = std::move(cues); }

void VideoRecording::set_chapters(std::vector<PageStart> starts) {
    codecs_->chapters = std::move(starts);
}

void VideoRecording::finish(console::Nanoseconds end) {
    Codecs& c = *codecs_;
    c.end_sound();
    if (c.sound_failure) std::rethrow_exception(c.sound_failure);
    c.close_frames();
    c.send(c.video, c.video_stream, nullptr);
    c.write_subtitles();
    c.write_chapters(end);
    c.check(av_write_trailer(c.format), "cannot write");
    if (c.format->pb->error < 0) c.fail("cannot write", c.format->pb->error);
    c.check(avio_closep(&c.format->pb), "cannot write");
    if (std::rename(c.temporary.c_str(), c.path.c_str()) != 0) {
        c.fail("cannot write", AVERROR(errno));
    }
    output::forget_temporary_name(c.temporary);
    c.finished = true;
}

}  // namespace render
