/*
 * Turns the words of the command line into a CommandLine, sets a Presenter up from it, and words
 * the lines for a run that is refused or fails. parse_command_line stops at the first thing it
 * can't accept and returns the refusal inside the result; refusal_text then makes it fit for a
 * terminal. A run without arguments is marked classic, and set_up_run and text_refusal_line leave
 * such a run alone. Nothing here prints: the functions return text for the caller. The parse works
 * through getopt's global variables, so two can't run at once.
 */
#include "presenter/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/catalogue.h"
#include "common/language_in_use.h"
#include "common/message_text.h"
#include "common/program_error.h"
#include "presenter/key_script.h"
#include "presenter/screen_texts.h"

namespace presenter {
namespace {

constexpr std::string_view program_name = "sunvarolmi";
using common::message;

// The data folder under the prefix, as the install puts it (CMAKE_INSTALL_DATADIR).
#ifndef SUNVAROLMI_DATA_FOLDER
#define SUNVAROLMI_DATA_FOLDER "share"
#endif
constexpr std::string_view example_data_folder = SUNVAROLMI_DATA_FOLDER;

// The speed limits stand here as plain words, and again in the --speed refusal, while parse_speed
// compares with lowest_start_speed and highest_start_speed: a change of the limits has to be made
// in all of these places. The first line is handed to a translator apart from the rest, see
// translated_usage.
constexpr std::string_view usage =
    "Usage: sunvarolmi [OPTIONS] [FILE]\n"
    "Types a text onto a 640x480 screen, page by page, one character at a time.\n"
    "\n"
    "  FILE          the text to show; any name, and a folder means its teksti.txt.\n"
    "                UTF-8, UTF-16 and eight-bit text are read as written and long\n"
    "                lines are wrapped. Without FILE: teksti.txt here.\n"
    "  --fullscreen  start in full screen (Alt+Enter switches at any time)\n"
    "  --window      start in a window (the default)\n"
    "  --scale fill|whole\n"
    "                full screen fills the screen's height, sharply scaled (fill,\n"
    "                the default), or shows the picture at a whole multiple (whole);\n"
    "                a window always shows a whole multiple\n"
    "  --mirror      show the picture flipped left to right (teleprompter glass)\n"
    "  --presenter-view\n"
    "                a second window for the speaker: the whole page, the typing\n"
    "                position, the next page's first lines, the page of the total,\n"
    "                the times, the clock and the speed; with a second display it\n"
    "                opens on the first and the talk goes full screen on the second\n"
    "  --speed N     start at typing speed N, a whole number from 50 to 2560 (300)\n"
    "  --clicks      start with the key clicks on\n"
    "  --start-page N\n"
    "                start at page N (the last page when the text is shorter)\n"
    "  --record KEYS write each key taken, with its moment, to KEYS as lines of\n"
    "                'SECONDS KEY'; sunvarolmi-render --keys KEYS replays the talk;\n"
    "                KEYS - is the standard output, line by line as the keys come\n"
    "  --broadcast URL\n"
    "                publish the talk as it is given, its text, options and keys,\n"
    "                by HTTP POST to URL (an nchan publisher): browsers follow\n"
    "                it with the page's index.html#live=SUBSCRIBER-URL\n"
    "  --keys SCRIPT press the keys of SCRIPT ('SECONDS KEY' lines) at their moments;\n"
    "                the keyboard still works alongside\n"
    "  --page-wait SECONDS\n"
    "                each prompt stands SECONDS, then goes on as ENTER does; at the\n"
    "                end of the text that starts again, so the text loops unattended\n"
    "  --title TEXT  show TEXT as the header's title (empty: none)\n"
    "  --author NAME show NAME as the header's author (empty: none)\n"
    "  --language CODE\n"
    "                the language of the header, the prompts and the messages, such\n"
    "                as fi, sv or de (the default comes from LANGUAGE, LC_ALL,\n"
    "                LC_MESSAGES and LANG; English where there is no catalogue)\n"
    "  --example     without FILE, show the example that comes with the program\n"
    "                (the menu entry starts it so)\n"
    "  --help        show this text and end\n"
    "  --version     show the version and end\n"
    "\n"
    "Keys: left and right arrow slower and faster, space clicks on and off,\n"
    "ENTER finishes the line or turns the page, ESC ends. With FILE also: Page\n"
    "Down turns the page (while typing, finishes it), Page Up back, Home page 1,\n"
    "End the last page, a number and ENTER that page, B or . a black screen,\n"
    "P or Pause holds the typing.\n"
    "A text file dropped onto the window is presented from its start.\n"
    "With no arguments at all the classic run reads ./teksti.txt by its old rules.\n";

constexpr std::string_view usage_hint =
    "Usage: sunvarolmi [OPTIONS] [FILE]; 'sunvarolmi --help' tells more.";

// getopt_long returns these through the same int as its own '?' and ':' and the short letters, so
// the long-only options start at 1000, beyond any character. Help and version use their letters as
// codes, so '-h' and '--help' reach the same case.
enum OptionCode : int {
    full_screen_option = 1000,
    window_option,
    scale_option,
    mirror_option,
    presenter_view_option,
    speed_option,
    clicks_option,
    start_page_option,
    record_option,
    broadcast_option,
    keys_option,
    page_wait_option,
    example_option,
    title_option,
    author_option,
    language_option,
    help_option = 'h',
    version_option = 'V',
};

// With a null flag pointer getopt_long returns the last field as the code, and the row of zeros
// ends the table. It also takes a shortened name while only one option fits: '--sp' is --speed,
// but '--p' fits both --presenter-view and --page-wait. A new option needs a code, a row, a case
// in the switch and its lines in the usage; a row without a case ends in the default branch and is
// refused.
constexpr option long_options[] = {
    {"fullscreen", no_argument, nullptr, full_screen_option},
    {"window", no_argument, nullptr, window_option},
    {"scale", required_argument, nullptr, scale_option},
    {"mirror", no_argument, nullptr, mirror_option},
    {"presenter-view", no_argument, nullptr, presenter_view_option},
    {"speed", required_argument, nullptr, speed_option},
    {"clicks", no_argument, nullptr, clicks_option},
    {"start-page", required_argument, nullptr, start_page_option},
    {"record", required_argument, nullptr, record_option},
    {"broadcast", required_argument, nullptr, broadcast_option},
    {"keys", required_argument, nullptr, keys_option},
    {"page-wait", required_argument, nullptr, page_wait_option},
    {"example", no_argument, nullptr, example_option},
    {"title", required_argument, nullptr, title_option},
    {"author", required_argument, nullptr, author_option},
    {"language", required_argument, nullptr, language_option},
    {"help", no_argument, nullptr, help_option},
    {"version", no_argument, nullptr, version_option},
    {nullptr, 0, nullptr, 0},
};
// Leading ':' : a missing value is told apart from an unknown option. Leading '+' is not
// wanted: options may follow FILE.
constexpr const char* short_options = ":hV";

// Works on its own copy and keeps the options read so far, so the result still tells what came
// before the refused word.
CommandLine refuse(CommandLine command, std::string reason) {
    command.action = CommandAction::refuse;
    command.refusal = std::move(reason);
    return command;
}

// The option as the person wrote it; getopt has just stepped past it.
std::string written_option(char* const argv[], int index) {
    // The value is cut off for the message: '--mirror=yes' gives '--mirror'. A word without '='
    // stays whole.
    std::string_view word = argv[index];
    if (const std::size_t equals = word.find('='); equals != std::string_view::npos)
        word = word.substr(0, equals);
    return std::string(word);
}

}  // namespace

// Gives the reason the address is refused, or an empty string when it passes. The reason begins
// with 'wants', so that the caller can put the option's name before it, and quotes the address as
// it was typed; the escaping for a terminal is left to whoever shows it.
std::string broadcast_url_refusal(std::string_view url) {
    const std::string shown = "'" + std::string(url) + "'";
    std::string_view rest = url;
    // Takes the scheme off the front of rest only on a full match, so a failed try with http
    // leaves rest untouched for the try with https. The letters of rest are lowered and those of
    // scheme are not: scheme has to be given in small letters.
    const auto starts_with_scheme = [&rest](std::string_view scheme) {
        if (rest.size() < scheme.size()) return false;
        for (std::size_t i = 0; i < scheme.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(rest[i])) != scheme[i]) return false;
        }
        rest.remove_prefix(scheme.size());
        return true;
    };
    if (!starts_with_scheme("http://") && !starts_with_scheme("https://"))
        return message("wants an http:// or https:// address, not %s", {shown});
    // Whatever follows goes to the library as one address: nothing in it may split a request
    // line or a header.
    const bool unsafe = std::any_of(url.begin(), url.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7f;
    });
    const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
    // Without an '@' rfind gives npos, and npos + 1 wraps to 0, so the whole host part is kept.
    // 'user@:80' leaves ':80', a port with no host before it, which is refused just as an empty
    // host is.
    const std::string_view bare_host = host.substr(host.rfind('@') + 1);
    if (unsafe || bare_host.empty() || bare_host.front() == ':')
        return message("wants an http:// or https:// address with a host, not %s", {shown});
    return {};
}

