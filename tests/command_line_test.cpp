// The command line as a person types it: what each option asks for, the refusals, the lines on
// the standard error; and a whole session on a person's own UTF-8 file, checked on the picture.

#include "presenter/command_line.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/message_text.h"
#include "console/screen/colours.h"
#include "presenter/error_routing.h"
#include "presenter/screen_texts.h"
#include "support/screen_reader.h"
#include "support/session.h"

namespace {

using presenter::CommandAction;
using presenter::CommandLine;
using test_support::Session;
namespace keys = test_support::keys;

// Builds the argument array as main receives it, program name first and a null pointer last. The
// name is inserted before the pointers are taken, since inserting can move the strings. The words
// die on return, so a CommandLine must not point into them.
CommandLine parse(std::vector<std::string> words) {
    words.insert(words.begin(), "sunvarolmi");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    return presenter::parse_command_line(static_cast<int>(words.size()), argv.data());
}

// What one accepted command line must yield. The cases that don't give a speed expect 300, the
// default.
struct RunCase {
    const char* name;
    std::vector<std::string> words;
    // Empty when the words name no text.
    std::optional<std::string> file;
    bool full_screen;
    int speed;
    bool clicks;
};

// clang-format off
const std::vector<RunCase> run_cases = {
    {"FileOnly", {"my text.txt"}, "my text.txt", false, 300, false},
    {"EveryOptionAroundTheFile", {"--fullscreen", "a+b:c;.txt", "--speed", "2560", "--clicks"},
     "a+b:c;.txt", true, 2560, true},
    {"SpeedWithEqualsAndTheLowest", {"--speed=50"}, std::nullopt, false, 50, false},
    {"WindowAfterFullScreenWins", {"--fullscreen", "--window"}, std::nullopt, false, 300, false},
    {"AbbreviatedOption", {"--full"}, std::nullopt, true, 300, false},
    {"DashDashEndsTheOptions", {"--", "--speed"}, "--speed", false, 300, false},
};
// clang-format on

class Accepted : public testing::TestWithParam<RunCase> {};

TEST_P(Accepted, AsThePersonMeantIt) {
    const RunCase& c = GetParam();
    // Twice: a second scan must not depend on what the first left in getopt's globals.
    for (int round = 0; round < 2; ++round) {
        const CommandLine command = parse(c.words);
        EXPECT_EQ(command.action, CommandAction::run);
        // Each case has at least one word, and one is enough to leave the classic run, even `--`
        // or `--window`.
        EXPECT_FALSE(command.classic);
        EXPECT_EQ(command.file, c.file);
        EXPECT_EQ(command.full_screen, c.full_screen);
        EXPECT_EQ(command.speed, c.speed);
        EXPECT_EQ(command.clicks, c.clicks);
    }
}

// The case's name becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Accepted, testing::ValuesIn(run_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Full screen fills the screen unless whole factors are asked for; the last word counts.
TEST(CommandLine, ScaleFillOrWhole) {
    EXPECT_FALSE(parse({"--fullscreen"}).whole_factors_only);
    EXPECT_TRUE(parse({"--scale", "whole", "--fullscreen"}).whole_factors_only);
    // Both values are valid on their own, so this shows the later one overriding the earlier.
    EXPECT_FALSE(parse({"--scale=whole", "--scale=fill"}).whole_factors_only);
    EXPECT_FALSE(parse({"--fullscreen"}).mirror);
    EXPECT_TRUE(parse({"--mirror", "talk.txt"}).mirror);
}

// The refusal is compared whole, so a change of wording in the parser needs the same change in the
// table.
struct RefusedCase {
    const char* name;
    std::vector<std::string> words;
    std::string refusal;
};

// clang-format off
const std::vector<RefusedCase> refused_cases = {
    {"UnknownLongOption", {"--slow"}, "unknown option '--slow'"},
    {"UnknownShortOption", {"-q"}, "unknown option '-q'"},
    {"SpeedMissing", {"--speed"}, "--speed needs a value"},
    {"SpeedTooLow", {"--speed", "49"}, "--speed wants a whole number from 50 to 2560, not '49'"},
    {"SpeedTooHigh", {"--speed=2561"}, "--speed wants a whole number from 50 to 2560, not '2561'"},
    {"SpeedNotWhole", {"--speed", "300.5"},
     "--speed wants a whole number from 50 to 2560, not '300.5'"},
    {"SpeedHuge", {"--speed", "99999999999999999999"},
     "--speed wants a whole number from 50 to 2560, not '99999999999999999999'"},
    {"ValueForAFlag", {"--clicks=yes"}, "--clicks takes no value"},
    {"ScaleUnknown", {"--scale", "2"}, "--scale wants fill or whole, not '2'"},
    {"TwoFiles", {"a.txt", "b.txt"}, "one text at a time, not 'a.txt' and 'b.txt'"},
    {"EmptyName", {""}, "the name of the text is empty"},
    {"PageWaitNegative", {"--page-wait", "-1"},
     "--page-wait wants seconds, such as 3 or 0.5, not '-1'"},
    {"PageWaitNotANumber", {"--page-wait=soon"},
     "--page-wait wants seconds, such as 3 or 0.5, not 'soon'"},
    {"PageWaitMissing", {"--page-wait"}, "--page-wait needs a value"},
    {"RecordEmpty", {"--record", ""}, "--record wants a file name"},
    {"KeysEmpty", {"--keys="}, "--keys wants a file name"},
    {"StartPageZero", {"--start-page", "0"}, "--start-page wants a page number from 1 on, not '0'"},
    {"StartPageNotANumber", {"--start-page=two"},
     "--start-page wants a page number from 1 on, not 'two'"},
    {"StartPageMissing", {"--start-page"}, "--start-page needs a value"},
    {"BroadcastNotHttp", {"--broadcast", "ftp://host/pub"},
     "--broadcast wants an http:// or https:// address, not 'ftp://host/pub'"},
    {"BroadcastNoScheme", {"--broadcast", "localhost/pub"},
     "--broadcast wants an http:// or https:// address, not 'localhost/pub'"},
    {"BroadcastNoHost", {"--broadcast", "https:///pub"},
     "--broadcast wants an http:// or https:// address with a host, not 'https:///pub'"},
    {"BroadcastOnlyAPort", {"--broadcast", "http://:8080/pub"},
     "--broadcast wants an http:// or https:// address with a host, not 'http://:8080/pub'"},
    {"BroadcastSplitLine", {"--broadcast", "http://h/pub\r\nX: y"},
     "--broadcast wants an http:// or https:// address with a host, not 'http://h/pub\r\nX: y'"},
    {"BroadcastSpace", {"--broadcast", "http://h/a b"},
     "--broadcast wants an http:// or https:// address with a host, not 'http://h/a b'"},
};
// clang-format on

class Refused : public testing::TestWithParam<RefusedCase> {};

// The second round matters more here than for accepted lines: a refusal can stop the scan in the
// middle of the words, and the next scan has to start afresh all the same.
TEST_P(Refused, WithItsReason) {
    for (int round = 0; round < 2; ++round) {
        const CommandLine command = parse(GetParam().words);
        EXPECT_EQ(command.action, CommandAction::refuse);
        // The refusal holds the typed value as it is, line breaks included, as the
        // BroadcastSplitLine case shows. Escaping comes later, when refusal_text makes the
        // message.
        EXPECT_EQ(command.refusal, GetParam().refusal);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Refused, testing::ValuesIn(refused_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The scan stops at the first of these options, so the unknown option and the speed below 50
// behind them are not refused. A file name in front does no harm.
TEST(CommandLine, HelpAndVersionWinOverEverythingAfterThem) {
    EXPECT_EQ(parse({"x.txt", "--help", "--bogus"}).action, CommandAction::show_help);
    EXPECT_EQ(parse({"-h"}).action, CommandAction::show_help);
    EXPECT_EQ(parse({"--version", "--speed=1"}).action, CommandAction::show_version);
}

TEST(CommandLine, StartPageIsTaken) {
    // Pages count from 1, which is also the default.
    EXPECT_EQ(parse({"talk.txt"}).start_page, 1);
    EXPECT_EQ(parse({"--start-page", "12", "talk.txt"}).start_page, 12);
}

// A recording's heading names the renderer's options that replay the talk; each value is one
// word of a shell's line, and the heading stays one line whatever the title holds.
TEST(CommandLine, ReplayOptionsNameWhatShapesThePictureAsAShellReadsThem) {
    struct Case {
        std::vector<std::string> arguments;
        std::string language;
        std::string options;
    };
    // The speed and the language appear even when the person gave neither; the text's name is left
    // out. Three spellings are covered: a plain word stays bare, an empty value or one with spaces
    // or shell signs goes in single quotes, and one with a line feed takes the $'...' form. Within
    // single quotes an apostrophe closes them, stands escaped and opens them again: It's becomes
    // 'It'\''s'. In the $'...' form the line feed is the octal \012, so the options stay on one
    // line.
    const std::vector<Case> cases = {
        {{"talk.txt"}, "en", "--speed 300 --language en"},
        {{"--speed", "400", "--clicks", "--mirror", "talk.txt"},
         "fi",
         "--speed 400 --clicks --mirror --language fi"},
        {{"--title", "Ohjelmointi", "--author", "", "talk.txt"},
         "fi",
         "--speed 300 --language fi --title Ohjelmointi --author ''"},
        {{"--title", "It's $HOME `now`", "talk.txt"},
         "pt_BR",
         "--speed 300 --language pt_BR --title 'It'\\''s $HOME `now`'"},
        {{"--title", "two\nlines 'a'", "talk.txt"},
         "en",
         "--speed 300 --language en --title $'two\\012lines \\'a\\''"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(presenter::replay_options(parse(test.arguments), test.language), test.options);
    }
}

// The program's name alone, with no option or file, is what selects the classic run.
TEST(CommandLine, NoArgumentsIsTheClassicRun) {
    const CommandLine command = parse({});
    EXPECT_TRUE(command.classic);
    EXPECT_EQ(command.action, CommandAction::run);
    EXPECT_EQ(command.file, std::nullopt);
}

TEST(CommandLine, ARecordedOrDrivenTalkRunsOnThePresentationsTime) {
    // A speed changes how fast the text is typed but does not by itself move the run to the
    // presentation's time.
    const CommandLine plain = parse({"talk.txt", "--speed", "600"});
    EXPECT_FALSE(presenter::on_presentation_time(plain));
    const CommandLine talk =
        parse({"--record", "talk.keys", "talk.txt", "--keys", "drive.keys", "--page-wait", "2.5"});
    EXPECT_EQ(talk.action, CommandAction::run);
    EXPECT_EQ(talk.record, "talk.keys");
    EXPECT_EQ(talk.key_script, "drive.keys");
    // Fractions of a second are kept: 2.5 becomes 2500 ms.
    EXPECT_EQ(talk.page_wait, std::chrono::milliseconds(2500));
    EXPECT_EQ(talk.file, "talk.txt");
    EXPECT_TRUE(presenter::on_presentation_time(talk));
    // A wait of 0 counts as well, so it is the option's presence that decides and not its value.
    EXPECT_TRUE(presenter::on_presentation_time(parse({"--page-wait", "0"})));
    // The scheme is recognised in capitals too, and the address is kept exactly as typed, with its
    // user, port and path.
    const CommandLine broadcast = parse({"--broadcast", "HTTPS://user@host:8443/pub/talk", "t"});
    EXPECT_EQ(broadcast.broadcast, "HTTPS://user@host:8443/pub/talk");
    EXPECT_TRUE(presenter::on_presentation_time(broadcast));
}

// The hint is the same whatever the reason, and both lines end in a line feed.
TEST(CommandLine, RefusalIsItsReasonAndTheUsageHint) {
    EXPECT_EQ(presenter::refusal_text(parse({"--slow"})),
              "sunvarolmi: unknown option '--slow'\n"
              "Usage: sunvarolmi [OPTIONS] [FILE]; 'sunvarolmi --help' tells more.\n");
}

// A name or a value the person typed reaches the terminal as text: a control byte would move the
// cursor, set the window's title or split the line.
TEST(CommandLine, ControlBytesInMessagesAreWrittenOut) {
    // The second name is there to cause a refusal that quotes the first. Its escape byte is
    // expected as the octal \033 and its bell as \a.
    EXPECT_EQ(presenter::refusal_text(parse({"\x1b]0;pwned\a", "b.txt"})),
              "sunvarolmi: one text at a time, not '\\033]0;pwned\\a' and 'b.txt'\n"
              "Usage: sunvarolmi [OPTIONS] [FILE]; 'sunvarolmi --help' tells more.\n");
    EXPECT_EQ(presenter::refusal_text(parse({"--speed", "1\n2"})),
              "sunvarolmi: --speed wants a whole number from 50 to 2560, not '1\\n2'\n"
              "Usage: sunvarolmi [OPTIONS] [FILE]; 'sunvarolmi --help' tells more.\n");
    // This line comes from the parsed command alone, without a run; the reason is that of a file
    // that does not exist.
    EXPECT_EQ(presenter::text_refusal_line(parse({"\x1b]0;pwned\a"})),
              "sunvarolmi: cannot open \\033]0;pwned\\a: No such file or directory\n");
    // The open error is a negative errno value, here -ENOENT, and its text ends the line.
    EXPECT_EQ(presenter::failure_line({1, "", true, "\x1b]0;pwned\a", -ENOENT, 0}),
              "sunvarolmi: cannot open \\033]0;pwned\\a: No such file or directory\n");
    // The window's error text comes from outside the program, so it is escaped like a typed name.
    EXPECT_EQ(presenter::failure_line({1, "bad\rdisplay", false, "teksti.txt", 0, 0}),
              "sunvarolmi: cannot open a window: bad\\rdisplay\n");
}

// Bytes are judged as UTF-8 sequences: a whole printable character passes, while control
// characters and broken sequences are written out. A backslash is doubled, so a typed "\n" can be
// told from an escaped line feed.
TEST(MessageText, EscapesWhatATerminalWouldObey) {
    // Bytes without a short name become three octal digits: 0x1B is \033, and 0xC2 0x9B is
    // \302\233. The NUL case gives its length because a string made from the literal alone would
    // stop at the zero. The C1 case is split into two literals because a \x escape takes in every
    // hex digit that follows, here the 31.
    const struct {
        std::string given;
        std::string shown;
    } cases[] = {
        {"kirje.txt", "kirje.txt"},
        {"Hyv\xC3\xA4\xC3\xA4 \xE2\x80\x9Cok\xE2\x80\x9D \xF0\x9F\x98\x80",
         "Hyv\xC3\xA4\xC3\xA4 "
         "\xE2\x80\x9Cok\xE2\x80\x9D \xF0\x9F\x98\x80"},  // UTF-8 stays as it is
        {"a\tb\nc\rd\ae\bf\vg\fh", "a\\tb\\nc\\rd\\ae\\bf\\vg\\fh"},
        {"\x1b[2J", "\\033[2J"},
        {std::string("nul\0x", 5), "nul\\000x"},
        {"del\x7f", "del\\177"},
        {"csi\xC2\x9B"
         "31m",
         "csi\\302\\23331m"},             // U+009B, a C1 control
        {"latin1 \xE4", "latin1 \\344"},  // no UTF-8
        {"cut \xE2\x80", "cut \\342\\200"},
        {"long \xC0\xAF", "long \\300\\257"},  // an over-long '/'
        {"back\\slash", "back\\\\slash"},
    };
    // The input is printed on failure, since one line serves every row of the table.
    for (const auto& c : cases)
        EXPECT_EQ(common::escaped_for_terminal(c.given), c.shown) << c.given;
}

// The second field of the looks stands for LF line ends. Eight-bit text without them is what the
// classic run expects, so it gets no advice.
TEST(CommandLine, ClassicAdviceOnlyForTodaysFiles) {
    using text_source::TextEncoding;
    const struct {
        text_source::TextLooks looks;
        // Null where no advice is expected.
        const char* what;
    } cases[] = {
        {{TextEncoding::eight_bit, false}, nullptr},
        {{TextEncoding::utf8, false}, "UTF-8 text"},
        {{TextEncoding::utf16le, false}, "UTF-16 text"},
        {{TextEncoding::eight_bit, true}, "text with LF line ends"},
        {{TextEncoding::utf8, true}, "UTF-8 text with LF line ends"},
    };
    for (const auto& c : cases) {
        const std::string advice = presenter::classic_text_advice(c.looks);
        if (c.what == nullptr) {
            EXPECT_EQ(advice, "");
            // Goes on before the expected line is built, because a std::string cannot be made from
            // a null pointer.
            continue;
        }
        EXPECT_EQ(advice, "sunvarolmi: teksti.txt looks like " + std::string(c.what) +
                              ", which the classic run shows garbled; 'sunvarolmi teksti.txt' "
                              "shows it as written\n");
    }
}

// How a run ended and the one line it must leave on the standard error; empty for an orderly end.
struct FailureCase {
    const char* name;
    presenter::RunEnd end;
    std::string line;
};

class FailureLine : public testing::TestWithParam<FailureCase> {};

TEST_P(FailureLine, NamesTheCause) {
    EXPECT_EQ(presenter::failure_line(GetParam().end), GetParam().line);
}

// Between them the cases fix which cause is named. Exit status 0 gives no line at all. A window's
// error text is used even when the last number is set as well. A missing text names its file, with
// a reason only if there is an errno value, which the classic case lacks. Without either, the last
// number supplies the words.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailureLine,
    testing::Values(FailureCase{"OrderlyEnd", {0, "", false, "a.txt", 0, 0}, ""},
                    FailureCase{"NoWindow",
                                {1, "No available video device", false, "teksti.txt", 0, 5},
                                "sunvarolmi: cannot open a window: No available video device\n"},
                    FailureCase{"MissingText",
                                {1, "", true, "kirje.txt", -ENOENT, 0},
                                "sunvarolmi: cannot open kirje.txt: No such file or directory\n"},
                    FailureCase{"MissingClassicText",
                                {1, "", true, "teksti.txt", 0, 0},
                                "sunvarolmi: cannot open teksti.txt\n"},
                    FailureCase{"OtherFatalError",
                                {1, "", false, "teksti.txt", 0, 7},
                                "sunvarolmi: Out of memory\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A session on a person's own file, set up as the command line asks.
struct PersonalRun {
    // The session starts without a text of its own. start passes its presenter and `files` to
    // set_up_run by reference, so the two are kept together for as long as the run lasts. The
    // tests call write, then start, then session.run().
    Session session{std::nullopt};
    text_source::DecodingFiles files;
    std::string text_name;

    void start(std::vector<std::string> words) {
        // The name that set_up_run settles on, which can differ from the typed one, as it does for
        // a folder.
        text_name = presenter::set_up_run(parse(std::move(words)), session.presenter, files);
    }
    std::string path(const std::string& name) const {
        return (session.directory() / name).string();
    }
    void write(const std::string& name, const std::string& bytes) const {
        // Binary mode keeps the line feeds as given on every system. The stream is a temporary,
        // closed at the end of the statement, so the file is complete before the run reads it.
        std::ofstream(session.directory() / name, std::ios::binary) << bytes;
    }
};

// Both ends are included. The letter at the end takes two bytes in UTF-8 but one cell on the
// screen, so a wrongly decoded line shows at once.
std::string utf8_lines(int from, int to) {
    std::string text;
    for (int n = from; n <= to; ++n) text += "Rivi " + std::to_string(n) + " ä\n";
    return text;
}

// A person's file in today's form: UTF-8, LF line ends, a line longer than the screen.
std::string todays_file() {
    return "┌─ Hyvää päivää ─┐\n"
           "Pitkä rivi, jossa on sanoja ja sanoja ja sanoja ja yhä lisää sanoja rivin loppuun "
           "asti.\nTAUKO\n" +
           utf8_lines(5, 22) + "Sivu 2: “ok” – …\n";
}

TEST(PersonalText, Utf8WithLineFeedsShowsItsGlyphsOnTheirRows) {
    // Each page gets a run of its own, because a session ends where its keys run out and page 2
    // has by then replaced page 1.
    for (const bool second_page : {false, true}) {
        PersonalRun run;
        // A name the classic reader's rules would refuse.
        const std::string file = run.path("oma: teksti+1.txt");
        run.write("oma: teksti+1.txt", todays_file());
        // 2560 is the highest speed the command line accepts.
        run.start({"--speed", "2560", "--clicks", file});
        Session& session = run.session;
        EXPECT_EQ(run.text_name, file);
        // Enter answers the page prompt; without it the run stops there with page 1 still on the
        // screen.
        if (second_page) session.key_on_wait(keys::enter);
        const test_support::SessionEnd end = session.run();  // the keys run out at a prompt
        ASSERT_FALSE(end.ended);
        EXPECT_EQ(session.presenter.state.speed, 2560);
        // Finnish for "on", six cells on the top row.
        EXPECT_EQ(session.text(1, 51, 6), "P\x84\x84ll\x84");  // the clicks are on
        if (!second_page) {
            // Rows are compared in code page 437, where \xDA and \xC4 draw the frame and \x84 is
            // the letter ä. The text starts on row 4, below the heading.
            EXPECT_EQ(session.row(4), "\xDA\xC4 Hyv\x84\x84 p\x84iv\x84\x84 \xC4\xBF");
            // The long line breaks at a space, so "loppuun" goes whole to the next row.
            EXPECT_EQ(session.row(5),
                      "Pitk\x84 rivi, jossa on sanoja ja sanoja ja sanoja ja "
                      "yh\x84 lis\x84\x84 sanoja rivin");
            EXPECT_EQ(session.row(6), "loppuun asti.");
            EXPECT_EQ(session.row(7), "");  // the pause
            EXPECT_EQ(session.row(8), "Rivi 5 \x84");
            EXPECT_EQ(session.row(25), "Rivi 22 \x84");
            EXPECT_EQ(session.row(27), presenter::page_prompt);
        } else {
            // The punctuation the console fonts lack shows its plain spelling, as it always
            // did, and the cells keep the characters.
            EXPECT_EQ(session.row(4), "Sivu 2: \"ok\" - ...");
            EXPECT_EQ(test_support::cell_characters(session.screen.cells, 4), U"Sivu 2: “ok” – …");
            // The closing message follows directly under the last line of the text.
            EXPECT_EQ(session.row(5), presenter::end_of_text_message);
        }
    }
}

// Greek, Cyrillic and the Latin letters beyond code page 437, each in its own glyph, typed in
// red as every letter is; the screen's cells name them.
TEST(PersonalText, GreekCyrillicAndLatinLettersShowTheirOwnGlyphs) {
    PersonalRun run;
    run.write("kielet.txt",
              "Καλημέρα κόσμε! ΐΰ Ωψ\n"
              "Съешь же ещё этих мягких булок, ЁЇЎЂ ґ\n"
              "Łódź, Příliš žluťoučký kůň; Ğğ Őő Ŧŧ Ĳĳ ŉ ſ Ĕĕ\n");
    run.start({"--speed", "2560", run.path("kielet.txt")});
    ASSERT_FALSE(run.session.run().ended);
    const std::u32string lines[] = {
        U"Καλημέρα κόσμε! ΐΰ Ωψ",
        U"Съешь же ещё этих мягких булок, ЁЇЎЂ ґ",
        U"Łódź, Příliš žluťoučký kůň; Ğğ Őő Ŧŧ Ĳĳ ŉ ſ Ĕĕ",
    };
    for (int i = 0; i < 3; ++i) {
        // Two checks for each line: the cells must hold the right characters, and the row must
        // show them in red. Cells alone would pass with question marks on the screen.
        EXPECT_EQ(test_support::cell_characters(run.session.screen.cells, 4 + i), lines[i]);
        EXPECT_TRUE(test_support::row_shows(run.session.screen, 4 + i, 1, lines[i], console::red))
            << "row " << 4 + i;
    }
    // Zero shows that no letter fell back to the question mark.
    EXPECT_EQ(run.files.characters_without_glyph(), 0u);
}

// Only a line that is exactly TAUKO pauses; one that reads so only once a character is dropped
// or changed is shown. Decomposed letters, as some systems write them, are composed.
TEST(PersonalText, OnlyAnExactTaukoPausesAndDecomposedLettersAreComposed) {
    PersonalRun run;
    // Line by line: a precomposed accent, a combining accent, a zero-width joiner, a soft hyphen,
    // full-width letters and a variation selector, none of which may pause. Then comes the real
    // TAUKO, followed by decomposed letters. With one row for each line they land on rows 4 to 11.
    run.write("tauko.txt",
              "TAUKÓ\nTAUKO\u0301\nTAU\u200DKO\nTAU\u00ADKO\nＴＡＵＫＯ\nTAUKO\uFE0F\n"
              "TAUKO\nHa\u0308ma\u0308ra\u0308 yo\u0308 A\u030Angstro\u0308m \u0395\u0301\n");
    run.start({"--speed", "2560", run.path("tauko.txt")});
    ASSERT_FALSE(run.session.run().ended);
    const test_support::Session& session = run.session;
    EXPECT_EQ(test_support::cell_characters(session.screen.cells, 4), U"TAUKÓ");
    // The combining accent has joined the O before it, so rows 4 and 5 hold the same characters.
    EXPECT_EQ(test_support::cell_characters(session.screen.cells, 5), U"TAUKÓ");
    // These look like the pause word once read back, yet they were shown, which proves that the
    // comparison is made on the full line.
    for (int row : {6, 7, 9}) EXPECT_EQ(session.row(row), "TAUKO") << "row " << row;
    EXPECT_EQ(test_support::cell_characters(session.screen.cells, 8), U"ＴＡＵＫＯ");
    // An empty row where the pause word stood: it is obeyed and not typed.
    EXPECT_EQ(session.row(10), "");  // the one pause
    // Code page 437 has \x8F for Å and \x94 for ö but no accented Greek capital, so that one reads
    // back as a question mark here. The check of the cells that follows shows that the letter
    // itself was composed and kept.
    EXPECT_EQ(session.row(11), "H\x84m\x84r\x84 y\x94 \x8Fngstr\x94m ?");
    EXPECT_EQ(test_support::cell_characters(session.screen.cells, 11), U"Hämärä yö Ångström Έ");
}

// Characters that no glyph shows (beyond the Basic Multilingual Plane) are question marks that
// keep their character, counted for the line on the standard error.
TEST(PersonalText, CharactersWithoutAGlyphAreCountedForOneLine) {
    PersonalRun run;
    run.write("merkit.txt", "Ωμέγα 中文 😀 \u05D0\n");
    run.start({"--speed", "2560", run.path("merkit.txt")});
    ASSERT_FALSE(run.session.run().ended);
    EXPECT_EQ(test_support::cell_characters(run.session.screen.cells, 4), U"Ωμέγα 中文 😀 א");
    EXPECT_TRUE(test_support::cell_shows(run.session.screen.picture, 4, 12, '?', console::red));
    // The count comes from the run, while the notices that follow are given theirs by hand to
    // reach each form of the sentence.
    EXPECT_EQ(run.files.characters_without_glyph(), 1u);
    EXPECT_EQ(text_source::no_glyph_notice("sunvarolmi", 4, "merkit.txt"),
              "sunvarolmi: 4 characters of merkit.txt have no glyph and show as ?\n");
    EXPECT_EQ(text_source::no_glyph_notice("sunvarolmi", 1, "a.txt"),
              "sunvarolmi: 1 character of a.txt has no glyph and shows as ?\n");
    // Nothing to report gives an empty string, so a caller can print the result as it is.
    EXPECT_EQ(text_source::no_glyph_notice("sunvarolmi", 0, "a.txt"), "");
    // A file name with a line feed is escaped, so the notice stays on one line.
    EXPECT_EQ(text_source::no_glyph_notice("sunvarolmi", 1, "a\nb.txt"),
              "sunvarolmi: 1 character of a\\nb.txt has no glyph and shows as ?\n");
}

// The count is of what was shown: a page not yet typed has none of its characters counted, though
// it was read and decoded already; a text read again counts once.
TEST(PersonalText, CharactersWithoutAGlyphAreCountedAsTheyAreShown) {
    // Bells show as `?`, whatever the fonts hold: one on page 1, two on page 2.
    const std::string text = "Kello \a\n" + utf8_lines(2, 22) + "Kaksi \a\a\nLoppu\n";
    for (const int prompts : {1, 2, 3}) {
        PersonalRun run;
        run.write("kellot.txt", text);
        run.start({"--speed", "2560", run.path("kellot.txt")});
        // One Enter fewer than the prompts, so the run stops waiting at the last of them.
        for (int prompt = 1; prompt < prompts; ++prompt) run.session.key_on_wait(keys::enter);
        ASSERT_FALSE(run.session.run().ended);
        // At page 1's prompt; at the end of the text; at page 1's again, the text read anew.
        const std::size_t shown = prompts == 1 ? 1u : 3u;
        // One bell on page 1, then 1 + 2 = 3 at the end. The third run types page 1 again and
        // still gives 3, because the same characters are not added twice.
        EXPECT_EQ(run.files.characters_without_glyph(), shown) << prompts << " prompts";
        // One entry for the one file, even when it was read anew.
        ASSERT_EQ(run.files.glyph_counts().size(), 1u);
        // The sentence follows the number: "1 character ... has", "3 characters ... have".
        EXPECT_EQ(
            text_source::no_glyph_notices("sunvarolmi", run.files.glyph_counts()),
            "sunvarolmi: " + std::to_string(shown) + " character" +
                (shown == 1 ? " of " + run.path("kellot.txt") + " has no glyph and shows as ?\n"
                            : "s of " + run.path("kellot.txt") + " have no glyph and show as ?\n"));
    }
}

// The classic run reads the same file by its old rules: its bytes undecoded.
TEST(PersonalText, TheClassicRunKeepsItsRules) {
    // The text is given to the session directly, without set_up_run, so the command line's
    // decoding does not come into it.
    Session session(todays_file());
    ASSERT_FALSE(session.run().ended);
    // Ten cells are ten bytes here: three for each of the two frame characters, one space and
    // "Hyv". Decoded text would show two frame characters in their place.
    EXPECT_EQ(session.text(4, 1, 10), "\xE2\x94\x8C\xE2\x94\x80 Hyv");
}

TEST(PersonalText, AFolderMeansItsTekstiTxtInAnyCase) {
    PersonalRun run;
    std::filesystem::create_directory(run.path("kansio"));
    // Written in capitals, while the name expected below is in small letters; the file has to be
    // found all the same.
    run.write("kansio/TEKSTI.TXT", "Ääni\n");
    run.start({run.path("kansio")});
    // The name is the folder with the usual file name added, not the spelling found on the disk.
    EXPECT_EQ(run.text_name, run.path("kansio") + "/teksti.txt");
    ASSERT_FALSE(run.session.run().ended);
    // \x8E and \x84 are Ä and ä in code page 437, so the file in the folder was decoded as UTF-8.
    EXPECT_EQ(run.session.row(4), "\x8E\x84ni");
}

TEST(PersonalText, MissingFileShowsTheClassicScreenAndNamesTheCause) {
    PersonalRun run;
    run.start({"--window", run.path("puuttuu.txt")});
    // The message waits for a key. With one queued the run can end by itself; without it the
    // session would stop at the wait with `ended` false.
    run.session.key_on_wait(keys::letter_a);
    const test_support::SessionEnd end = run.session.run();
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.exit_status, 1);
    EXPECT_EQ(run.session.row(1), presenter::file_missing_message);
    // Put together from what the run left behind: the presenter knows that it ended on a missing
    // text, and `files` keeps the error of the last opening. Without that error the line would
    // stop after the name, as in the MissingClassicText case.
    EXPECT_EQ(
        presenter::failure_line({end.exit_status, "",
                                 presenter::ended_on_missing_text(run.session.presenter),
                                 run.text_name, run.files.last_open_error(), 0}),
        "sunvarolmi: cannot open " + run.path("puuttuu.txt") + ": No such file or directory\n");
}

}  // namespace
