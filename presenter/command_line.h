#pragma once
// The program's command line and the lines it writes about it: what a run was asked for, the
// usage and version texts, and the one-line diagnostics on the standard error. Pure apart from
// getopt_long's own globals; called on the main thread before anything else starts.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "presenter/presenter.h"
#include "text_source/decoding_files.h"

namespace presenter {

inline constexpr int lowest_start_speed = 50;
inline constexpr int highest_start_speed = 2560;
inline constexpr int default_start_speed = 300;

// A start speed as the command lines take it: a whole number from lowest_start_speed to
// highest_start_speed, nothing else in the text. Leaves `speed` alone when it is not one.
bool parse_speed(std::string_view text, int& speed);

// Why `url` can't be a broadcast's publisher address, as "wants an http:// ... not 'x'"; empty
// when it can: http or https (any case), a host, no spaces or control characters.
std::string broadcast_url_refusal(std::string_view url);

// Exit statuses beside the presenter's own 0 and 1.
inline constexpr int bad_command_line_status = 2;

enum class CommandAction { run, show_help, show_version, refuse };

struct CommandLine {
    CommandAction action = CommandAction::run;
    // No arguments at all: the classic run on ./teksti.txt, by its old rules, undecoded.
    bool classic = true;
    std::optional<std::string> file;  // FILE; none: teksti.txt in the current directory
    bool full_screen = false;
    // --scale whole: whole factors in full screen too; by default full screen fills the screen.
    bool whole_factors_only = false;
    bool mirror = false;          // --mirror: the picture flipped left to right
    bool presenter_view = false;  // --presenter-view: a second window for the speaker
    int speed = default_start_speed;
    bool clicks = false;
    int start_page = 1;  // --start-page: the page the first start begins at
    // A talk recorded or driven: the presenter runs on the presentation's time
    // (backends/posix/system_presentation_clock), as the renderer does.
    std::optional<std::string> record;  // --record KEYS: the keys taken, written down
    // --broadcast URL: the talk published, key by key, to a pub/sub engine's HTTP publisher.
    std::optional<std::string> broadcast;
    std::optional<std::string> key_script;          // --keys SCRIPT: keys pressed at their moments
    std::optional<console::Nanoseconds> page_wait;  // --page-wait: a prompt's ENTER after this
    bool example = false;  // without FILE, the example that comes with the program
    // The header's title and author in place of the program's own, UTF-8 as given.
    std::optional<std::string> title;
    std::optional<std::string> author;
    std::optional<std::string> language;  // --language: in place of the environment's
    std::string refusal;  // why the command line was refused, one line without the name
};

// Reads the arguments the way getopt_long does (options and FILE in any order, `--` ending the
// options, unambiguous abbreviations). Never writes anything itself.
CommandLine parse_command_line(int argc, char* const argv[]);

// The example text `--example` shows, for the program at `program_path`: installed beside it,
// <prefix>/share/sunvarolmi/example.txt for <prefix>/bin/sunvarolmi, and made at the same place
// in the build folder.
std::string example_path(std::string_view program_path);

// --help's text, ending in a line break.
std::string_view usage_text();
// --help's text through `translate`: its first line and the rest apart, so that a line added
// to the rest before its translation leaves the first one translated.
std::string translated_usage(const std::function<std::string(std::string_view)>& translate);
inline constexpr std::string_view version_text = "sunvarolmi 1.0\n";
// What a refused command line writes on the standard error: its reason and the usage hint.
std::string refusal_text(const CommandLine& command);
// The renderer's options that replay a talk given with `command` in `language`, as a shell
// reads them (a recording's heading names them): the start state and what shapes the picture.
std::string replay_options(const CommandLine& command, std::string_view language);

// The classic run's one line of advice about a teksti.txt written by a modern editor; empty when
// the file looks as the classic rules expect.
std::string classic_text_advice(const text_source::TextLooks& looks);

// Sets the presenter and its reader up as the command line asks: the start speed and clicks,
// the person's text read decoded through `files`. The classic run is left exactly as it is.
// Returns the text's name as the diagnostics give it.
std::string set_up_run(const CommandLine& command, Presenter& presenter,
                       text_source::DecodingFiles& files);

// True when the run is recorded or driven, and so runs on the presentation's time.
inline bool on_presentation_time(const CommandLine& command) {
    return command.record || command.broadcast || command.key_script || command.page_wait;
}
// The line that refuses a run whose text can't be read (missing, a folder without teksti.txt,
// unreadable, not a regular file), before any window opens; empty when it can be read, and
// always for the classic run, which shows its own file-missing screen.
std::string text_refusal_line(const CommandLine& command);

// How a run ended, for the line that names why it failed.
struct RunEnd {
    int status = 0;              // run_presenter's
    std::string window_failure;  // the library's reason when no window could be opened
    bool text_missing = false;   // the run ended on the file-missing screen
    std::string text_name;       // the text as the person named it
    int open_error = 0;          // the negative errno of the open that failed; 0: not known
    int error_number = 0;        // the error that reached the fatal end
};
// The one line on the standard error after a run that failed; empty after an orderly end.
std::string failure_line(const RunEnd& end);

}  // namespace presenter