// Sets speed only when it returns true, so a refused text leaves the caller's value as it was. The
// whole text must be the number: '300x' stops at the x and fails, as do ' 300' and '+300', which
// from_chars doesn't read, and a number too large for an int comes back as an error.
bool parse_speed(std::string_view text, int& speed) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return false;
    if (value < lowest_start_speed || value > highest_start_speed) return false;
    speed = value;
    return true;
}

CommandLine parse_command_line(int argc, char* const argv[]) {
    CommandLine command;
    // Any word at all ends the classic run: even '--window' alone, which names the default, makes
    // set_up_run turn the book on.
    command.classic = argc <= 1;
    if (command.classic) return command;

    // getopt_long reorders the words it is given; the caller's stay as they are.
    std::vector<char*> words(argv, argv + argc);
    // getopt is used to a main-style array with a null pointer after the last word; argc doesn't
    // count it. Only the pointers are copied, so optarg points into the caller's own strings.
    words.push_back(nullptr);
    // Keeps getopt from printing its own complaints; the reasons travel in the CommandLine
    // instead.
    opterr = 0;
    optind = 0;  // a fresh scan, as glibc reads it
    for (;;) {
        const int code = getopt_long(argc, words.data(), short_options, long_options, nullptr);
        if (code == -1) break;
        switch (code) {
            case full_screen_option:
                command.full_screen = true;
                break;
            // Options are taken in order and the last one wins: '--fullscreen --window' starts in
            // a window.
            case window_option:
                command.full_screen = false;
                break;
            case scale_option:
                if (std::string_view(optarg) != "fill" && std::string_view(optarg) != "whole") {
                    return refuse(command,
                                  message("--scale wants fill or whole, not '%s'", {optarg}));
                }
                command.whole_factors_only = std::string_view(optarg) == "whole";
                break;
            case mirror_option:
                command.mirror = true;
                break;
            case presenter_view_option:
                command.presenter_view = true;
                break;
            case speed_option:
                if (!parse_speed(optarg, command.speed)) {
                    return refuse(command, message("--speed wants a whole number from 50 to 2560, "
                                                   "not '%s'",
                                                   {optarg}));
                }
                break;
            case clicks_option:
                command.clicks = true;
                break;
            case start_page_option: {
                int page = 0;
                const std::string_view text = optarg;
                // Read as strictly as the speed: '2a' and an empty text are refused, while '0' and
                // '-1' are read as numbers and then fail the test for page < 1. No upper limit is
                // checked here, since the length of the text isn't known yet.
                const auto [end, error] =
                    std::from_chars(text.data(), text.data() + text.size(), page);
                if (text.empty() || error != std::errc{} || end != text.data() + text.size() ||
                    page < 1) {
                    return refuse(
                        command,
                        message("--start-page wants a page number from 1 on, not '%s'", {optarg}));
                }
                command.start_page = page;
                break;
            }
            case record_option:
                // '--record=' or an empty shell variable gives an empty value, which getopt
                // accepts, so it is caught here.
                if (*optarg == '\0') return refuse(command, message("--record wants a file name"));
                command.record = optarg;
                break;
            case broadcast_option:
                if (const std::string reason = broadcast_url_refusal(optarg); !reason.empty())
                    return refuse(command, "--broadcast " + reason);
                command.broadcast = optarg;
                break;
            case keys_option:
                if (*optarg == '\0') return refuse(command, message("--keys wants a file name"));
                command.key_script = optarg;
                break;
            case page_wait_option: {
                const auto wait = parse_seconds(optarg);
                if (!wait) {
                    return refuse(
                        command,
                        message("--page-wait wants seconds, such as 3 or 0.5, not '%s'", {optarg}));
                }
                command.page_wait = *wait;
                break;
            }
            case example_option:
                command.example = true;
                break;
            case title_option:
                // Unlike a file name, an empty title is accepted: it means that none is shown,
                // which differs from the option not being given.
                command.title = optarg;
                break;
            case author_option:
                command.author = optarg;
                break;
            case language_option:
                if (!common::language_name_is_valid(optarg)) {
                    return refuse(command, message("--language wants a language's code, such as "
                                                   "fi or pt_BR, not '%s'",
                                                   {optarg}));
                }
                command.language = optarg;
                break;
            // Returns at once, so what follows isn't looked at: '--help --speed x' shows the help,
            // while '--speed x --help' is refused for the speed.
            case help_option:
                command.action = CommandAction::show_help;
                return command;
            case version_option:
                command.action = CommandAction::show_version;
                return command;
            // getopt returns ':' for a missing value only because short_options starts with one;
            // otherwise the case would come as '?' and land among the unknown options.
            case ':':
                return refuse(command, message("%s needs a value",
                                               {written_option(words.data(), optind - 1)}));
            default: {
                const std::string word = written_option(words.data(), optind - 1);
                // A long option that takes no value but was given one reads as unknown to
                // getopt when spelled in full; say what is wrong with it.
                if (optopt != 0 && optopt != '?' && word.starts_with("--"))
                    return refuse(command, message("%s takes no value", {word}));
                // getopt leaves optopt at 0 for a long name it doesn't know, so '--foo' passes the
                // test above and is named here. For an unknown letter optopt holds the letter
                // itself.
                if (word.starts_with("--"))
                    return refuse(command, message("unknown option '%s'", {word}));
                const char letter[] = {'-', static_cast<char>(optopt), '\0'};
                return refuse(command, message("unknown option '%s'", {letter}));
            }
        }
    }
    // getopt has moved the words that are no options to the end of words, with optind at the first
    // of them. 'talk.txt --mirror' becomes '--mirror talk.txt' after the program's name, so argc
    // is 3, optind 2 and one file is left. The names must be read from words, as argv keeps the
    // old order.
    const int files = argc - optind;
    if (files > 1) {
        return refuse(command, message("one text at a time, not '%s' and '%s'",
                                       {words[optind], words[optind + 1]}));
    }
    if (files == 1) {
        if (*words[optind] == '\0')
            return refuse(command, message("the name of the text is empty"));
        command.file = words[optind];
    }
    return command;
}

