/*
 * Turns the renderer's argument vector into one ParsedCommandLine: a request, a filled
 * RenderOptions, or the reason the words can't be used. parse_command_line runs in two stages. A
 * getopt_long loop checks each value as it meets it and stores it; then the two words left over
 * become the text and the output. The checks between options come last, because they need the
 * output's kind, which output_kind_of tells from the name or the folder on disk. The first mistake
 * ends the parse, so the order of the checks decides which message a user sees.
 */
#include "render/render_options.h"

#include <getopt.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "common/catalogue.h"
#include "common/language_in_use.h"
#include "console/screen/text_screen.h"
#include "presenter/key_script.h"

namespace render {
namespace {

// A prompt standing a day is more than any talk needs, and keeps every count of the
// presentation's time (in nanoseconds, in samples) far inside 64 bits for any number of pages.
constexpr std::int64_t longest_page_wait_seconds = 86'400;

// The largest scale of a video. H.264's levels end at frames of 35,651,584 pixels (scale 10:
// 6400x4800, some 0.4 GB for the encoder); VP9's encoder holds some 75 bytes a pixel, whatever
// its settings, so a WebM stops at 3840x2880 (scale 6, some 0.85 GB): at 16 it took 5.7 GB.
constexpr int largest_mp4_scale = 10;
// Written to the user as a picture size too: 6 times 640x480 is 3840x2880. The bounds in
// usage_text are typed by hand, so a change here must be made there as well.
constexpr int largest_webm_scale = 6;

// The values start at 1000 to stay clear of the letters getopt_long returns for -h and -V, and the
// parser takes an optopt below 256 for a letter. A new option must stand between speed and
// version, since those two are the ends of the range that is tested for a known long option.
enum Option {
    speed = 1000,
    clicks,
    scale,
    fps,
    page_wait,
    keys,
    pages,
    loop,
    end_hold,
    constant_frame_rate,
    captions,
    mirror,
    title,
    author,
    language,
    live,
    help,
    version
};

// With a null flag pointer getopt_long returns the last field of the matching row, which the
// switch in parse_command_line then selects on. The row of zeros ends the table; without it the
// search would run past the array.
const option long_options[] = {
    {"speed", required_argument, nullptr, speed},
    {"clicks", no_argument, nullptr, clicks},
    {"scale", required_argument, nullptr, scale},
    {"fps", required_argument, nullptr, fps},
    {"page-wait", required_argument, nullptr, page_wait},
    {"keys", required_argument, nullptr, keys},
    {"pages", required_argument, nullptr, pages},
    {"loop", required_argument, nullptr, loop},
    {"end-hold", required_argument, nullptr, end_hold},
    {"constant-frame-rate", no_argument, nullptr, constant_frame_rate},
    {"captions", no_argument, nullptr, captions},
    {"mirror", no_argument, nullptr, mirror},
    {"title", required_argument, nullptr, title},
    {"author", required_argument, nullptr, author},
    {"language", required_argument, nullptr, language},
    {"live", no_argument, nullptr, live},
    {"help", no_argument, nullptr, help},
    {"version", no_argument, nullptr, version},
    {nullptr, 0, nullptr, 0},
};

// Reads a decimal number that fills the whole text. On failure out keeps its old value, so a
// default in RenderOptions is not half changed.
bool whole_number(const char* text, int lowest, int highest, int& out) {
    const std::string_view view(text);
    int value = 0;
    // from_chars skips no leading space and takes no plus sign. It reports an error for an empty
    // text and for a number too large for int, and for "12x" it stops at the x, which the
    // comparison of end below turns into a failure.
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    if (error != std::errc() || end != view.data() + view.size()) return false;
    if (value < lowest || value > highest) return false;
    out = value;
    return true;
}

// "N" or "A-B", 1 <= A <= B.
bool page_range(const std::string& text, int& first, int& last) {
    // The split is at the first dash: "2-5" gives 2 and 5. "-5" and "3-" leave an empty half, and
    // "2-3-4" leaves "3-4", so whole_number refuses them.
    const std::size_t dash = text.find('-');
    int from = 0, to = 0;
    if (dash == std::string::npos) {
        if (!whole_number(text.c_str(), 1, max_page, from)) return false;
        // A single page is a range of one: "3" becomes 3 to 3.
        to = from;
    } else if (!whole_number(text.substr(0, dash).c_str(), 1, max_page, from) ||
               !whole_number(text.substr(dash + 1).c_str(), 1, max_page, to) || to < from) {
        return false;
    }
    // Both ends are stored together, after the last test, so a refused text leaves the caller's
    // range as it was.
    first = from;
    last = to;
    return true;
}

// Lowers the case of its own copy of the text, so TALK.GIF matches ".gif". The ending is compared
// as given and must be passed in lower case.
bool ends_with(std::string text, std::string_view ending) {
    // The lambda takes unsigned char because tolower is undefined for negative values, which the
    // bytes of a UTF-8 name can be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The strict comparison wants at least one character before the ending: a bare ".gif" is no
    // output name.
    return text.size() > ending.size() && text.ends_with(ending);
}

using common::message;

}  // namespace

// translated_usage cuts this text at its first line break and looks up the two pieces separately,
// so the usage line must stay alone on the first line. A changed word also changes the text that
// is looked up.
const char* const usage_text =
    "Usage: sunvarolmi-render [OPTIONS] FILE OUTPUT\n"
    "Types FILE as sunvarolmi presents it, on a virtual clock, and writes what a viewer sees:\n"
    "  OUTPUT/ (a folder)  page-001.png, page-002.png, ...: each page at its prompt\n"
    "  OUTPUT.gif          an animated GIF, one frame per change of the picture\n"
    "  OUTPUT.mp4          H.264 video with AAC sound\n"
    "  OUTPUT.webm         VP9 video with Opus sound\n"
    "  with --live, as the talk is given (H.264 video, AAC sound):\n"
    "  rtmp://HOST/APP/KEY a stream to an RTMP server (rtmps:// too)\n"
    "  srt://HOST:PORT     a stream to an SRT server, MPEG-TS\n"
    "  OUTPUT.m3u8         an HLS playlist, its 2-second segments OUTPUT-00000.ts, ...\n"
    "Options:\n"
    "  --speed N           starting speed, 50-2560 (default 300)\n"
    "  --clicks            key clicks on from the start\n"
    "  --scale K           picture size 640x480 times K, 1-16 (default 2); an MP4 up\n"
    "                      to 10, a WebM up to 6\n"
    "  --fps N             video frames a second, 1-120 (default 30)\n"
    "  --page-wait SECONDS how long each prompt stands before ENTER (default 3)\n"
    "  --keys SCRIPT       lines of 'SECONDS KEY' (Left, Right, space, Return, Escape,\n"
    "                      PageDown, PageUp, Home, End, 0-9, b, period, p, Pause,\n"
    "                      Other), as a talk's recording holds them; without\n"
    "                      --page-wait each prompt waits for the script's next key;\n"
    "                      - reads the standard input\n"
    "  --live              the keys come as a talk is given (--keys - piped from the\n"
    "                      presenter's recording to -), and the video goes out at the\n"
    "                      talk's pace, some seconds behind it\n"
    "  --pages A-B, --pages N\n"
    "                      only those pages; a GIF or video from page A's first picture\n"
    "                      to page B's prompt\n"
    "  --loop N            a GIF plays N times, 1-65536 (default: over and over)\n"
    "  --end-hold SECONDS  the last picture of a GIF or video stands this much longer\n"
    "  --constant-frame-rate\n"
    "                      a video keeps every frame of --fps, none left out\n"
    "  --captions          each line of text as a caption in a WebVTT file beside a GIF\n"
    "                      or video (talk.mp4: talk.vtt), from its typing to its page's end;\n"
    "                      a video's subtitle track too\n"
    "  --mirror            every picture flipped left to right, for teleprompter glass\n"
    "  --title TEXT        the header's title in place of the program's (empty: none)\n"
    "  --author NAME       the header's author in place of the program's (empty: none)\n"
    "  --language CODE     the language of the header, prompts, messages and chapter\n"
    "                      titles, such as fi or de (default: from LANGUAGE, LC_ALL,\n"
    "                      LC_MESSAGES and LANG; English where there is no catalogue)\n"
    "  -h, --help          this text\n"
    "  -V, --version       the version\n";

// Tells the kind by the first test that fits, and gives nullopt for an empty or unknown name. A
// new folder has to be written with a slash at its end, as a name without one counts as a folder
// just when it already exists.
std::optional<OutputKind> output_kind_of(const std::string& output) {
    if (output.empty()) return std::nullopt;
    struct stat status {};
    // back() needs a text that isn't empty, which the return above ensures. The folder test stands
    // before the endings, so an existing folder called talk.gif gets pages and not a GIF.
    if (output.back() == '/' || (stat(output.c_str(), &status) == 0 && S_ISDIR(status.st_mode))) {
        return OutputKind::pages;
    }
    if (ends_with(output, ".gif")) return OutputKind::gif;
    if (ends_with(output, ".mp4")) return OutputKind::mp4;
    if (ends_with(output, ".webm")) return OutputKind::webm;
    // The URL schemes are compared as typed, in lower case, unlike the file endings.
    if (output.starts_with("rtmp://") || output.starts_with("rtmps://")) return OutputKind::rtmp;
    if (output.starts_with("srt://")) return OutputKind::srt;
    if (ends_with(output, ".m3u8")) return OutputKind::hls;
    return std::nullopt;
}

std::string translated_usage() {
    const std::string_view usage = usage_text;
    const std::size_t first_line_end = usage.find('\n');
    // The line break that parts the two pieces belongs to neither lookup, so it is put back by
    // hand.
    return common::gettext_translated(usage.substr(0, first_line_end)) + "\n" +
           common::gettext_translated(usage.substr(first_line_end + 1));
}

// On success the request is render and the mistake is empty. A caller has to look at mistake and
// request before it uses the options, since an early return leaves file, output and kind unset or
// at their defaults.
ParsedCommandLine parse_command_line(int argc, char** argv) {
    ParsedCommandLine parsed;
    RenderOptions& options = parsed.options;
    // Stores the reason and returns a copy of parsed, so a case can end the parse with one return
    // statement. The options read before the mistake are still in that copy.
    auto mistake = [&](std::string reason) {
        parsed.mistake = std::move(reason);
        return parsed;
    };
    optind = 0;  // a fresh scan, also when called again
    // Keeps getopt_long from printing messages of its own; the reasons go back through mistake
    // instead.
    opterr = 0;
    for (;;) {
        // -h and -V as sunvarolmi takes them, and options after the files too.
        const int option = getopt_long(argc, argv, "hV", long_options, nullptr);
        // At the end of the scan GNU getopt_long has moved the words that are not options behind
        // the others, so they start at optind wherever they were typed.
        if (option == -1) break;
        // optarg is null for an option without a value, and a std::string can't be made from a
        // null pointer.
        const std::string value = optarg ? optarg : "";
        switch (option) {
            case speed:
                if (!presenter::parse_speed(value, options.speed)) {
                    return mistake(
                        message("--speed wants a whole number from 50 to 2560, not '%s'", {value}));
                }
                break;
            case clicks:
                options.clicks = true;
                break;
            case scale:
                // The range for pictures is tested here, and the tighter one for video waits until
                // the kind is known, because OUTPUT may come later. A scale of 12 passes here and
                // is refused below for an MP4.
                if (!whole_number(optarg, 1, 16, options.scale)) {
                    return mistake(
                        message("--scale wants a whole number from 1 to 16, not '%s'", {value}));
                }
                break;
            case fps:
                if (!whole_number(optarg, 1, 120, options.fps)) {
                    return mistake(
                        message("--fps wants a whole number from 1 to 120, not '%s'", {value}));
                }
                break;
            case page_wait: {
                const auto wait = presenter::parse_seconds(value);
                // Exactly 86400 seconds still passes; a text that doesn't parse and a longer wait
                // get the same message.
                if (!wait || *wait > std::chrono::seconds(longest_page_wait_seconds))
                    return mistake(message(
                        "--page-wait wants seconds up to a day (86400), such as 3 or 0.5, not '%s'",
                        {value}));
                options.page_wait = *wait;
                // Kept apart from the value because "--page-wait 3" equals the default and still
                // changes the run: prompts then stand for that time and don't wait for the
                // script's keys.
                options.page_wait_given = true;
                break;
            }
            case keys:
                // Just the name is kept. Whether the script exists and can be read shows when the
                // render starts.
                options.key_script = value;
                break;
            case pages:
                if (!page_range(value, options.first_page, options.last_page)) {
                    return mistake(message(
                        "--pages wants a page or pages such as 3 or 2-5, not '%s'", {value}));
                }
                break;
            case loop:
                // The lowest count is 1, so plays stays 0 just when --loop wasn't given. The check
                // for GIFs below and the endless loop both rest on that.
                if (!whole_number(optarg, 1, most_plays, options.plays)) {
                    return mistake(
                        message("--loop wants how many plays, 1 to 65536, not '%s'", {value}));
                }
                break;
            case end_hold: {
                const auto hold = presenter::parse_seconds(value);
                if (!hold || *hold > std::chrono::seconds(longest_page_wait_seconds)) {
                    return mistake(message(
                        "--end-hold wants seconds up to a day (86400), such as 3 or 0.5, not '%s'",
                        {value}));
                }
                // A hold of 0 is the same as no hold, so "--end-hold 0" passes the later check
                // even for a folder of pages.
                options.end_hold = *hold;
                break;
            }
            case constant_frame_rate:
                options.constant_frame_rate = true;
                break;
            case captions:
                options.captions = true;
                break;
            case mirror:
                options.mirror = true;
                break;
            case live:
                options.live = true;
                break;
            case title:
                // An empty text still sets the optional, which keeps "no title at all" apart from
                // "the program's own title".
                options.title = optarg;
                break;
            case author:
                options.author = optarg;
                break;
            case language:
                if (!common::language_name_is_valid(optarg)) {
                    return mistake(
                        message("--language wants a language's code, such as fi or pt_BR, not '%s'",
                                {optarg}));
                }
                // Just the code is stored; options.translate is left empty by this parse.
                options.language = optarg;
                break;
            case help:
            case 'h':
                // Returns at once, so FILE and OUTPUT may be missing and the options after this
                // one go unchecked. A mistake in an option before it has already been returned.
                parsed.request = Request::help;
                return parsed;
            case version:
            case 'V':
                parsed.request = Request::version;
                return parsed;
            default: {
                // The scan has moved past the word it could not use.
                const std::string given = optind > 0 && optind <= argc ? argv[optind - 1] : "?";
                // optopt tells the failures apart: below 256 it is an unknown letter, from speed
                // to version it is an option of the table, and 0 means a long name that
                // getopt_long doesn't know. The letter is taken from optopt because in a group
                // such as -xh the scan hasn't left the word yet, and given would be the word
                // before it.
                if (optopt != 0 && optopt < 256) {
                    const char letter[] = {'-', static_cast<char>(optopt), '\0'};
                    return mistake(message("unknown option '%s'", {letter}));
                }
                // With --fps as the last word, optopt is fps and given is "--fps".
                if (option == ':' || (optopt >= speed && optopt <= version)) {
                    return mistake(message("option '%s' wants a value", {given}));
                }
                return mistake(message("unknown option '%s'", {given}));
            }
        }
    }
    // For "sunvarolmi-render --clicks a.txt out.mp4" argc is 4 and optind ends at 2, which leaves
    // the two words wanted.
    const int left = argc - optind;
    if (left != 2) {
        return mistake(message(left < 2 ? "wants FILE and OUTPUT" : "wants only FILE and OUTPUT"));
    }
    options.file = argv[optind];
    options.output = argv[optind + 1];
    const auto kind = output_kind_of(options.output);
    const bool streamed =
        kind && (*kind == OutputKind::rtmp || *kind == OutputKind::srt || *kind == OutputKind::hls);
    // Stands before the test for an unknown kind, so --live with an unusable OUTPUT gets the
    // message that names the live forms. The optional may still be empty here, which is why
    // streamed tests kind before it reads it.
    if (options.live && !streamed) {
        return mistake(
            message("--live sends to an rtmp:// or srt:// URL or an .m3u8 playlist, not '%s'",
                    {options.output}));
    }
    if (!kind) {
        return mistake(message("OUTPUT '%s' is neither a folder nor a .gif, .mp4 or .webm file",
                               {options.output}));
    }
    // From here on kind holds a value, and the checks below may read it freely.
    options.kind = *kind;
    // Past this check live and streamed agree, so the checks that follow need to look at just one
    // of them.
    if (streamed && !options.live) {
        return mistake(message(
            "OUTPUT '%s' is a live stream: it wants --live, and the talk's keys as they come",
            {options.output}));
    }
    if (options.live) {
        // The script's name is what the run opens as its source of live keys, so it can't be left
        // empty.
        if (options.key_script.empty()) {
            return mistake(
                message("--live wants the talk's keys as they come: --keys - (or a FIFO)"));
        }
        if (options.captions) return mistake(message("--captions is for a GIF or a video file"));
        // Compared with the defaults, as no flag records that --pages was given: "--pages
        // 1-1000000" therefore counts as the whole talk.
        if (options.first_page != 1 || options.last_page != max_page) {
            return mistake(message("--pages is for a talk already given, not --live"));
        }
        // A stream that stops between changes stops its viewers' players.
        options.constant_frame_rate = true;
    }
    // Live streams count as video, so the constant frame rate set for them above passes its check
    // below.
    const bool video = *kind != OutputKind::pages && *kind != OutputKind::gif;
    if (options.plays != 0 && *kind != OutputKind::gif)
        return mistake(message("--loop is for a GIF"));
    if (options.end_hold.count() > 0 && *kind == OutputKind::pages) {
        return mistake(message("--end-hold is for a GIF or a video"));
    }
    if (options.captions && *kind == OutputKind::pages) {
        return mistake(message("--captions is for a GIF or a video"));
    }
    if (options.constant_frame_rate && !video) {
        return mistake(message("--constant-frame-rate is for a video"));
    }
    // Folders and GIFs get their own scale as the limit, so the comparison can't fail for them and
    // the general bound of 16 holds. The live kinds share the MP4 limit.
    const int largest_scale = *kind == OutputKind::webm ? largest_webm_scale
                              : video                   ? largest_mp4_scale
                                                        : options.scale;
    if (options.scale > largest_scale) {
        const std::string size = std::to_string(largest_scale * console::picture_width) + "x" +
                                 std::to_string(largest_scale * console::picture_height);
        // The values follow the order of the %s marks: scale 8 for a WebM gives 8, then 6, then
        // 3840x2880.
        return mistake(message(
            *kind == OutputKind::webm ? "--scale %s is too large for a WebM video: at most %s (%s)"
            : *kind == OutputKind::mp4
                ? "--scale %s is too large for an MP4 video: at most %s (%s)"
                : "--scale %s is too large for a live video: at most %s (%s)",
            {std::to_string(options.scale), std::to_string(largest_scale), size}));
    }
    return parsed;
}

}  // namespace render
