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

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "render/output_file.h"

namespace render {
namespace {

// Fixed, whatever the machine has: the encoders' output depends on their thread count.
constexpr int encoder_threads = 2;
constexpr std::int64_t audio_bit_rate = 96'000;
constexpr std::int64_t nanoseconds_per_second = 1'000'000'000;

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
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVFrame* picture_frame = nullptr;  // the current picture in the encoder's format
    AVFrame* sound_frame = nullptr;
    AVPacket* packet = nullptr;
    AVAudioFifo* fifo = nullptr;  // samples waiting for a whole encoder frame

    std::int64_t frames_sent = 0;
    std::int64_t samples_sent = 0;
    std::int64_t samples_taken = 0;
    bool picture_stale = true;
    std::uint32_t palette[256] = {};
    std::vector<std::int16_t> padding;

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
        if (format && format->pb) avio_closep(&format->pb);
        if (!finished && !temporary.empty()) std::remove(temporary.c_str());
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        avformat_free_context(format);
        sws_freeContext(scaler);
        swr_free(&resampler);
        av_frame_free(&picture_frame);
        av_frame_free(&sound_frame);
        av_packet_free(&packet);
        if (fifo) av_audio_fifo_free(fifo);
    }

    void open(VideoKind kind) {
        const bool mp4 = kind == VideoKind::mp4;
        temporary = temporary_name_beside(path);
        check(avformat_alloc_output_context2(&format, nullptr, mp4 ? "mp4" : "webm",
                                             temporary.c_str()),
              "cannot make the container");
        open_video(mp4);
        open_audio(mp4);
        check(avio_open(&format->pb, temporary.c_str(), AVIO_FLAG_WRITE), "cannot write");
        AVDictionary* options = nullptr;
        // No wall-clock time or library version in the file, so that runs are alike.
        av_dict_set(&options, "fflags", "+bitexact", 0);
        const int written = avformat_write_header(format, &options);
        av_dict_free(&options);
        check(written, "cannot write");
        packet = av_packet_alloc();
        if (!packet) fail("out of memory");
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
        check(avcodec_parameters_from_context(video_stream->codecpar, video),
              "cannot start the video encoder");

        picture_frame = av_frame_alloc();
        if (!picture_frame) fail("out of memory");
        picture_frame->format = video->pix_fmt;
        picture_frame->width = width;
        picture_frame->height = height;
        check(av_frame_get_buffer(picture_frame, 0), "out of memory");
        scaler = sws_getContext(console::picture_width, console::picture_height, AV_PIX_FMT_PAL8,
                                width, height, AV_PIX_FMT_YUV420P, SWS_POINT | SWS_BITEXACT,
                                nullptr, nullptr, nullptr);
        if (!scaler) fail("cannot convert the picture");
        for (std::size_t i = 0; i < console::colour_table.size(); ++i) {
            const console::Rgb rgb = console::colour_table[i];
            palette[i] = 0xff000000u | (std::uint32_t{rgb.red} << 16) |
                         (std::uint32_t{rgb.green} << 8) | rgb.blue;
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
        if (mp4) av_dict_set(&options, "aac_coder", "fast", 0);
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
        int result = avcodec_send_frame(context, frame);
        if (result < 0) fail("cannot encode", result);
        for (;;) {
            result = avcodec_receive_packet(context, packet);
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
            if (result < 0) fail("cannot encode", result);
            av_packet_rescale_ts(packet, context->time_base, stream->time_base);
            packet->stream_index = stream->index;
            result = av_interleaved_write_frame(format, packet);
            if (result < 0) fail("cannot write", result);
        }
    }

    void convert(const console::Picture& picture) {
        check(av_frame_make_writable(picture_frame), "out of memory");
        const std::uint8_t* source[4] = {picture.data(),
                                         reinterpret_cast<const std::uint8_t*>(palette), nullptr,
                                         nullptr};
        const int strides[4] = {console::picture_width, 0, 0, 0};
        sws_scale(scaler, source, strides, 0, console::picture_height, picture_frame->data,
                  picture_frame->linesize);
    }

    // The frames whose moments fall before `to`, all showing `picture`.
    void frames_until(console::Nanoseconds to, const console::Picture& picture) {
        while (frames_sent * nanoseconds_per_second < to.count() * fps) {
            if (picture_stale) {
                convert(picture);
                picture_stale = false;
            }
            picture_frame->pts = frames_sent++;
            send(video, video_stream, picture_frame);
        }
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

VideoRecording::VideoRecording(const std::string& path, VideoKind kind, int scale, int fps)
    : codecs_(std::make_unique<Codecs>()) {
    codecs_->path = path;
    codecs_->scale = scale;
    codecs_->fps = fps;
    av_log_set_level(AV_LOG_ERROR);
    codecs_->open(kind);
}

VideoRecording::~VideoRecording() = default;

void VideoRecording::show(console::Nanoseconds from, console::Nanoseconds to,
                          const console::Picture& picture, bool changed) {
    (void)from;
    if (changed) codecs_->picture_stale = true;
    codecs_->frames_until(to, picture);
}

void VideoRecording::sound(std::span<const std::int16_t> samples) {
    void* data[1] = {const_cast<std::int16_t*>(samples.data())};
    if (av_audio_fifo_write(codecs_->fifo, data, static_cast<int>(samples.size())) !=
        static_cast<int>(samples.size())) {
        codecs_->fail("out of memory");
    }
    codecs_->samples_sent += static_cast<std::int64_t>(samples.size());
    codecs_->encode_sound(false);
}

void VideoRecording::finish(console::Nanoseconds end) {
    Codecs& c = *codecs_;
    (void)end;
    c.encode_sound(true);
    c.send(c.audio, c.audio_stream, nullptr);
    c.send(c.video, c.video_stream, nullptr);
    c.check(av_write_trailer(c.format), "cannot write");
    if (c.format->pb->error < 0) c.fail("cannot write", c.format->pb->error);
    c.check(avio_closep(&c.format->pb), "cannot write");
    if (std::rename(c.temporary.c_str(), c.path.c_str()) != 0) {
        c.fail("cannot write", AVERROR(errno));
    }
    c.finished = true;
}

}  // namespace render
