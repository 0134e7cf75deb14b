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
// Both the size at which a queued piece stops growing and the longest run of zeros handed over at
// once.
constexpr std::size_t samples_per_piece = 16384;
// Silent encoder frames fed on either side of a long silence's copied packets, so that every
// packet near the seams holds silence only (the encoders look a frame or two ahead and back).
constexpr std::int64_t settling_frames = 8;

}  // namespace

void VideoRecording::Codecs::open_audio(bool mp4) {
    const AVCodec* codec = avcodec_find_encoder_by_name(mp4 ? "aac" : "libopus");
    if (!codec && mp4) fail("no AAC encoder in libavcodec");
    if (!codec) fail("no Opus encoder in libavcodec");
    sound.encoder = avcodec_alloc_context3(codec);
    if (!sound.encoder) fail("out of memory");
    sound.encoder->sample_rate = static_cast<int>(sound_rate);
    // The AAC encoder takes planar floats, libopus interleaved 16-bit samples; the resampler below
    // is set up from whichever is chosen here.
    sound.encoder->sample_fmt = mp4 ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&sound.encoder->ch_layout, 1);
    sound.encoder->bit_rate = audio_bit_rate;
    // One tick is one sample, so timestamps and durations on the encoder's side are plain sample
    // counts.
    sound.encoder->time_base = AVRational{1, static_cast<int>(sound_rate)};
    sound.encoder->thread_count = 1;
    sound.encoder->flags |= AV_CODEC_FLAG_BITEXACT;
    AVDictionary* options = nullptr;
    if (mp4) {
        // Square-wave clicks and silence need none of the finer tools, which cost the most.
        av_dict_set(&options, "aac_coder", "fast", 0);
        av_dict_set(&options, "aac_pns", "0", 0);
        av_dict_set(&options, "aac_tns", "0", 0);
        av_dict_set(&options, "aac_is", "0", 0);
    }
    // The encoder must be open before the rest is made: opening it sets frame_size, which sizes
    // the FIFO and the frame.
    sound.stream = open_encoder(sound.encoder, codec, &options, "the sound encoder");

    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    // Rate and channels are the same on both sides, so only the sample format changes and as many
    // samples come out as go in.
    check(swr_alloc_set_opts2(&sound.resampler, &sound.encoder->ch_layout,
                              sound.encoder->sample_fmt, sound.encoder->sample_rate, &mono,
                              AV_SAMPLE_FMT_S16, static_cast<int>(sound_rate), 0, nullptr),
          "cannot convert the sound");
    check(swr_init(sound.resampler), "cannot convert the sound");
    sound.fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_S16, 1, sound.encoder->frame_size * 4);
    if (!sound.fifo) fail("out of memory");
    sound.frame = av_frame_alloc();
    if (!sound.frame) fail("out of memory");
    sound.frame->format = sound.encoder->sample_fmt;
    sound.frame->nb_samples = sound.encoder->frame_size;
    sound.frame->sample_rate = sound.encoder->sample_rate;
    check(av_channel_layout_copy(&sound.frame->ch_layout, &sound.encoder->ch_layout),
          "out of memory");
    check(av_frame_get_buffer(sound.frame, 0), "out of memory");
}

void VideoRecording::Codecs::start_sound() {
    sound.thread = std::thread([this] {
        try {
            for (;;) {
                SoundTrack::Piece piece;
                {
                    std::unique_lock lock(sound.lock);
                    // Once `ended` is set the wait no longer blocks, but the loop stops only at an
                    // empty queue, so everything queued before the end is still encoded.
                    sound.waiting.wait(lock, [&] { return sound.ended || !sound.queue.empty(); });
                    if (sound.queue.empty()) break;
                    piece = std::move(sound.queue.front());
                    sound.queue.pop_front();
                    // A silent piece has no samples and takes nothing off the count. The lock is
                    // let go before the encoding below, so the presenter can queue meanwhile.
                    sound.samples_waiting -= piece.samples.size();
                    sound.room.notify_one();
                }
                if (piece.silent > 0) {
                    take_silence(piece.silent);
                } else {
                    take_sound(piece.samples);
                }
            }
            // The order matters: first the last partial frame leaves the FIFO, then the null frame
            // drains the encoder, and only then is the sound's lane closed.
            encode_sound(true);
            send(sound.encoder, sound.stream, nullptr);
            std::lock_guard lock(write_lock);
            order->close(sound_lane);
        } catch (...) {
            // An exception leaving the thread's function would end the process, so it is kept for
            // the queueing calls to rethrow. Waking `room` frees a presenter that waits for space
            // this thread will no longer make.
            std::lock_guard lock(sound.lock);
            sound.failure = std::current_exception();
            sound.queue.clear();
            sound.samples_waiting = 0;
            sound.room.notify_all();
        }
    });
}