// Returns the name the text goes by in this run. A classic run leaves before anything is set, so
// presenter and files stay exactly as the caller made them; the book, the start page, the speed
// and the clicks are touched only when arguments were given.
std::string set_up_run(const CommandLine& command, Presenter& presenter,
                       text_source::DecodingFiles& files) {
    const std::string classic_name(text_file_name);
    if (command.classic) return classic_name;
    presenter.book.enabled = true;
    presenter.book.start_page = command.start_page;
    presenter.start.speed = static_cast<float>(command.speed);
    presenter.start.sound_on = command.clicks ? clicks_on_value : clicks_off_value;
    // A long run of NUL bytes decodes to nothing for many reads within one of the reader's:
    // each counts as one of the reader's, so its quit check runs there too.
    files.between_reads = [&reader = presenter.reader] {
        ++reader.reads_in_line;
        if (reader.before_read) reader.before_read();
    };
    if (!command.file) {
        presenter.reader.system = &files;
        return classic_name;
    }
    text_source::read_person_text(presenter.reader, files, *command.file);
    // No pinned path after the call is taken to mean that FILE is a folder, so 'talks' is named
    // 'talks/teksti.txt'.
    if (files.pinned_path.empty()) return *command.file + "/" + classic_name;
    return *command.file;
}

