// The video's subtitle track: the captions' cues, encoded as the container wants them.
#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "render/video_codecs.h"

namespace render {

// Opens an encoder although write_subtitles builds the packets itself: open_encoder takes the
// stream's codec parameters from it, and write_subtitles later reads its codec_id and time_base.
void VideoRecording::Codecs::open_subtitles(bool mp4) {
    static constexpr std::string_view header =
        "[Script Info]\r\nScriptType: v4.00+\r\nPlayResX: 384\r\nPlayResY: 288\r\n\r\n"
        "[V4+ Styles]\r\nFormat: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, "
        "OutlineColour, BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, "
        "Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, "
        "Encoding\r\nStyle: Default,Arial,16,&Hffffff,&Hffffff,&H0,&H0,0,0,0,0,100,100,0,0,1,"
        "1,0,2,10,10,10,0\r\n\r\n[Events]\r\nFormat: Layer, Start, End, Style, Name, "
        "MarginL, MarginR, MarginV, Effect, Text\r\n";
    const AVCodec* codec = avcodec_find_encoder(mp4 ? AV_CODEC_ID_MOV_TEXT : AV_CODEC_ID_WEBVTT);
    if (!codec) fail("no subtitle encoder in libavcodec");
    subtitle.encoder = avcodec_alloc_context3(codec);
    if (!subtitle.encoder) fail("out of memory");
    // The unit of the packets' times in write_subtitles, which divides the cues' nanoseconds down
    // to it.
    subtitle.encoder->time_base = AVRational{1, 1000};
    // The codec context owns this buffer and frees it with FFmpeg's allocator, so it must come
    // from the av_malloc family. The extra zeroed byte ends the text and is left out of
    // subtitle_header_size.
    subtitle.encoder->subtitle_header = static_cast<std::uint8_t*>(av_mallocz(header.size() + 1));
    if (!subtitle.encoder->subtitle_header) fail("out of memory");
    std::memcpy(subtitle.encoder->subtitle_header, header.data(), header.size());
    subtitle.encoder->subtitle_header_size = static_cast<int>(header.size());
    subtitle.stream = open_encoder(subtitle.encoder, codec, nullptr, "the subtitle encoder");
}

void VideoRecording::Codecs::write_subtitles() {
    // No encoder means that the recording was opened without captions, whatever set_captions was
    // given.
    if (!subtitle.encoder) return;
    constexpr std::int64_t nanoseconds_per_millisecond = 1'000'000;
    struct Stretch {
        std::int64_t start, end;
        std::string text;
    };
    // The packets are made here, not by the encoders: they take ASS, whose markup would eat
    // braces and backslashes (`C:\new {x}`), and pass WebVTT's own (`&amp;`, `<i>`) on unread.
    // A WebVTT cue's text is the cue as the .vtt file writes it, escaped; a mov_text sample is
    // its text's length in 16 bits, then the plain text, its lines apart by line feeds.
    const bool mov_text = subtitle.encoder->codec_id == AV_CODEC_ID_MOV_TEXT;
    std::vector<Stretch> stretches;
    // Samples of a mov_text track follow one another, so overlapping cues are cut at every start
    // and end and their texts joined. With A from 0 to 3000 ms and B from 1000 to 2000, the
    // stretches are A, then A and B on two lines, then A.
    if (mov_text) {
        std::vector<std::int64_t> bounds;
        for (const Cue& cue : subtitle.cues) {
            bounds.push_back(cue.start.count() / nanoseconds_per_millisecond);
            bounds.push_back(cue.end.count() / nanoseconds_per_millisecond);
        }
        std::sort(bounds.begin(), bounds.end());
        // Without duplicates each pair of neighbouring bounds is a stretch longer than zero.
        bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
        for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
            std::string text;
            for (const Cue& cue : subtitle.cues) {
                const std::int64_t start = cue.start.count() / nanoseconds_per_millisecond;
                const std::int64_t end = cue.end.count() / nanoseconds_per_millisecond;
                // Since every start and end is a bound, a cue covers a stretch wholly or not at
                // all. A cue that rounds to zero length covers none.
                if (start > bounds[i] || end < bounds[i + 1]) continue;
                if (!text.empty()) text += '\n';
                text += cue.plain;
            }
            if (!text.empty()) stretches.push_back({bounds[i], bounds[i + 1], text});
        }
    } else {
        // WebVTT cues may overlap, so each one stays whole.
        for (const Cue& cue : subtitle.cues) {
            stretches.push_back({cue.start.count() / nanoseconds_per_millisecond,
                                 cue.end.count() / nanoseconds_per_millisecond, cue.text});
        }
    }
    constexpr std::size_t longest_sample_text = 0xffff;
    std::string payload;
    for (Stretch& stretch : stretches) {
        // Drops a cue whose start and end fall in the same millisecond, such as 5.2 ms to 5.9 ms.
        if (stretch.end <= stretch.start) continue;
        payload.clear();
        if (mov_text) {
            if (stretch.text.size() > longest_sample_text) stretch.text.resize(longest_sample_text);
            // High byte first: a text of 300 bytes gets the prefix 0x01 0x2C.
            payload += static_cast<char>(stretch.text.size() >> 8);
            payload += static_cast<char>(stretch.text.size() & 0xff);
        }
        payload += stretch.text;
        // Borrows the picture's packet, free by now because finish has drained the video encoder.
        // av_interleaved_write_frame takes over the contents and leaves the packet blank for the
        // next round.
        check(av_new_packet(video.packet, static_cast<int>(payload.size())), "out of memory");
        std::memcpy(video.packet->data, payload.data(), payload.size());
        video.packet->pts = stretch.start;
        video.packet->dts = stretch.start;
        video.packet->duration = stretch.end - stretch.start;
        av_packet_rescale_ts(video.packet, subtitle.encoder->time_base, subtitle.stream->time_base);
        video.packet->stream_index = subtitle.stream->index;
        std::lock_guard lock(write_lock);
        const int written = av_interleaved_write_frame(format, video.packet);
        if (written < 0) fail("cannot write", written);
    }
}

}  // namespace render
