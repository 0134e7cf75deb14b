// A video written as the talk goes: FLV to an RTMP server, MPEG-TS to an SRT one, or an HLS
// playlist whose segments any web server serves. The stream goes to the server the person named;
// a playlist and its segments lie beside each other, and a run that fails takes them along.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "render/video_codecs.h"

namespace render {
namespace {

// An open or a write that the server holds up longer gives up, with a line, rather than hang.
constexpr std::chrono::seconds longest_server_wait{10};
constexpr const char* hls_segment_seconds = "2";
constexpr const char* segment_ending = ".ts";
constexpr std::string_view playlist_ending = ".m3u8";

int interrupted(void* opaque) {
    const auto* codecs = static_cast<const VideoRecording::Codecs*>(opaque);
    return std::chrono::steady_clock::now() > codecs->give_up_at ? 1 : 0;
}

// The playlist without its ending: the segments' names start so ("talk-00000.ts").
std::string segment_stem(const std::string& playlist) {
    return playlist.substr(0, playlist.size() - playlist_ending.size()) + "-";
}

// A path from the root, which libavformat takes for a file's whatever its words.
std::string absolute(const std::string& path) {
    if (path.starts_with('/')) return path;
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    return error ? "./" + path : (here / path).string();
}

bool exists(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0;
}

}  // namespace

void VideoRecording::Codecs::make_live_container() {
    // The libraries' own lines about a server would come beside the run's one line.
    av_log_set_level(AV_LOG_QUIET);
    avformat_network_init();
    const char* const muxer = kind == VideoKind::rtmp  ? "flv"
                              : kind == VideoKind::srt ? "mpegts"
                                                       : "hls";
    // A playlist's path as a file's, whatever its words ("a:b.m3u8" is no protocol), and its
    // segments' beside it.
    const std::string url = kind == VideoKind::hls ? absolute(path) : path;
    check(avformat_alloc_output_context2(&format, nullptr, muxer, url.c_str()),
          "cannot make the container");
    format->interrupt_callback = AVIOInterruptCB{interrupted, this};
    // Each packet goes out as it is made: a viewer sees the talk, not the muxer's buffer.
    format->flush_packets = 1;
}

void VideoRecording::Codecs::live_header_options(AVDictionary** options) const {
    if (kind != VideoKind::hls) return;
    // Every segment stays listed, so a viewer who comes late, or after the end, sees the whole
    // talk; each is written under a temporary name first, so a server never serves half a one.
    av_dict_set(options, "hls_time", hls_segment_seconds, 0);
    av_dict_set(options, "hls_list_size", "0", 0);
    av_dict_set(options, "hls_playlist_type", "event", 0);
    av_dict_set(options, "hls_flags", "temp_file+independent_segments", 0);
    std::string pattern;
    for (const char c : segment_stem(path))
        pattern += c == '%' ? std::string("%%") : std::string(1, c);
    pattern = absolute(pattern) + "%05d" + segment_ending;
    av_dict_set(options, "hls_segment_filename", pattern.c_str(), 0);
}

void VideoRecording::Codecs::open_live_output() {
    give_up_at = std::chrono::steady_clock::now() + longest_server_wait;
    if (kind == VideoKind::hls) {
        // The muxer opens its own files, and would tell of a folder it can't write to only
        // once the first segment is due.
        const std::filesystem::path folder = std::filesystem::path(absolute(path)).parent_path();
        if (access(folder.c_str(), W_OK) != 0) fail("cannot write", AVERROR(errno));
        return;
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "rw_timeout",
                std::to_string(std::chrono::microseconds(longest_server_wait).count()).c_str(), 0);
    const int opened = avio_open2(&format->pb, path.c_str(), AVIO_FLAG_WRITE,
                                  &format->interrupt_callback, &options);
    av_dict_free(&options);
    if (opened == AVERROR_EXIT) fail("the server did not answer");
    check(opened, "cannot reach the server");
}

void VideoRecording::Codecs::remove_live_files() const {
    if (kind != VideoKind::hls) return;
    std::remove(path.c_str());
    std::remove((path + ".tmp").c_str());
    // The segments are numbered from 0 on; the first one missing ends them.
    for (int number = 0;; ++number) {
        char name[16];
        std::snprintf(name, sizeof name, "%05d", number);
        const std::string segment = segment_stem(path) + name + segment_ending;
        const bool found = exists(segment) || exists(segment + ".tmp");
        std::remove(segment.c_str());
        std::remove((segment + ".tmp").c_str());
        if (!found) break;
    }
}

}  // namespace render
