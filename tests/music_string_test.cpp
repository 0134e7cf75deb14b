// What music strings put into the ring: records, settings that persist, and errors with what
// survives them. Background mode and no tone output, so nothing is taken off the ring.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/program_error.h"
#include "console/tones/tone_player.h"
#include "console/tones/tone_records.h"
#include "console/tones/tone_ring.h"
#include "console/tones/tone_service.h"
#include "console/tones/tones.h"
#include "support/case_name.h"

namespace console {
namespace {

// The numbers fall as the pitch rises: g4 (760) is below c4 (1139), and C one octave lower is 2281
// in the table below.
constexpr std::uint16_t rest = silent_divisor;
constexpr std::uint16_t c4 = 1139;  // 1047 Hz
constexpr std::uint16_t g4 = 760;   // 1568 Hz, the click

// The caller owns the service and can still inspect it afterwards. A string that raises an error
// leaves through play_music, so no records are returned; the error cases therefore do these steps
// themselves.
std::vector<ToneEntry> play_from_startup(ToneService& tones, std::string_view text) {
    init_tones(tones);
    // Must follow init_tones, which puts the settings back to MusicSettings{}.
    tones.settings.background = true;
    play_music(tones, text);
    return queued_entries(tones);
}

struct RecordCase {
    std::string text;
    // Each entry starts with 1 where a note or pause begins and 0 for the silent gap after a note;
    // then come its length and its divisor.
    std::vector<ToneEntry> records;
    // GoogleTest finds this by argument-dependent lookup and prints the string quoted, with
    // control characters such as tabs escaped.
    friend void PrintTo(const RecordCase& c, std::ostream* out) {
        *out << ::testing::PrintToString(c.text);
    }
};

// Each case is named after its music string.
constexpr auto text_name = [](const auto& info) {
    // GoogleTest demands unique names without punctuation, so case_name has to keep strings such
    // as "C", "C." and "C.." apart. Both suites share this lambda, so each case type needs a text
    // member.
    return test_support::case_name(info.param.text);
};

class MusicRecords : public ::testing::TestWithParam<RecordCase> {};

TEST_P(MusicRecords, AppendsTheseRecordsFromTheStartUpSettings) {
    // A new service for each case, since settings and queued records would otherwise carry over.
    ToneService tones;
    EXPECT_EQ(play_from_startup(tones, GetParam().text), GetParam().records) << GetParam().text;
}

// A quarter note at the start-up settings lasts 300. Normal style splits it into 7/8 sound and 1/8
// gap, each cut to a whole number: 262.5 and 37.5 give 262 and 37, one short of 300. Staccato
// gives 225 and 75, legato one record of 300. N counts semitones from 1 at O0 C, so N49 is 4 * 12
// + 1, the C of octave 4. Octave steps stop at 0 and 6.
INSTANTIATE_TEST_SUITE_P(
    Strings, MusicRecords,
    ::testing::Values(
        RecordCase{"mbo4t255l64g", {{1, 6, g4}}},
        RecordCase{"M B O 4 T 2 5 5 L 6 4 G", {{1, 6, g4}}},
        RecordCase{"\tmbo4\tt255 l64 g ", {{1, 6, g4}}},
        RecordCase{"C", {{1, 262, c4}, {0, 37, rest}}},
        RecordCase{"C.", {{1, 393, c4}, {0, 55, rest}}},
        RecordCase{"C..", {{1, 459, c4}, {0, 64, rest}}}, RecordCase{"MLC", {{1, 300, c4}}},
        RecordCase{"MSC", {{1, 225, c4}, {0, 75, rest}}}, RecordCase{"P4", {{1, 300, rest}}},
        RecordCase{"P4.", {{1, 450, rest}}}, RecordCase{"MSP4", {{1, 300, rest}}},
        RecordCase{"P0", {}}, RecordCase{"C0", {{1, 262, c4}, {0, 37, rest}}},
        RecordCase{"C8", {{1, 130, c4}, {0, 18, rest}}},
        RecordCase{"C64", {{1, 15, c4}, {0, 1, rest}}}, RecordCase{"ML O2A", {{1, 300, 2711}}},
        RecordCase{"ML O3C", {{1, 300, 2281}}}, RecordCase{"ML O0C", {{1, 300, 18356}}},
        RecordCase{"ML O6B", {{1, 300, 150}}},
        RecordCase{"ML A- G# G+", {{1, 300, 718}, {1, 300, 718}, {1, 300, 718}}},
        RecordCase{"ML D- B- E- G-", {{1, 300, 1075}, {1, 300, 639}, {1, 300, 958}, {1, 300, 806}}},
        RecordCase{"ML O0 < C", {{1, 300, 18356}}}, RecordCase{"ML O6 > B", {{1, 300, 150}}},
        RecordCase{"ML O3 > C < < C", {{1, 300, c4}, {1, 300, 4554}}},
        RecordCase{"ML N1 N84 N0 N49",
                   {{1, 300, 18356}, {1, 300, 150}, {1, 300, rest}, {1, 300, c4}}},
        RecordCase{"MLN49.", {{1, 450, c4}}}, RecordCase{"T32 L64 C", {{1, 60, c4}, {0, 7, rest}}},
        RecordCase{"L+8;C", {{1, 130, c4}, {0, 18, rest}}},
        RecordCase{"T300C", {{1, 714, c4}, {0, 102, rest}}},  // tempo 44: low eight bits
        RecordCase{"T-200C", {{1, 561, c4}, {0, 79, rest}}},  // tempo 56
        RecordCase{"L 1 6 ; C", {{1, 64, c4}, {0, 9, rest}}}, RecordCase{"T00120", {}},
        RecordCase{"O--3 ML C", {{1, 300, 2281}}}),
    text_name);

struct ErrorCase {
    std::string text;
    std::vector<ToneEntry> survivors;  // records the call appended before the error
    friend void PrintTo(const ErrorCase& c, std::ostream* out) {
        *out << ::testing::PrintToString(c.text);
    }
};

class MusicErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(MusicErrors, RaiseIllegalFunctionCallKeepingWhatCameBefore) {
    ToneService tones;
    init_tones(tones);
    tones.settings.background = true;
    try {
        play_music(tones, GetParam().text);
        // FAIL returns from the test body, so the checks after the catch are skipped for a string
        // that raised nothing.
        FAIL() << GetParam().text << " raised nothing";
    } catch (const common::ProgramError& error) {
        EXPECT_EQ(error.number(), common::illegal_function_call) << GetParam().text;
    }
    EXPECT_EQ(queued_entries(tones), GetParam().survivors) << GetParam().text;
    // A call that fails does not start the player, even over the records it appended.
    EXPECT_FALSE(player_active(tones)) << GetParam().text;
}

// Many cases sit just outside a limit the record table reaches: O7 against O6, L65 against L64,
// N85 against N84, T31 against T32. T256 fails although T300 is accepted, because its low eight
// bits are 0. In the last case C and D are queued, then O7 stops the call before E.
INSTANTIATE_TEST_SUITE_P(
    Strings, MusicErrors,
    ::testing::Values(
        ErrorCase{"C-", {}}, ErrorCase{"E#", {}}, ErrorCase{"E+", {}}, ErrorCase{"F-", {}},
        ErrorCase{"B#", {}}, ErrorCase{"B+", {}}, ErrorCase{"O7", {}}, ErrorCase{"O", {}},
        ErrorCase{"OC", {}}, ErrorCase{"O-1", {}}, ErrorCase{"T31", {}}, ErrorCase{"T256", {}},
        ErrorCase{"T", {}}, ErrorCase{"L0", {}}, ErrorCase{"L65", {}}, ErrorCase{"L.", {}},
        ErrorCase{"P65", {}}, ErrorCase{"P", {}}, ErrorCase{"N85", {}}, ErrorCase{"N", {}},
        ErrorCase{"C65", {}}, ErrorCase{"M", {}}, ErrorCase{"MX", {}}, ErrorCase{"M C", {}},
        ErrorCase{"H", {}}, ErrorCase{"!", {}}, ErrorCase{";", {}}, ErrorCase{"#", {}},
        ErrorCase{std::string(1, '\0'), {}},
        // No variables exist in this program, so no variable reference can be valid.
        ErrorCase{"X", {}}, ErrorCase{"XAB", {}}, ErrorCase{"=", {}}, ErrorCase{"O=", {}},
        // Five digits with anything after them, blanks aside, is too long a number.
        ErrorCase{"T00255L64G", {}}, ErrorCase{"T00120 ;", {}}, ErrorCase{"L 1 6 ; ; C", {}},
        ErrorCase{"MLC C-", {{1, 300, c4}}},
        ErrorCase{"MLCD O7 E", {{1, 300, c4}, {1, 300, 1015}}}),
    text_name);

TEST(MusicSettingsTest, PersistBetweenCallsAndSurviveErrors) {
    ToneService tones;
    init_tones(tones);
    EXPECT_EQ(tones.settings, MusicSettings{});

    // Here the string itself selects background mode, through "mb".
    play_music(tones, "mbo4t255l64g");
    play_music(tones, "g");
    play_music(tones, "c");
    // The later calls name no octave, tempo or length, yet give records of the same length 6 in
    // octave 4.
    EXPECT_EQ(queued_entries(tones), (std::vector<ToneEntry>{{1, 6, g4}, {1, 6, g4}, {1, 6, c4}}));
    EXPECT_EQ(tones.settings, (MusicSettings{255, 64, 4, Articulation::normal, true}));

    // The commands before an error keep their effect.
    EXPECT_THROW(play_music(tones, "ms o2 t200 l8 O9"), common::ProgramError);
    // O9 is refused without touching the octave, which stays at the 2 set earlier in the string.
    // Background mode still holds from the first call.
    EXPECT_EQ(tones.settings, (MusicSettings{200, 8, 2, Articulation::staccato, true}));

    // Start-up resets them; the restart of the presenter's text never calls it.
    init_tones(tones);
    EXPECT_EQ(tones.settings, MusicSettings{});
    // The three records queued above are gone too, so init_tones clears the queue as well as the
    // settings.
    EXPECT_TRUE(queued_entries(tones).empty());
}

TEST(MusicSettingsTest, OnlyStartUpProvidesTheQueue) {
    ToneService tones;
    EXPECT_THROW(play_music(tones, "mbc"), common::ProgramError);
    init_tones(tones);
    play_music(tones, "mbc");
    // Stopping takes the queue away again: the same string that just played now raises an error,
    // and reading the entries yields an empty list.
    stop_tones(tones);
    EXPECT_THROW(play_music(tones, "mbc"), common::ProgramError);
    EXPECT_TRUE(queued_entries(tones).empty());
}

}  // namespace
}  // namespace console