void VideoRecording::Codecs::queue_sound(std::span<const std::int16_t> samples) {
    std::unique_lock lock(sound.lock);
    // The limit is checked before the samples are added, so one call may go past it by its own
    // length.
    sound.room.wait(lock, [&] {
        return sound.samples_waiting < most_waiting_samples || sound.failure || sound.ended;
    });
    if (sound.failure) std::rethrow_exception(sound.failure);
    // Samples join the last piece until it has 16384 or more; after a silence a new piece starts,
    // which keeps sound and silence in their order.
    if (sound.queue.empty() || sound.queue.back().silent > 0 ||
        sound.queue.back().samples.size() >= samples_per_piece) {
        sound.queue.emplace_back();
    }
    sound.queue.back().samples.insert(sound.queue.back().samples.end(), samples.begin(),
                                      samples.end());
    sound.samples_waiting += samples.size();
    sound.waiting.notify_one();
}

void VideoRecording::Codecs::queue_silence(std::int64_t samples) {
    std::lock_guard lock(sound.lock);
    if (sound.failure) std::rethrow_exception(sound.failure);
    // Silences that follow each other grow into one piece, so take_silence sees their whole
    // length. Nothing waits for room here, as a silence is only a number.
    if (sound.queue.empty() || sound.queue.back().silent == 0) sound.queue.emplace_back();
    sound.queue.back().silent += samples;
    sound.waiting.notify_one();
}

void VideoRecording::Codecs::end_sound() {
    // Nothing to do when the thread was never started or has already been joined.
    if (!sound.thread.joinable()) return;
    {
        std::lock_guard lock(sound.lock);
        // Set under the lock, so the thread can't miss it between testing its condition and going
        // to sleep.
        sound.ended = true;
    }
    sound.waiting.notify_one();
    sound.thread.join();
}

void VideoRecording::Codecs::take_sound(std::span<const std::int16_t> samples) {
    void* data[1] = {const_cast<std::int16_t*>(samples.data())};
    // The FIFO grows as needed, so a short count means that memory ran out. It only reads the
    // samples, which makes the const_cast above harmless.
    if (av_audio_fifo_write(sound.fifo, data, static_cast<int>(samples.size())) !=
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
    const std::int64_t frame = sound.encoder->frame_size;
    const std::int64_t written_before = sound.packets_written;
    const std::int64_t begun = av_audio_fifo_size(sound.fifo);
    // Fills up the frame already begun, then adds the settling frames. With frames of 1024 and 300
    // samples in the FIFO: 724 + 8 * 1024 = 8916.
    const std::int64_t settling = (frame - begun) % frame + settling_frames * frame;
    take_zeros(std::min(count, settling));
    count -= std::min(count, settling);
    // Keeps eight whole frames back for the far side. Of 100000 silent samples, 91084 are left
    // after the 8916: 88 whole frames, so 80 copies, and the last 9164 samples are encoded as
    // zeros.
    const std::int64_t copies = count / frame - settling_frames;
    // Copies are made only if at least four packets came out during the settling and the last one
    // is a full frame long; otherwise the whole silence is encoded.
    if (copies > 0 && sound.packets_written - written_before >= settling_frames / 2 &&
        sound.last_packet->duration == frame) {
        write_silent_copies(copies);
        count -= copies * frame;
    }
    take_zeros(count);
}

void VideoRecording::Codecs::write_silent_copies(std::int64_t copies) {
    const std::int64_t frame = sound.last_packet->duration;
    {
        std::lock_guard lock(write_lock);
        sound.last_packet->stream_index = sound.stream->index;
        order->put_copies(sound_lane, sound.last_packet, sound.encoder->time_base, copies);
    }
    // Moves the packet past its copies, by 81920 samples for 80 copies of 1024, so that it stands
    // again as the last one written.
    sound.last_packet->pts += copies * frame;
    sound.last_packet->dts += copies * frame;
    sound.left_out += copies * frame;
}

void VideoRecording::Codecs::encode_sound(bool flush) {
    const int size = sound.encoder->frame_size;
    // Without `flush`, less than a frame stays in the FIFO for the next samples; with it, the
    // remainder goes out as a shorter last frame.
    while (av_audio_fifo_size(sound.fifo) >= size ||
           (flush && av_audio_fifo_size(sound.fifo) > 0)) {
        const int count = std::min(size, av_audio_fifo_size(sound.fifo));
        std::int16_t samples[8192];
        void* into[1] = {samples};
        if (count > static_cast<int>(std::size(samples))) fail("sound frame too long");
        if (av_audio_fifo_read(sound.fifo, into, count) != count) fail("cannot convert the sound");
        // The encoder may still hold a reference to the frame's buffer from the previous round;
        // writing into it then would change sound already handed over.
        check(av_frame_make_writable(sound.frame), "out of memory");
        const std::uint8_t* from[1] = {reinterpret_cast<const std::uint8_t*>(samples)};
        sound.frame->nb_samples = count;
        check(swr_convert(sound.resampler, sound.frame->data, count, from, count),
              "cannot convert the sound");
        // Counts only the samples given to the encoder; silence written as copies is counted in
        // `left_out` instead.
        sound.frame->pts = sound.samples_taken;
        sound.samples_taken += count;
        send(sound.encoder, sound.stream, sound.frame);
    }
}

}  // namespace render
