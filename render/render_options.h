#pragma once
// The renderer's command line: sunvarolmi-render [OPTIONS] FILE OUTPUT. Parsed once on the main
// thread; a mistake comes back as a one-line reason.

#include <optional>
#include <string>

#include "console/clock.h"
#include "presenter/command_line.h"

namespace render {

enum class OutputKind { pages, gif, mp4, webm };

struct RenderOptions {
    int speed = presenter::default_start_speed;
    bool clicks = false;
    int scale = 2;
    int fps = 30;
    console::Nanoseconds page_wait{3'000'000'000};
    std::string key_script;  // a path; empty: no keys but the prompts' own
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

// Whole nanoseconds of a decimal such as "12", "0.5" or "3.25"; nothing when it is not one.
std::optional<console::Nanoseconds> parse_seconds(std::string_view text);

extern const char* const usage_text;

}  // namespace render