// Empty when there is nothing to refuse, and for a classic run without looking at the disk.
// Without FILE the current folder is asked about, as '.', which is why the name and the reason may
// need putting right below.
std::string text_refusal_line(const CommandLine& command) {
    if (command.classic) return {};
    const std::string path = command.file.value_or(".");
    std::string reason = text_source::person_text_refusal(path);
    if (reason.empty()) return {};
    std::string name = path;
    if (!command.file) {  // teksti.txt here, as the person sees it
        name = text_file_name;
        // The reasons are compared as finished, translated sentences, so this message has to be
        // worded exactly as the one person_text_refusal returns. The person named no folder, so
        // 'no teksti.txt in it' would puzzle; the system's words for a missing file take its
        // place.
        if (reason == message("no %s in it", {text_source::folder_text_name}))
            reason = common::system_reason(ENOENT);
    }
    return std::string(program_name) + ": " +
           message("cannot open %s: %s", {common::escaped_for_terminal(name), reason}) + "\n";
}

std::string example_path(std::string_view program_path) {
    std::string path(program_path);
    // Two steps up: from the program to its folder (bin) to the prefix.
    for (int step = 0; step < 2; ++step) {
        // '/usr/bin/sunvarolmi' shrinks to '/usr/bin' and then to '/usr', and with the default
        // data folder the result is '/usr/share/sunvarolmi/example.txt'. A program in '/bin'
        // leaves an empty prefix, and the '/' added below makes that the root. Where no slash is
        // left the path becomes empty too.
        const std::size_t slash = path.rfind('/');
        path.resize(slash == std::string::npos ? 0 : slash);
    }
    path += '/';
    path += example_data_folder;
    path += "/sunvarolmi/example.txt";
    return path;
}

