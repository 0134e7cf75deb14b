// A recorded talk replays exactly: the key script lines the recording writes read back as the
// same presses at the same nanosecond, and the live presenter's clock of a recorded or driven
// talk (PresentationClock, in real time) and the renderer's (RecordingClock, virtual) take every
// key at the same moment with the same picture and sound the same clicks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "backends/headless/headless_display.h"
#include "backends/posix/system_presentation_clock.h"
#include "console/screen/text_screen.h"
#include "console/tones/sound_port.h"
#include "console/tones/tone_service.h"
#include "presenter/key_script.h"
#include "presenter/presenter.h"
#include "presenter/records.h"
#include "render/recording_clock.h"
#include "support/session.h"

namespace {

using console::Nanoseconds;
using namespace std::chrono_literals;

struct LineCase {
    const char* name;
    std::string key;  // as poll_key gives it
    Nanoseconds at;
    const char* line;
    console::KeyPress pressed;  // what the line presses when read back
};

TEST(KeyScriptLines, EachKeyTakenReadsBackAsItsPressAtItsMoment) {
    const std::vector<LineCase> cases{
        {"left", std::string("\0K", 2), 1250ms, "1.25 Left\n", test_support::keys::left},
        {"right", std::string("\0M", 2), 0ns, "0 Right\n", test_support::keys::right},
        {"space", " ", 3s, "3 space\n", test_support::keys::space},
        {"enter", "\r", 12'000'000'001ns, "12.000000001 Return\n", test_support::keys::enter},
        {"esc", "\x1b", 59'999'999'999ns, "59.999999999 Escape\n", test_support::keys::esc},
        // Keys the presenter has no use for (they only end a pause) are all one.
        {"letter", "a", 100ms, "0.1 Other\n", test_support::keys::f1},
        {"up", std::string("\0H", 2), 100ms, "0.1 Other\n", test_support::keys::f1},
        {"nordic", "\x84", 7s, "7 Other\n", test_support::keys::f1},
        // The controls of a person's presentation, B and P as b and p.
        {"page down", std::string("\0Q", 2), 1s, "1 PageDown\n", {0, 81}},
        {"page up", std::string("\0I", 2), 1s, "1 PageUp\n", {0, 73}},
        {"home", std::string("\0G", 2), 1s, "1 Home\n", {0, 71}},
        {"end", std::string("\0O", 2), 1s, "1 End\n", {0, 79}},
        {"pause", std::string("\0E", 2), 1s, "1 Pause\n", {0, 69}},
        {"digit", "7", 1s, "1 7\n", {'7', 8}},
        {"zero", "0", 1s, "1 0\n", {'0', 11}},
        {"black", "B", 1s, "1 b\n", {'b', 48}},
        {"period", ".", 1s, "1 period\n", {'.', 52}},
        {"hold", "P", 1s, "1 p\n", {'p', 25}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string line = presenter::key_script_line(c.key, c.at);
        EXPECT_EQ(line, c.line);
        const std::vector<console::ScriptedKey> read = presenter::parse_key_script(line);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].at, c.at);
        EXPECT_EQ(read[0].press, c.pressed);
    }
    EXPECT_EQ(presenter::key_script_line("", 1s), "");
}

// A key script is read as a text is: a byte order mark and every line end; a last line cut off
// by a full disk is left out and told of; a time past a day is refused.
TEST(KeyScriptLines, AreReadAsTextsAreAndKeptWithinADay) {
    const struct {
        const char* name;
        std::string script;
        std::vector<Nanoseconds> read;  // the moments of the presses read
        int cut_line;
        const char* refusal;  // empty: read
    } cases[] = {
        {"byte_order_mark",
         "\xEF\xBB\xBF"
         "1 Return\n2 Escape\n",
         {1s, 2s},
         0,
         ""},
        {"cr_line_ends", "# heading\r1 Return\r2 Escape\r", {1s, 2s}, 0, ""},
        {"cr_lf_and_lf_mixed", "1 Return\r\n\r\n2 Escape\n3 Left", {1s, 2s, 3s}, 0, ""},
        {"cut_last_line", "1 Return\n2.5 Esc", {1s}, 2, ""},
        {"cut_in_the_time", "1 Return\r\n2.", {1s}, 2, ""},
        {"a_day_is_the_limit", "86400 Escape\n", {86400s}, 0, ""},
        {"past_a_day", "999999999 Escape\n", {}, 0, "line 1: time '999999999' is past a day"},
        {"past_a_day_by_a_little", "1 Left\r86400.000000001 Escape", {}, 0, "line 2: time"},
        {"bad_line_before_the_end", "1 Esc\n2 Escape", {}, 0, "line 1: unknown key 'Esc'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int cut_line = -1;
        try {
            const std::vector<console::ScriptedKey> read =
                presenter::parse_key_script(c.script, &cut_line);
            EXPECT_STREQ(c.refusal, "");
            std::vector<Nanoseconds> moments;
            for (const console::ScriptedKey& key : read) moments.push_back(key.at);
            EXPECT_EQ(moments, c.read);
            EXPECT_EQ(cut_line, c.cut_line);
        } catch (const presenter::KeyScriptError& error) {
            EXPECT_NE(std::string_view(c.refusal), "");
            EXPECT_TRUE(error.reason.starts_with(c.refusal)) << error.reason;
        }
    }
}

// What one run of the presenter took, and when, and what it sounded.
struct Taken {
    Nanoseconds at;
    std::string key;
    console::Picture picture;  // as the key was taken
    friend bool operator==(const Taken&, const Taken&) = default;
};

class TakenKeys final : public presenter::KeyLog {
public:
    explicit TakenKeys(const console::TextScreen& screen) : screen_(screen) {}
    std::vector<Taken> taken;
    void key_taken(std::string_view key, Nanoseconds at) override {
        taken.push_back({at, std::string(key), screen_.picture});
    }

private:
    const console::TextScreen& screen_;
};

// Only the sounding samples: the live clock leaves out the silences it need not play.
void keep_sounding(std::vector<std::int16_t>& kept, std::span<const std::int16_t> samples) {
    for (const std::int16_t sample : samples)
        if (sample != 0) kept.push_back(sample);
}

class KeptSound final : public console::SoundPort {
public:
    std::vector<std::int16_t> sounding;
    std::int64_t played = 0;
    void play(std::span<const std::int16_t> samples) override {
        played += static_cast<std::int64_t>(samples.size());
        keep_sounding(sounding, samples);
    }
};

class KeptRecording final : public render::Recording {
public:
    std::vector<std::int16_t> sounding;
    void show(Nanoseconds, Nanoseconds, const console::Picture&, bool) override {}
    void sound(std::span<const std::int16_t> samples) override { keep_sounding(sounding, samples); }
    void silence(std::int64_t) override {}  // nothing sounds
    bool wants_sound() const override { return true; }
    void prompt(const console::Picture&, bool) override {}
};

struct TalkRun {
    std::vector<Taken> taken;
    std::vector<std::int16_t> sounding;
    int status = -1;
};

// One talk, driven by `script`, on the live clock (true) or on the renderer's.
TalkRun present(const std::filesystem::path& folder,
                const std::vector<console::ScriptedKey>& script, bool live) {
    backends::headless::HeadlessDisplay display;
    presenter::Records records{display};
    test_support::FakeTerminal terminal;
    records.reader.directory = folder.string();
    KeptSound sound;
    KeptRecording recording;
    std::unique_ptr<backends::posix::PresentationClock> live_clock;
    std::unique_ptr<render::RecordingClock> recording_clock;
    console::Clock* clock = nullptr;
    if (live) {
        live_clock =
            std::make_unique<backends::posix::PresentationClock>(records.keys, records.tones);
        live_clock->set_key_script(script);
        live_clock->set_sound(&sound);
        clock = live_clock.get();
    } else {
        recording_clock = std::make_unique<render::RecordingClock>(
            records.keys, records.tones, display, records.screen, recording);
        recording_clock->set_key_script(script);
        recording_clock->set_prompts_wait_for_script(true);
        clock = recording_clock.get();
    }
    presenter::Presenter presenter = presenter::make_presenter(records, *clock, terminal);
    if (recording_clock) recording_clock->set_presenter(presenter);
    presenter.start.speed = 2560;
    presenter.start.sound_on = presenter::clicks_on_value;
    TakenKeys taken(records.screen);
    presenter.key_log = &taken;
    TalkRun run;
    run.status = presenter::run_presenter(presenter);
    run.taken = std::move(taken.taken);
    run.sounding = live ? std::move(sound.sounding) : std::move(recording.sounding);
    return run;
}

TEST(PresentationTime, TheLiveClockTakesEveryKeyAndTickAsTheReplayDoes) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("sunvarolmi-record-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        // Two lines typed at 2560 with the clicks on, which then set the pace, a pause, the
        // rest of page 1 blank; page 2 one line.
        std::ofstream text(folder / "teksti.txt", std::ios::binary);
        text << "Klikit tahdittavat tämän rivin kirjoituksen\r\n"
             << "ja ENTER lopettaa taman kesken\r\nTAUKO\r\n";
        for (int line = 4; line <= 22; ++line) text << "\r\n";
        text << "Toinen sivu\r\n";
    }
    const std::vector<console::ScriptedKey> script = presenter::parse_key_script(
        "0.3 Left\n0.45 space\n0.5 space\n0.55 Right\n0.7 Return\n0.75 Other\n"
        "1.5 Other\n1.55 Return\n2.3 Escape\n");
    const TalkRun live = present(folder, script, true);
    const TalkRun replay = present(folder, script, false);
    std::filesystem::remove_all(folder);

    EXPECT_EQ(live.status, 0);
    EXPECT_EQ(replay.status, 0);
    ASSERT_EQ(live.taken.size(), replay.taken.size());
    ASSERT_EQ(live.taken.size(), script.size());
    for (std::size_t i = 0; i < live.taken.size(); ++i) {
        SCOPED_TRACE("key " + std::to_string(i + 1));
        EXPECT_EQ(live.taken[i].at, replay.taken[i].at);
        EXPECT_EQ(live.taken[i].key, replay.taken[i].key);
        EXPECT_TRUE(live.taken[i].picture == replay.taken[i].picture);
    }
    EXPECT_FALSE(live.sounding.empty());
    EXPECT_TRUE(live.sounding == replay.sounding);
}

// More keys at one moment than the key queue holds: all are taken, in their order, one a
// character, on both clocks alike; the ESC after them ends the talk.
TEST(PresentationTime, MoreKeysAtOneMomentThanTheQueueHoldsAreAllTaken) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("sunvarolmi-many-keys-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        std::ofstream text(folder / "teksti.txt", std::ios::binary);
        for (int line = 1; line <= 22; ++line) text << std::string(70, 'x') << "\r\n";
    }
    std::string lines;
    for (int key = 0; key < 40; ++key) lines += key % 2 == 0 ? "0.1 Left\n" : "0.1 Other\n";
    lines += "0.1 Escape\n";
    const std::vector<console::ScriptedKey> script = presenter::parse_key_script(lines);
    const TalkRun live = present(folder, script, true);
    const TalkRun replay = present(folder, script, false);
    std::filesystem::remove_all(folder);
    EXPECT_EQ(live.status, 0);
    EXPECT_EQ(replay.status, 0);
    for (const TalkRun* run : {&live, &replay}) {
        ASSERT_EQ(run->taken.size(), script.size());
        for (std::size_t i = 0; i + 1 < run->taken.size(); ++i) {
            EXPECT_EQ(run->taken[i].key, std::string(i % 2 == 0 ? "\0K" : "\0;", 2)) << i;
        }
        EXPECT_EQ(run->taken.back().key, "\x1b");
    }
    for (std::size_t i = 0; i < live.taken.size(); ++i) {
        EXPECT_EQ(live.taken[i].at, replay.taken[i].at) << i;
    }
}

}  // namespace
