#pragma once
// The renderer's command line: sunvarolmi-render [OPTIONS] FILE OUTPUT. Parsed once on the main
// thread; a mistake comes back as a one-line reason.

#include <optional>
#include <string>

#include "console/clock.h"
#include "presenter/command_line.h"
#include "presenter/run_texts.h"

namespace render {

// rtmp, srt and hls: a live stream or playlist (--live).
enum class OutputKind { pages, gif, mp4, webm, rtmp, srt, hls };

inline constexpr int max_page = 1'000'000;
inline constexpr int most_plays = 65'536;  // the GIF counts the repeats in 16 bits

struct RenderOptions {
    int speed = presenter::default_start_speed;
    bool clicks = false;
    int scale = 2;
    int fps = 30;
    console::Nanoseconds page_wait{3'000'000'000};
    bool page_wait_given = false;  // else a key script's prompts wait for its keys
    // For authors: only these pages; a GIF's plays (0: over and over); how long the last
    // picture stands; every frame on the grid.
    int first_page = 1;
    int last_page = max_page;
    int plays = 0;
    console::Nanoseconds end_hold{0};
    bool constant_frame_rate = false;
    bool captions = false;   // a WebVTT file beside a GIF or video
    bool mirror = false;     // every picture flipped left to right
    std::string key_script;  // a path, - the standard input; empty: no keys but the prompts'
    bool live = false;       // the keys come as the talk is given, and the video as they come
    // The header's own title and author (UTF-8), and the language's texts; with none of the
    // three the presenter's own Finnish texts.
    std::optional<std::string> title;
    std::optional<std::string> author;
    std::optional<std::string> language;  // --language, as given
    presenter::Translate translate;
    std::string file;
    std::string output;
    OutputKind kind = OutputKind::pages;
};

enum class Request { render, help, version };

struct ParsedCommandLine {
    Request request = Request::render;
    RenderOptions options;
    std::string mistake;  // set: the command line can't be used, and why
};

ParsedCommandLine parse_command_line(int argc, char** argv);

// What the kind of OUTPUT is: a folder when it ends in / or names one; else by its ending.
std::optional<OutputKind> output_kind_of(const std::string& output);

extern const char* const usage_text;
// --help in the run's language (common/language_in_use.h).
std::string translated_usage();

}  // namespace render