std::string_view usage_text() { return usage; }

// translate is called with exactly two texts: the first line without its line end, and all the
// rest as one piece, final line end included. A change to any character of the usage changes the
// text that translate is asked for.
std::string translated_usage(const std::function<std::string(std::string_view)>& translate) {
    const std::size_t first_line_end = usage.find('\n');
    return translate(usage.substr(0, first_line_end)) + "\n" +
           translate(usage.substr(first_line_end + 1));
}

namespace {

// `word` as one word of a shell's command line: as it stands when it holds nothing a shell
// reads otherwise, else in single quotes, or as $'...' when it holds a control character, so a
// heading line stays one line whatever the title is.
std::string shell_word(std::string_view word) {
    const auto plain = [](unsigned char c) {
        // Bytes from 0x80 up count as plain, so the letters of a UTF-8 name stay readable without
        // quotes.
        return std::isalnum(c) != 0 || c == '_' || c == '.' || c == '/' || c == '-' || c == ',' ||
               c == '+' || c == ':' || c == '@' || c >= 0x80;
    };
    const auto control = [](unsigned char c) { return c < 0x20 || c == 0x7f; };
    if (!word.empty() && std::all_of(word.begin(), word.end(), plain)) return std::string(word);
    // An empty word fails the test above and comes here, where it becomes '' and still counts as a
    // word; without the quotes the option before it would take the next word as its value.
    if (std::none_of(word.begin(), word.end(), control)) {
        std::string quoted = "'";
        // Nothing can be escaped within single quotes, so a quote in the word closes them, adds an
        // escaped quote and opens them again: it's becomes 'it'\''s'.
        for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return quoted + "'";
    }
    std::string quoted = "$'";
    for (const char c : word) {
        const auto byte = static_cast<unsigned char>(c);
        if (control(byte)) {
            // Room for the backslash, three digits and the closing NUL. A line feed becomes \012,
            // and the fixed three digits matter: a '1' after it gives \0121, which a shell still
            // reads as a line feed and a 1.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\%03o", byte);
            quoted += escape;
        } else {
            if (c == '\'' || c == '\\') quoted += '\\';
            quoted += c;
        }
    }
    return quoted + "'";
}

}  // namespace

