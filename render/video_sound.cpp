// The video's sound: its encoder, and the thread that encodes the tone output's samples while
// the presenter's thread goes on with the picture. A long silence is written as copies of a
// silent packet rather than encoded.
extern "C" {
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <vector>

#include "render/video_codecs.h"

namespace render {
namespace {

constexpr std::int64_t audio_bit_rate = 96'000;
// Samples waiting for the sound thread at most (ten seconds): the presenter waits beyond it.
constexpr std::size_t most_waiting_samples = 10 * sound_rate;
constexpr std::size_t samples_per_piece = 16384;
// Silent encoder frames fed on either side of a long silence's copied packets, so that every
// packet near the seams holds silence only (the encoders look a frame or two ahead and back).
constexpr std::int64_t settling_frames = 8;

}  // namespace

void VideoRecording::Codecs::open_audio(bool mp4) {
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
    check(swr_alloc_set_opts2(&resampler, &audio->ch_layout, audio->sample_fmt, audio->sample_rate,
                              &mono, AV_SAMPLE_FMT_S16, static_cast<int>(sound_rate), 0, nullptr),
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

void VideoRecording::Codecs::start_sound() {
    sound_thread = std::thread([this] {
        try {
            for (;;) {
                SoundPiece piece;
                {
                    std::unique_lock lock(sound_lock);
                    sound_waiting.wait(lock, [&] { return sound_ended || !sound_queue.empty(); });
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
            std::lock_guard lock(write_lock);
            order->close(sound_lane);
        } catch (...) {
            std::lock_guard lock(sound_lock);
            sound_failure = std::current_exception();
            sound_queue.clear();
            samples_waiting = 0;
            sound_room.notify_all();
        }
    });
}

void VideoRecording::Codecs::queue_sound(std::span<const std::int16_t> samples) {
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

void VideoRecording::Codecs::queue_silence(std::int64_t samples) {
    std::lock_guard lock(sound_lock);
    if (sound_failure) std::rethrow_exception(sound_failure);
    if (sound_queue.empty() || sound_queue.back().silent == 0) sound_queue.emplace_back();
    sound_queue.back().silent += samples;
    sound_waiting.notify_one();
}

void VideoRecording::Codecs::end_sound() {
    if (!sound_thread.joinable()) return;
    {
        std::lock_guard lock(sound_lock);
        sound_ended = true;
    }
    sound_waiting.notify_one();
    sound_thread.join();
}

void VideoRecording::Codecs::take_sound(std::span<const std::int16_t> samples) {
    void* data[1] = {const_cast<std::int16_t*>(samples.data())};
    if (av_audio_fifo_write(fifo, data, static_cast<int>(samples.size())) !=
        static_cast<int>(samples.size())) {
        fail("out of memory");
    }
    encode_sound(false);
}

void VideoRecording::Codecs::take_zeros(std::int64_t count) {
    static const std::vector<std::int16_t> zeros(samples_per_piece, 0);
    while (count > 0) {
        const auto piece = static_cast<std::size_t>(
            std::min<std::int64_t>(count, static_cast<std::int64_t>(zeros.size())));
        take_sound(std::span<const std::int16_t>(zeros.data(), piece));
        count -= static_cast<std::int64_t>(piece);
    }
}

void VideoRecording::Codecs::take_silence(std::int64_t count) {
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

void VideoRecording::Codecs::write_silent_copies(std::int64_t copies) {
    const std::int64_t frame = last_sound->duration;
    {
        std::lock_guard lock(write_lock);
        last_sound->stream_index = audio_stream->index;
        order->put_copies(sound_lane, last_sound, audio->time_base, copies);
    }
    last_sound->pts += copies * frame;
    last_sound->dts += copies * frame;
    sound_left_out += copies * frame;
}

void VideoRecording::Codecs::encode_sound(bool flush) {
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

}  // namespace render
