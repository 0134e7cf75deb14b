// A text chosen while the program runs (a file dropped onto the window), in whole sessions in
// virtual time: the presenter leaves what it was doing and presents the new text from its
// start, read decoded, with the speed and clicks kept; a file it cannot read is refused and the
// presentation goes on; a real request to end still ends the program. Also the menu entry's
// --example and where it finds its text.
#include "presenter/text_choice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "presenter/command_line.h"
#include "presenter/screen_texts.h"
#include "support/session.h"

namespace {

using namespace std::chrono_literals;
using test_support::Session;
namespace keys = test_support::keys;

constexpr std::string_view first_text = "Ensimm\xE4inen teksti, jota kirjoitetaan hitaasti\r\n";

// A session on `classic` (none: the file-missing screen) whose window gets `dropped` (a name
// in the session's folder, written with `dropped_bytes` unless empty) `after` the start.
struct DropRun {
    Session session;
    text_source::DecodingFiles files;
    presenter::TextChoice choice{files};
    bool taken = false;
    bool handed = false;

    DropRun(std::optional<std::string_view> classic, const std::string& dropped,
            const std::string& dropped_bytes, std::chrono::milliseconds after)
        : session(classic) {
        const std::string path = (session.directory() / dropped).string();
        if (!dropped_bytes.empty()) std::ofstream(path, std::ios::binary) << dropped_bytes;
        session.presenter.choice = &choice;
        const auto period = std::chrono::nanoseconds(after).count();
        session.clock.add_periodic(period, 1, [this, path] {
            if (handed) return;
            handed = true;
            taken = presenter::choose_text(choice, session.keys, path);
        });
    }
};

TEST(DroppedText, IsPresentedFromItsStartDecodedWithTheSpeedKept) {
    // Dropped while the first line is typed, after the speed went up.
    DropRun run(first_text, "pudotettu.txt", "Pudotettu ä\nToinen rivi\n", 3000ms);
    run.session.key_at(2000ms, keys::right);
    const test_support::SessionEnd end = run.session.run();  // the keys run out at the prompt
    ASSERT_FALSE(end.ended);
    EXPECT_TRUE(run.taken);
    EXPECT_EQ(run.session.row(4), "Pudotettu \x84");  // UTF-8 and LF, decoded
    EXPECT_EQ(run.session.row(5), "Toinen rivi");
    EXPECT_EQ(run.session.row(6), presenter::end_of_text_message);
    EXPECT_EQ(run.session.presenter.state.page, 1);
    EXPECT_EQ(run.session.presenter.state.speed, 400);
    EXPECT_EQ(run.choice.presented_name, (run.session.directory() / "pudotettu.txt").string());
}

TEST(DroppedText, EndsTheFileMissingScreen) {
    DropRun run(std::nullopt, "oma.txt", "Oma teksti\r\n", 3000ms);
    run.session.key_at(4000ms, keys::letter_a);  // the screen's key would come only after it
    const test_support::SessionEnd end = run.session.run();
    ASSERT_FALSE(end.ended) << "the file-missing screen's end came instead";
    EXPECT_EQ(run.session.row(4), "Oma teksti");
    EXPECT_EQ(run.session.row(5), presenter::end_of_text_message);
}

TEST(DroppedText, ThatCannotBeReadIsRefusedAndThePresentationGoesOn) {
    DropRun run(first_text, "puuttuu.txt", "", 500ms);
    ASSERT_FALSE(run.session.run().ended);
    EXPECT_FALSE(run.taken);
    EXPECT_EQ(run.session.text(4, 1, 11), "Ensimm\x84inen");
}

TEST(DroppedText, ARequestToEndWinsOverIt) {
    for (const bool end_first : {false, true}) {
        DropRun run(first_text, "oma.txt", "Oma\r\n", 500ms);
        run.session.clock.add_periodic(std::chrono::nanoseconds(end_first ? 400ms : 600ms).count(),
                                       1, [&] { console::request_quit(run.session.keys); });
        const test_support::SessionEnd end = run.session.run();
        EXPECT_TRUE(end.ended) << (end_first ? "end first" : "drop first");
        EXPECT_EQ(end.exit_status, 0);
    }
}

TEST(MenuExample, OptionAsksForTheExampleUnlessAFileIsGiven) {
    std::string program = "sunvarolmi";
    for (const bool with_file : {false, true}) {
        std::string example = "--example";
        std::string file = "oma.txt";
        char* argv[] = {program.data(), example.data(), file.data(), nullptr};
        const presenter::CommandLine command =
            presenter::parse_command_line(with_file ? 3 : 2, argv);
        EXPECT_EQ(command.action, presenter::CommandAction::run);
        EXPECT_TRUE(command.example);
        EXPECT_FALSE(command.classic);
        EXPECT_EQ(command.file.has_value(), with_file);
    }
}

TEST(MenuExample, LiesBesideTheProgram) {
    EXPECT_EQ(presenter::example_path("/usr/bin/sunvarolmi"), "/usr/share/sunvarolmi/example.txt");
    EXPECT_EQ(presenter::example_path("/home/a/.local/bin/sunvarolmi"),
              "/home/a/.local/share/sunvarolmi/example.txt");
    EXPECT_EQ(presenter::example_path("/work/build/presenter/sunvarolmi"),
              "/work/build/share/sunvarolmi/example.txt");
    EXPECT_EQ(presenter::example_path("/bin/sunvarolmi"), "/share/sunvarolmi/example.txt");
}

}  // namespace