// Puts the options back into words a shell splits as they were given. Speed and language are
// written even when the person gave neither, so the line doesn't lean on defaults; the language is
// the caller's, not command.language. The text, the start page and the options for the window and
// the scale are left out. A title given as empty is kept as '--title ''', which differs from no
// title.
std::string replay_options(const CommandLine& command, std::string_view language) {
    std::string options = "--speed " + std::to_string(command.speed);
    if (command.clicks) options += " --clicks";
    if (command.mirror) options += " --mirror";
    options += " --language " + shell_word(language);
    if (command.title) options += " --title " + shell_word(*command.title);
    if (command.author) options += " --author " + shell_word(*command.author);
    return options;
}

std::string refusal_text(const CommandLine& command) {
    std::string text(program_name);
    text += ": ";
    // The refusal quotes what was typed, which may hold control characters that a terminal would
    // act on, so it is escaped here, at the point where it becomes output.
    text += common::escaped_for_terminal(command.refusal);
    text += '\n';
    text += message(usage_hint);
    text += '\n';
    return text;
}

std::string classic_text_advice(const text_source::TextLooks& looks) {
    std::string what;
    switch (looks.encoding) {
        case text_source::TextEncoding::utf8:
            what = "UTF-8 text";
            break;
        case text_source::TextEncoding::utf16le:
        case text_source::TextEncoding::utf16be:
            what = "UTF-16 text";
            break;
        case text_source::TextEncoding::eight_bit:
            // Eight-bit text without bare LF line ends is what the classic run gets no advice
            // about; the other encodings get it whatever their line ends are. With LF the line
            // says 'looks like text with LF line ends'.
            if (!looks.line_feeds_only) return {};
            what = "text";
            break;
    }
    if (looks.line_feeds_only) what += " with LF line ends";
    return std::string(program_name) + ": teksti.txt looks like " + what +
           ", which the classic run shows garbled; 'sunvarolmi teksti.txt' shows it as written\n";
}

// Empty for a run that ended well and for a failure with no cause noted here. Only one cause is
// named, in the order of the tests: a window that failed to open hides a missing text, and that
// hides an error number.
std::string failure_line(const RunEnd& end) {
    if (end.status == 0) return {};
    std::string line(program_name);
    if (!end.window_failure.empty()) {
        line += ": " + message("cannot open a window: %s",
                               {common::escaped_for_terminal(end.window_failure)});
    } else if (end.text_missing) {
        const std::string name = common::escaped_for_terminal(end.text_name);
        line += ": ";
        // A negative open_error is an errno with its sign turned, so -2 is looked up as 2; with 0
        // or more there is no reason to give and the line ends after the name.
        line += end.open_error < 0
                    ? message("cannot open %s: %s", {name, common::system_reason(-end.open_error)})
                    : message("cannot open %s", {name});
    } else if (end.error_number != 0) {
        line += ": ";
        line += common::error_text(end.error_number);
    } else {
        return {};  // reported where it happened
    }
    line += '\n';
    return line;
}

}  // namespace presenter
