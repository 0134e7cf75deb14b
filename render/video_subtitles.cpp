// The video's subtitle track: the captions' cues, encoded as the container wants them.
#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "render/video_codecs.h"

namespace render {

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

void VideoRecording::Codecs::write_subtitles() {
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
                                 cue.end.count() / nanoseconds_per_millisecond, plain(cue.plain)});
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

}  // namespace render
