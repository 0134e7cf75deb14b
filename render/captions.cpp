/*
 * Collects typed lines with their page and moment, and turns them into timed cues and a WebVTT
 * file. page_started and line_started fill the log while the talk runs; cues then works out each
 * end time from the next page's start, and write_web_vtt formats the result. Moments are stored on
 * the presentation's clock and shifted to the recording's only in cues.
 */
#include "render/captions.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "console/code_page_437.h"
#include "console/font.h"
#include "output/output_file.h"

namespace render {
namespace {

// The line as a cue's text: the characters it shows, those WebVTT reads as markup escaped
// when `escaped`.
std::string cue_text(std::span<const console::GlyphIndex> line, bool escaped) {
    // Each line is converted twice, escaped for the file and plain. In both, character 0 and the
    // no-break space become ordinary spaces, so the trim at the end removes them too.
    std::string text;
    for (const console::GlyphIndex glyph : line) {
        for (const char32_t character : console::characters_of_glyph(glyph)) {
            if (!escaped && character != 0 && character != U'\u00a0') {
                console::append_utf8(text, character);
            } else if (character == U'&') {
                text += "&amp;";
            } else if (character == U'<') {
                text += "&lt;";
            } else if (character == U'>') {
                text += "&gt;";
            } else if (character == 0 || character == U'\u00a0') {
                text += ' ';
            } else {
                console::append_utf8(text, character);
            }
        }
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Negative moments count as 0 and fractions of a millisecond are cut off: 3,661,234 ms gives
// 01:01:01.234.
std::string timestamp(console::Nanoseconds at) {
    const std::int64_t milliseconds = std::max<std::int64_t>(at.count(), 0) / 1'000'000;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld",
                  static_cast<long long>(milliseconds / 3'600'000),
                  static_cast<long long>(milliseconds / 60'000 % 60),
                  static_cast<long long>(milliseconds / 1000 % 60),
                  static_cast<long long>(milliseconds % 1000));
    return text;
}

}  // namespace

// The count of starts is the current page number, so this must come before the page's first
// line_started.
void CaptionLog::page_started(console::Nanoseconds at) { page_starts_.push_back(at); }

void CaptionLog::line_started(std::span<const console::GlyphIndex> line, console::Nanoseconds at) {
    std::string text = cue_text(line, true);
    if (text.find_first_not_of(' ') == std::string::npos) return;
    lines_.push_back(
        {static_cast<int>(page_starts_.size()), at, std::move(text), cue_text(line, false)});
}

std::vector<Cue> CaptionLog::cues(int first, int last, console::Nanoseconds offset,
                                  console::Nanoseconds end) const {
    std::vector<Cue> cues;
    for (const Line& line : lines_) {
        if (line.page < first || line.page > last) continue;
        // Pages count from 1 and page_starts_ from 0, so a line's own page number indexes the
        // start of the page after it.
        const std::size_t next = static_cast<std::size_t>(line.page);
        console::Nanoseconds until = end;
        // With offset 60 s and end 15 s, a line typed at 65 s whose next page starts at 80 s runs
        // from 5 s to 15 s: the end comes before the page change at 20 s.
        if (next < page_starts_.size()) until = std::min(until, page_starts_[next] - offset);
        const console::Nanoseconds start = line.at - offset;
        // A line that starts at or after its end would make an empty cue.
        if (until <= start) continue;
        cues.push_back({start, until, line.text, line.plain});
    }
    return cues;
}

std::string captions_path(const std::string& output) {
    const std::size_t slash = output.rfind('/');
    // A dot before the last slash belongs to a directory: out.d/talk becomes out.d/talk.vtt.
    const std::size_t dot = output.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return output + ".vtt";
    }
    return output.substr(0, dot) + ".vtt";
}

void write_web_vtt(const std::string& path, const std::vector<Cue>& cues) {
    output::OutputFile file = output::open_output_file(path);
    try {
        output::BufferedOutput out(file);
        std::string text = "WEBVTT\n";
        for (const Cue& cue : cues) {
            text +=
                "\n" + timestamp(cue.start) + " --> " + timestamp(cue.end) + "\n" + cue.text + "\n";
        }
        out.put(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                              text.size()));
        // The buffer has to be emptied into the file before the commit.
        out.flush();
        output::commit_output_file(file);
    } catch (...) {
        output::discard_output_file(file);
        throw;
    }
}

}  // namespace render
