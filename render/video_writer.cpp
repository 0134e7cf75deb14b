/*
 * Encodes the console's pictures and tone into a video file or a live stream through FFmpeg.
 * VideoRecording hands each call to its Codecs, where frames_until picks the frame numbers that
 * are due, convert repaints the changed rows of one reused frame, and send passes the encoder's
 * packets through the shared packet order to the container. Opening goes container, streams,
 * header, and the sound starts after that. finish must end the sound, drain the encoders and write
 * the trailer before a file is renamed into place; if it does not get that far, the destructor
 * removes what was written.
 */
#include "render/video_writer.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "common/language_in_use.h"
#include "console/screen/colours.h"
#include "output/output_file.h"
#include "render/video_codecs.h"

namespace render {
namespace {

// Fixed, whatever the machine has: the encoders' output depends on their thread count.
constexpr int encoder_threads = 2;
constexpr std::int64_t nanoseconds_per_second = 1'000'000'000;
// What streaming services ask for, and an HLS segment's length.
constexpr int live_key_frame_seconds = 2;

// The frame moments k/fps before `to`: k * 10^9 < to * fps, counted without overflow.
std::int64_t moments_before(console::Nanoseconds to, int fps) {
    // Whole seconds and the rest are multiplied apart, which keeps the products small. For 2.5 s
    // at 30 fps: 2 * 30 + 15 = 75 frames, numbers 0 to 74. The rest is rounded up, so 1 ns already
    // has frame 0 before it, while a moment exactly at `to` is left for the next call.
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

// Throws, so callers go on without a return after it. `what` is the untranslated text, looked up
// here; the path and FFmpeg's own reason are added around it.
void VideoRecording::Codecs::fail(const std::string& what, int error) const {
    throw std::runtime_error(path + ": " + common::gettext_translated(what) + ": " +
                             av_reason(error));
}

void VideoRecording::Codecs::fail(const std::string& what) const {
    throw std::runtime_error(path + ": " + common::gettext_translated(what));
}

// FFmpeg reports failure as a negative number; zero and positive results pass.
void VideoRecording::Codecs::check(int result, const char* what) const {
    if (result < 0) fail(what, result);
}

// Also runs when open throws halfway, so members may still be null or empty here. The sound is
// ended before the encoder, packets and fifo it uses are freed, and the output is closed before
// the temporary file is removed.
VideoRecording::Codecs::~Codecs() {
    if (!finished) {
        std::lock_guard lock(sound.lock);
        sound.queue.clear();  // abandoned: no point encoding the rest
    }
    end_sound();
    if (format && format->pb) avio_closep(&format->pb);
    // The name the user asked for is untouched by a failed recording, because finish alone moves
    // the file there.
    if (!finished && !temporary.empty()) {
        std::remove(temporary.c_str());
        output::forget_temporary_name(temporary);
    }
    if (!finished && live) {
        // The playlist's muxer lets go of its segment only with the trailer; what it wrote then
        // goes.
        if (header_written && kind == VideoKind::hls) av_write_trailer(format);
        remove_live_files();
    }
    avcodec_free_context(&video.encoder);
    avcodec_free_context(&sound.encoder);
    avcodec_free_context(&subtitle.encoder);
    avformat_free_context(format);
    swr_free(&sound.resampler);
    av_frame_free(&video.frame);
    av_frame_free(&sound.frame);
    av_packet_free(&video.packet);
    av_packet_free(&sound.packet);
    av_packet_free(&sound.last_packet);
    if (sound.fifo) av_audio_fifo_free(sound.fifo);
}

// The order matters: the container must exist before open_encoder can add streams to it, and the
// header needs every stream in place. Streams are numbered as they are added: video, audio, then
// subtitles.
void VideoRecording::Codecs::open(VideoKind kind, bool captions) {
    this->kind = kind;
    live = kind != VideoKind::mp4 && kind != VideoKind::webm;
    const bool h264 = kind != VideoKind::webm;
    if (live) {
        make_live_container();
    } else {
        temporary = output::temporary_name_beside(path);
        check(avformat_alloc_output_context2(
                  &format, nullptr, kind == VideoKind::mp4 ? "mp4" : "webm", temporary.c_str()),
              "cannot make the container");
    }
    open_video(h264);
    open_audio(h264);
    if (captions) open_subtitles(kind == VideoKind::mp4);
    if (live) {
        open_live_output();
    } else {
        const output::TemporaryFileMaking making;
        check(avio_open(&format->pb, temporary.c_str(), AVIO_FLAG_WRITE), "cannot write");
    }
    AVDictionary* options = nullptr;
    // No wall-clock time or library version in the file, so that runs are alike.
    av_dict_set(&options, "fflags", "+bitexact", 0);
    if (live) live_header_options(&options);
    const int written = avformat_write_header(format, &options);
    // Freed before the check, which may throw; the muxer leaves the entries it did not use in the
    // dictionary.
    av_dict_free(&options);
    check(written, "cannot write");
    // Tells the destructor that a trailer may be written, which is not allowed without a header.
    header_written = true;
    give_up_at = std::chrono::steady_clock::time_point::max();
    // Made after the header because avformat_write_header may change the streams' time bases. The
    // callback takes no lock itself: send and finish hold write_lock when they call into the
    // order, and locking again would hang.
    order = std::make_unique<PacketOrder>(
        [this](AVPacket* out) {
            const int result = av_interleaved_write_frame(format, out);
            if (result < 0) fail("cannot write", result);
        },
        video.stream->time_base, sound.stream->time_base);
    video.packet = av_packet_alloc();
    sound.packet = av_packet_alloc();
    sound.last_packet = av_packet_alloc();
    if (!video.packet || !sound.packet || !sound.last_packet) fail("out of memory");
}

void VideoRecording::Codecs::open_video(bool h264) {
    const bool mp4 = h264;
    const AVCodec* codec = avcodec_find_encoder_by_name(mp4 ? "libx264" : "libvpx-vp9");
    if (!codec && mp4) fail("no H.264 encoder in libavcodec");
    if (!codec) fail("no VP9 encoder in libavcodec");
    video.encoder = avcodec_alloc_context3(codec);
    if (!video.encoder) fail("out of memory");
    const int width = console::picture_width * scale;
    const int height = console::picture_height * scale;
    video.encoder->width = width;
    video.encoder->height = height;
    video.encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    // With a tick of one frame, a frame's pts is simply its number k; send_frame relies on this.
    video.encoder->time_base = AVRational{1, fps};
    video.encoder->framerate = AVRational{fps, 1};
    // A stream's viewers join at a key frame, and a playlist's segments begin at one.
    video.encoder->gop_size = fps * (live ? live_key_frame_seconds : 10);
    video.encoder->thread_count = encoder_threads;
    // These tags must agree with colours_through_swscale, which converts with the BT.601
    // coefficients to the limited range. Changing one side alone makes players show shifted
    // colours.
    video.encoder->color_range = AVCOL_RANGE_MPEG;
    video.encoder->colorspace = AVCOL_SPC_SMPTE170M;
    video.encoder->color_primaries = AVCOL_PRI_SMPTE170M;
    video.encoder->color_trc = AVCOL_TRC_SMPTE170M;
    video.encoder->flags |= AV_CODEC_FLAG_BITEXACT;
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
        // In libvpx a quality level together with a bit rate of 0 selects constant quality; the
        // rate would otherwise limit it.
        av_dict_set(&options, "crf", "12", 0);
        av_dict_set(&options, "b", "0", 0);
        av_dict_set(&options, "row-mt", "0", 0);
        // The encoder holds no frames back to look ahead.
        av_dict_set(&options, "lag-in-frames", "0", 0);
    }
    video.stream = open_encoder(video.encoder, codec, &options, "the video encoder");
    video.stream->avg_frame_rate = AVRational{fps, 1};

    video.frame = av_frame_alloc();
    if (!video.frame) fail("out of memory");
    video.frame->format = video.encoder->pix_fmt;
    video.frame->width = width;
    video.frame->height = height;
    // The buffer's size follows from the format, width and height, so they must be set first.
    check(av_frame_get_buffer(video.frame, 0), "out of memory");
    // Fills the colour tables that convert reads.
    colours_through_swscale();
    // The copy of the last converted picture; convert compares against it once converted_once is
    // set.
    video.converted = std::make_unique<console::Picture>();
}

// Converts the 16 console colours once, so that convert can look them up instead of scaling every
// frame. The test picture is 32 by 2 pixels, a 2 by 2 square for each colour, so that each chroma
// sample lies within one colour.
void VideoRecording::Codecs::colours_through_swscale() {
    constexpr int count = 16;
    SwsContext* scaler =
        sws_getContext(count * 2, 2, AV_PIX_FMT_PAL8, count * 2, 2, AV_PIX_FMT_YUV420P,
                       SWS_POINT | SWS_BITEXACT, nullptr, nullptr, nullptr);
    if (!scaler) fail("cannot convert the picture");
    // The source is full range (1) and the target limited range (0). Brightness is 0, and contrast
    // and saturation are 1.0 in 16.16 fixed point, so the colours are otherwise unaltered.
    sws_setColorspaceDetails(scaler, sws_getCoefficients(SWS_CS_ITU601), 1,
                             sws_getCoefficients(SWS_CS_ITU601), 0, 0, 1 << 16, 1 << 16);
    std::uint8_t squares[count * 2 * 2];
    // Columns 2i and 2i + 1 hold colour i in both rows: x = 5 gives colour 2.
    for (int x = 0; x < count * 2; ++x) squares[x] = squares[count * 2 + x] = std::uint8_t(x / 2);
    std::uint32_t palette[256] = {};
    for (int i = 0; i < count; ++i) {
        const console::Rgb rgb = console::colour_table[static_cast<std::size_t>(i)];
        // A PAL8 palette entry is one 32-bit number with alpha on top, then red, green and blue.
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
        // Luma has a sample for each pixel, so colour i is read at the left of its square; chroma
        // has one for each square.
        video.luma[static_cast<std::size_t>(i)] = y[i * 2];
        video.blue_difference[static_cast<std::size_t>(i)] = u[i];
        video.red_difference[static_cast<std::size_t>(i)] = v[i];
    }
}

// The context's settings must be complete on entry, as avcodec_open2 fixes them. The returned
// stream belongs to the container. `options` may be null; otherwise the dictionary is freed here,
// on failure too.
AVStream* VideoRecording::Codecs::open_encoder(AVCodecContext* context, const AVCodec* codec,
                                               AVDictionary** options, const char* what) {
    // A container that holds each codec's header once (MP4) wants it outside the packets.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int opened = avcodec_open2(context, codec, options);
    if (options) av_dict_free(options);
    const std::string reason = std::string("cannot start ") + what;
    check(opened, reason.c_str());
    AVStream* const stream = avformat_new_stream(format, nullptr);
    if (!stream) fail("out of memory");
    // A wish to the muxer, which may choose another unit when the header is written. Packets are
    // therefore rescaled from the encoder's time base to the stream's.
    stream->time_base = context->time_base;
    check(avcodec_parameters_from_context(stream->codecpar, context), reason.c_str());
    return stream;
}

// Encodes one frame and writes whatever packets the encoder has ready, which can be none or
// several. A null frame drains it. Sound and picture use separate packets, so only the output
// needs the lock.
void VideoRecording::Codecs::send(AVCodecContext* context, AVStream* stream, AVFrame* frame) {
    const bool of_sound = context == sound.encoder;
    AVPacket* packet = of_sound ? sound.packet : video.packet;
    int result = avcodec_send_frame(context, frame);
    if (result < 0) fail("cannot encode", result);
    for (;;) {
        result = avcodec_receive_packet(context, packet);
        // Neither is an error: EAGAIN means the encoder wants another frame first, AVERROR_EOF
        // that it is drained.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
        if (result < 0) fail("cannot encode", result);
        // A frame lasts until the next one; the last one a frame's time.
        if (packet->duration == 0) packet->duration = 1;
        if (of_sound) {
            // After the silence left out; kept as the copy a later silence repeats.
            packet->pts += sound.left_out;
            packet->dts += sound.left_out;
            // av_packet_ref overwrites its target without releasing it. The copy is taken before
            // the rescaling, so its times stay in the encoder's units.
            av_packet_unref(sound.last_packet);
            if (av_packet_ref(sound.last_packet, packet) < 0) fail("out of memory");
            ++sound.packets_written;
        }
        av_packet_rescale_ts(packet, context->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // Taken after the encoding, so a slow frame does not keep the other side from writing.
        std::lock_guard lock(write_lock);
        order->put(of_sound ? sound_lane : picture_lane, packet);
        av_packet_unref(packet);
    }
}

// Brings video.frame up to date with the picture and tells whether any row differed. Only rows
// that changed are painted, so the frame must keep its contents between calls.
bool VideoRecording::Codecs::convert(const console::Picture& picture) {
    bool changed = !video.converted_once;
    // The encoder may still hold a reference to the last frame's buffers. This copies them if so,
    // pixels included, which the skipped rows depend on.
    check(av_frame_make_writable(video.frame), "out of memory");
    constexpr int width = console::picture_width;
    for (int row = 0; row < console::picture_height; ++row) {
        const std::uint8_t* now = picture.data() + row * width;
        std::uint8_t* was = video.converted->data() + row * width;
        if (video.converted_once && std::memcmp(now, was, width) == 0) continue;
        changed = true;
        // Stored before the chroma is worked out, since that reads the colours from the stored
        // copy.
        std::memcpy(was, now, width);
        for (int copy = 0; copy < scale; ++copy) {
            std::uint8_t* y =
                video.frame->data[0] +
                static_cast<std::ptrdiff_t>(row * scale + copy) * video.frame->linesize[0];
            for (int x = 0; x < width; ++x) {
                std::memset(y + x * scale, video.luma[console::colour_of(now[x])],
                            static_cast<std::size_t>(scale));
            }
        }
        // The chroma rows this picture row reaches.
        const int first = row * scale / 2;
        // At an odd scale two picture rows share a chroma row. At scale 3, row 0 reaches chroma
        // rows 0 to 1 and row 1 reaches 1 to 2. If both rows change, the second pass redoes the
        // shared one with both new rows.
        const int last = ((row + 1) * scale - 1) / 2;
        for (int chroma_row = first; chroma_row <= last; ++chroma_row) {
            const std::uint8_t* upper = video.converted->data() + (chroma_row * 2 / scale) * width;
            const std::uint8_t* lower =
                video.converted->data() + ((chroma_row * 2 + 1) / scale) * width;
            std::uint8_t* u = video.frame->data[1] +
                              static_cast<std::ptrdiff_t>(chroma_row) * video.frame->linesize[1];
            std::uint8_t* v = video.frame->data[2] +
                              static_cast<std::ptrdiff_t>(chroma_row) * video.frame->linesize[2];
            const int chroma_width = width * scale / 2;
            for (int x = 0; x < chroma_width; ++x) {
                // The two pixel columns under the sample, taken back to picture columns. At scale
                // 3, sample 1 covers pixels 2 and 3, so it mixes columns 0 and 1; at scale 2 both
                // are the same column.
                const int left = x * 2 / scale;
                const int right = (x * 2 + 1) / scale;
                const std::uint8_t corners[4] = {
                    console::colour_of(upper[left]), console::colour_of(upper[right]),
                    console::colour_of(lower[left]), console::colour_of(lower[right])};
                // Starting at 2 rounds the mean to the nearest: 100, 100, 101 and 101 add up to
                // 404, which gives 101.
                int blue = 2, red = 2;
                for (const std::uint8_t colour : corners) {
                    blue += video.blue_difference[colour];
                    red += video.red_difference[colour];
                }
                u[x] = static_cast<std::uint8_t>(blue / 4);
                v[x] = static_cast<std::uint8_t>(red / 4);
            }
        }
    }
    video.converted_once = true;
    return changed;
}

// Settles every frame moment before `to`. frames_due is the number of the first moment not yet
// settled, so successive calls join without gaps or repeats.
void VideoRecording::Codecs::frames_until(console::Nanoseconds to,
                                          const console::Picture& picture) {
    if (video.constant_frame_rate) {
        // Every moment its frame, as asked.
        const std::int64_t due = moments_before(to, fps);
        while (video.frames_due < due) {
            if (video.stale) convert(picture);
            video.stale = false;
            send_frame(video.frames_due++);
        }
        return;
    }
    const std::int64_t due = moments_before(to, fps);
    // No moment falls in this span. The picture stays marked as stale, and the next call that
    // reaches a moment converts the picture it is given.
    if (video.frames_due >= due) return;
    const bool differs = video.stale && convert(picture);
    video.stale = false;
    // At 30 fps a new picture from 1 s to 2 s sends frame 30 alone and moves frames_due from 30 to
    // 60. The very first frame goes out even without a change, so that the video has a picture to
    // start from.
    if (differs || video.frames_sent == 0) send_frame(video.frames_due);
    video.frames_due = due;
}

void VideoRecording::Codecs::send_frame(std::int64_t index) {
    video.frame->pts = index;
    send(video.encoder, video.stream, video.frame);
    ++video.frames_sent;
    video.last_frame_sent = index;
}

// Hands the chapters to the container, so it must run before the trailer. The container frees the
// list and its entries itself, hence the av_ allocations.
void VideoRecording::Codecs::write_chapters(console::Nanoseconds end) {
    if (chapters.empty()) return;
    constexpr std::int64_t nanoseconds_per_microsecond = 1'000;
    auto** list =
        static_cast<AVChapter**>(av_realloc_array(nullptr, chapters.size(), sizeof(AVChapter*)));
    if (!list) fail("out of memory");
    format->chapters = list;
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        auto* chapter = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
        if (!chapter) fail("out of memory");
        // Counted as soon as it is stored, so a later failure leaves the container just the
        // entries that exist.
        format->chapters[format->nb_chapters++] = chapter;
        chapter->id = static_cast<std::int64_t>(i + 1);
        chapter->time_base = AVRational{1, 1'000'000};
        chapter->start = chapters[i].at.count() / nanoseconds_per_microsecond;
        // With pages at 0 s and 12 s and an end at 30 s, the chapters run 0 to 12 and 12 to 30.
        const console::Nanoseconds until = i + 1 < chapters.size() ? chapters[i + 1].at : end;
        // Keeps a chapter from ending before it starts when `end` lies earlier than the page.
        chapter->end = std::max(chapter->start, until.count() / nanoseconds_per_microsecond);
        std::string title = chapter_title;
        // The first %s is filled in; a title without one is used as it stands.
        if (const std::size_t slot = title.find("%s"); slot != std::string::npos)
            title.replace(slot, 2, std::to_string(chapters[i].page));
        check(av_dict_set(&chapter->metadata, "title", title.c_str(), 0), "out of memory");
    }
}

// Sends the last settled moment if it was left out as a repeat, so that the final picture lasts
// its full time. With frames_due at 60 and frame 30 sent last, that is frame 59. At a constant
// frame rate it has already gone out.
void VideoRecording::Codecs::close_frames() {
    if (video.frames_due > 0 && video.last_frame_sent != video.frames_due - 1)
        send_frame(video.frames_due - 1);
}

VideoRecording::VideoRecording(const std::string& path, VideoKind kind, int scale, int fps,
                               bool captions)
    : codecs_(std::make_unique<Codecs>()) {
    // Set before open, which sizes the picture by the scale, times it by the fps and names the
    // path in its errors.
    codecs_->path = path;
    codecs_->scale = scale;
    codecs_->fps = fps;
    av_log_set_level(AV_LOG_ERROR);
    codecs_->open(kind, captions);
    codecs_->start_sound();
}

// Defined here because the header only declares Codecs, and unique_ptr needs the whole type to
// delete it.
VideoRecording::~VideoRecording() = default;

void VideoRecording::show(console::Nanoseconds from, console::Nanoseconds to,
                          const console::Picture& picture, bool changed) {
    (void)from;
    // Set but not cleared here: a change stays pending until a frame moment converts it.
    if (changed) codecs_->video.stale = true;
    codecs_->frames_until(to, picture);
}

void VideoRecording::sound(std::span<const std::int16_t> samples) { codecs_->queue_sound(samples); }

void VideoRecording::silence(std::int64_t samples) { codecs_->queue_silence(samples); }

void VideoRecording::set_constant_frame_rate(bool constant) {
    codecs_->video.constant_frame_rate = constant;
}

void VideoRecording::set_captions(std::vector<Cue> cues) {
    // Must be called before finish, which writes the cues.
    codecs_->subtitle.cues = std::move(cues);
}

void VideoRecording::set_chapters(std::vector<PageStart> starts, std::string title) {
    codecs_->chapters = std::move(starts);
    codecs_->chapter_title = std::move(title);
}

// Each step needs the one before: the closing frame must reach the encoder before it is drained,
// and every packet must be out before the trailer. A throw on the way leaves `finished` false, so
// the destructor discards the output.
void VideoRecording::finish(console::Nanoseconds end) {
    Codecs& c = *codecs_;
    c.end_sound();
    // A failure met while encoding the sound is kept until here, and is looked at once the sound
    // has ended.
    if (c.sound.failure) std::rethrow_exception(c.sound.failure);
    c.close_frames();
    // The null frame makes the encoder give out the packets it still holds.
    c.send(c.video.encoder, c.video.stream, nullptr);
    {
        std::lock_guard lock(c.write_lock);
        c.order->close(Codecs::picture_lane);
    }
    c.write_subtitles();
    if (!c.live) c.write_chapters(end);
    c.check(av_write_trailer(c.format), "cannot write");
    // Not every container has an output of its own here. Writes are buffered, so an error may show
    // in pb->error or at the closing although the earlier calls succeeded.
    if (c.format->pb) {
        if (c.format->pb->error < 0) c.fail("cannot write", c.format->pb->error);
        c.check(avio_closep(&c.format->pb), "cannot write");
    }
    if (c.live) {
        c.finished = true;
        return;
    }
    // The output is closed by now, so the final name gets a complete file. On POSIX systems an
    // existing file there is replaced in one step.
    if (std::rename(c.temporary.c_str(), c.path.c_str()) != 0) {
        c.fail("cannot write", AVERROR(errno));
    }
    output::forget_temporary_name(c.temporary);
    c.finished = true;
}

}  // namespace render
