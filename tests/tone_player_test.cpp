// The ring and the player in virtual ticks: when records are taken, how long a call waits when
// the ring is full, what the output sounds tick by tick.
#include "console/tones/tone_player.h"

#include <gtest/gtest.h>

#include <vector>

#include "backends/headless/headless_tones.h"
#include "common/program_error.h"
#include "console/tones/tone_records.h"
#include "console/tones/tone_ring.h"
#include "console/tones/tone_service.h"
#include "console/tones/tones.h"

namespace console {
namespace {

constexpr std::string_view click = "mbo4t255l64g";
constexpr std::uint16_t g4 = 760;
constexpr std::uint16_t c4 = 1139;
constexpr int click_ticks = 6;
constexpr std::size_t ring_records = 38;

struct TonePlayerTest : ::testing::Test {
    KeyQueue keys;
    backends::headless::VirtualClock clock{keys};
    ToneService tones;
    backends::headless::HeadlessTones output{tones, clock};

    TonePlayerTest() { init_tones(tones); }
    void run_ticks(int count) {
        for (int i = 0; i < count; ++i) output.wait_for_tick();
    }
};

TEST_F(TonePlayerTest, AClickSoundsSixTicksFromTheFirstTickThenThePlayerIdles) {
    play_music(tones, click);
    EXPECT_EQ(output.ticks(), 0u);  // background: returns at once
    EXPECT_TRUE(player_active(tones));
    run_ticks(click_ticks);
    EXPECT_TRUE(player_active(tones));
    run_ticks(1);  // the tick that finds the ring empty
    EXPECT_FALSE(player_active(tones));
    run_ticks(20);
    EXPECT_EQ(output.sound(),
              (std::vector<backends::headless::SoundSpan>{{1, click_ticks, g4}, {7, 21, 0}}));
}

TEST_F(TonePlayerTest, BackToBackClicksSoundAsOneUnbrokenTone) {
    play_music(tones, click);
    run_ticks(3);
    play_music(tones, click);  // while the first one sounds
    play_music(tones, click);
    run_ticks(40);
    EXPECT_EQ(output.tones_heard(),
              (std::vector<backends::headless::SoundSpan>{{1, 3 * click_ticks, g4}}));
}

TEST_F(TonePlayerTest, AFullRingHoldsTheCallUntilThePlayerTakesARecord) {
    for (std::size_t i = 0; i < ring_records; ++i) play_music(tones, click);
    EXPECT_EQ(output.ticks(), 0u);
    EXPECT_EQ(queued_entries(tones).size(), ring_records);
    EXPECT_EQ(ring_fill(tones).bytes, ring_records * tone_entry_size);

    // The 39th call: the first tick takes a record, which makes room.
    play_music(tones, click);
    EXPECT_EQ(output.ticks(), 1u);
    EXPECT_EQ(queued_entries(tones).size(), ring_records);
    // Now one sounds and 38 wait: the next call returns when the sounding click ends.
    play_music(tones, click);
    EXPECT_EQ(output.ticks(), 1u + click_ticks);
    play_music(tones, click);
    EXPECT_EQ(output.ticks(), 1u + 2 * click_ticks);

    wait_until_silent(tones);
    const std::size_t clicks = ring_records + 3;
    EXPECT_EQ(output.tones_heard(),
              (std::vector<backends::headless::SoundSpan>{{1, clicks * click_ticks, g4}}));
    EXPECT_FALSE(player_active(tones));
}

TEST_F(TonePlayerTest, AGapThatDidNotFitIsRetriedWithoutTheNoteAgain) {
    play_music(tones, click);
    for (std::size_t i = 1; i < ring_records - 1; ++i) play_music(tones, "g");
    // The note record is the 38th; its gap finds no room until the first tick takes one.
    play_music(tones, "t120l4c");
    EXPECT_EQ(output.ticks(), 1u);
    const auto waiting = queued_entries(tones);
    ASSERT_EQ(waiting.size(), ring_records);
    EXPECT_EQ(waiting[ring_records - 3], (ToneEntry{1, click_ticks, g4}));
    EXPECT_EQ(waiting[ring_records - 2], (ToneEntry{1, 262, c4}));
    EXPECT_EQ(waiting[ring_records - 1], (ToneEntry{0, 37, silent_divisor}));
    EXPECT_EQ(ring_fill(tones).notes, ring_records - 1);
}

TEST_F(TonePlayerTest, ForegroundWaitsWhileBusyAndByteSevenWaitsForSilence) {
    // One note record waiting is not busy yet: a foreground call with one note returns at once.
    play_music(tones, "c");
    EXPECT_EQ(output.ticks(), 0u);
    wait_until_silent(tones);  // note 262 ticks, gap 37, then the tick that finds the ring empty
    EXPECT_EQ(output.ticks(), 262u + 37 + 1);

    // Two notes: busy until the first has fewer than two ticks left.
    const std::uint64_t start = output.ticks();
    play_music(tones, "cc");
    EXPECT_EQ(output.ticks(), start + 262);
    wait_until_silent(tones);
    EXPECT_EQ(output.ticks(), start + 2 * (262 + 37) + 1);
    EXPECT_FALSE(player_active(tones));
    EXPECT_EQ(output.tones_heard(),
              (std::vector<backends::headless::SoundSpan>{
                  {1, 262, c4}, {start + 1, 262, c4}, {start + 300, 262, c4}}));

    wait_until_silent(tones);  // nothing sounds: returns at once
    EXPECT_EQ(output.ticks(), start + 2 * (262 + 37) + 1);
}

TEST_F(TonePlayerTest, AFailingCallLeavesItsRecordsWaitingForTheNextCall) {
    EXPECT_THROW(play_music(tones, "mb l64 c c O7"), common::ProgramError);
    play_music(tones, "mn");  // appends no note: still no start
    run_ticks(50);
    EXPECT_FALSE(player_active(tones));
    EXPECT_TRUE(output.tones_heard().empty());

    play_music(tones, "p64");
    run_ticks(50);
    // Each c: 12 units, 10 sounding = 15 ticks, gap 1 unit = 1 tick; then the rest.
    EXPECT_EQ(output.sound().front(), (backends::headless::SoundSpan{1, 50, 0}));
    EXPECT_EQ(output.tones_heard(),
              (std::vector<backends::headless::SoundSpan>{{51, 15, c4}, {67, 15, c4}}));
}

TEST_F(TonePlayerTest, StopTonesCutsOffAtOnceAndNothingSoundsAfterwards) {
    for (int i = 0; i < 10; ++i) play_music(tones, click);
    run_ticks(4);
    stop_tones(tones);
    EXPECT_FALSE(player_active(tones));
    EXPECT_EQ(output_divisor(tones), 0);
    EXPECT_FALSE(tones_busy(tones));
    run_ticks(100);
    EXPECT_EQ(output.tones_heard(), (std::vector<backends::headless::SoundSpan>{{1, 4, g4}}));
    wait_until_silent(tones);  // returns at once
    EXPECT_EQ(output.ticks(), 104u);
}

// The desktop's beep for byte 7: one tone of 0.2 s at 896 Hz, in the background, and the
// music settings untouched; nothing once the service has stopped. It sounds beside the ring:
// no record of it waits, nothing waits for it, and a second beep starts it afresh at once.
TEST_F(TonePlayerTest, TheBeepIsOneShortToneBesideTheRing) {
    const MusicSettings before = tones.settings;
    sound_beep(tones);
    EXPECT_EQ(output.ticks(), 0u);
    EXPECT_TRUE(queued_entries(tones).empty());
    EXPECT_FALSE(tones_busy(tones));
    wait_until_silent(tones);  // the beep is no tone of the service: returns at once
    EXPECT_EQ(output.ticks(), 0u);
    run_ticks(beep_ticks + 5);
    EXPECT_EQ(output.sound(), (std::vector<backends::headless::SoundSpan>{
                                  {1, beep_ticks, beep_divisor}, {beep_ticks + 1, 5, 0}}));
    EXPECT_FALSE(player_active(tones));
    EXPECT_EQ(tones.settings, before);

    run_ticks(10);
    sound_beep(tones);
    run_ticks(50);
    wait_until_silent(tones);
    sound_beep(tones);  // a second bell, 50 ticks into the first beep
    run_ticks(beep_ticks + 5);
    EXPECT_EQ(output.tones_heard(), (std::vector<backends::headless::SoundSpan>{
                                        {1, beep_ticks, beep_divisor},
                                        {beep_ticks + 16, 50 + beep_ticks, beep_divisor}}));
    stop_tones(tones);
    sound_beep(tones);
    EXPECT_FALSE(player_active(tones));
}

// A click during the beep sounds over it; the beep goes on after the click until its own end,
// and a wait for silence waits for the click only.
TEST_F(TonePlayerTest, AClickDuringTheBeepSoundsOverItAndIsAllThatIsWaitedFor) {
    sound_beep(tones);
    run_ticks(10);
    play_music(tones, click);
    wait_until_silent(tones);
    EXPECT_EQ(output.ticks(), 10u + click_ticks + 1);
    run_ticks(beep_ticks);
    EXPECT_EQ(output.tones_heard(),
              (std::vector<backends::headless::SoundSpan>{
                  {1, 10, beep_divisor},
                  {11, click_ticks, g4},
                  {11 + click_ticks, beep_ticks - 10 - click_ticks, beep_divisor}}));
    EXPECT_FALSE(player_active(tones));
}

TEST(TonePlayerWithoutOutput, WaitsRunTheTicksThemselves) {
    ToneService tones;
    init_tones(tones);
    for (std::size_t i = 0; i < 3 * ring_records; ++i) play_music(tones, click);
    EXPECT_EQ(queued_entries(tones).size(), ring_records);
    wait_until_silent(tones);
    EXPECT_TRUE(queued_entries(tones).empty());
    EXPECT_FALSE(player_active(tones));
}

}  // namespace
}  // namespace console
