#pragma once
// The presenter's lasting records and its entry: start-up, the page loop, the error routing and
// the orderly end. Runs on the presenter thread, a plain sequential program over the console
// and the text reader.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/clock.h"
#include "console/font.h"
#include "console/keys/key_queue.h"
#include "console/screen/text_screen.h"
#include "console/terminal_port.h"
#include "presenter/screen_texts.h"
#include "text_source/text_reader.h"

namespace console {
struct ToneService;
}

namespace presenter {

struct TextChoice;

// The two values the program gives sound_on; any value but clicks_on_value means off.
inline constexpr float clicks_on_value = 1.0f;
inline constexpr float clicks_off_value = 0.0f;

// Single-precision, as the program keeps them.
struct PresenterState {
    float speed = 0;                    // 50-2560; 300 after start-up
    float sound_on = clicks_off_value;  // clicks_on_value: clicks on; anything else: off
    float page = 0;                     // the page number shown in the header
    float previous_speed = 0;           // the speed at the typist's last gauge check
};

inline bool clicks_are_on(const PresenterState& state) { return state.sound_on == clicks_on_value; }

// The speed and click state the start-up sets; the program always starts at 300 without clicks,
// the renderer as its options say.
struct StartState {
    float speed = 300;
    float sound_on = clicks_off_value;
};

// The section numbers the fatal report names ("in line 5"): which stretch of the program was
// running when the error came.
enum ReportSection : int {
    start_up_section = 0,          // the start-up, up to restart_point
    restart_section = 1,           // restart_point, up to the page loop
    page_loop_section = 5,         // the page loop, and type_line up to its finishing print
    end_of_text_section = 7,       // on_end_of_text
    finish_and_pause_section = 9,  // type_line's finishing print, and pause
    file_missing_section = 164,    // on_file_missing
};

enum class Handler { none, on_file_missing, on_end_of_text };

// Hears every key result the presenter takes, at its moment on the presenter's clock: the
// recording of a live talk (key_recording.h). Presenter thread.
class KeyLog {
public:
    virtual ~KeyLog() = default;
    // The screen is open and the talk begins; again after a text is chosen.
    virtual void talk_started() {}
    virtual void key_taken(std::string_view key, console::Nanoseconds at) = 0;
    // The presenter looked for a key at `at` (and took it, if any, just before): every key it
    // takes up to `at` is known. A follower that replays the keys may go on to there.
    virtual void keys_known_until(console::Nanoseconds /*at*/) {}
};

struct ErrorTrap {
    Handler active_handler = Handler::none;
    bool in_handler = false;
    int error_number = 0;
};

// Hears where each page and the typing of each line start, on the presenter's clock: the
// captions of a rendered talk. Presenter thread.
class TypingLog {
public:
    virtual ~TypingLog() = default;
    virtual void page_started(console::Nanoseconds at) = 0;
    // `line`: the glyphs the line shows, one per cell (console/font.h).
    virtual void line_started(std::span<const console::GlyphIndex> line,
                              console::Nanoseconds at) = 0;
};

// Hears where the presenter is, for the speaker's view (speaker_view.h): each page's start,
// each character typed, the page standing at its prompt, the end of the text. Presenter thread.
class SpeakerLog {
public:
    virtual ~SpeakerLog() = default;
    virtual void page_started(int page, float speed) = 0;
    // `typed` glyphs of the line at text row `row` are typed, at `speed`.
    virtual void typing(int row, std::size_t typed, float speed) = 0;
    virtual void page_done() = 0;
    // The text ended on `page`: it is the last.
    virtual void text_ended(int page) = 0;
};

// The pages of a person's presentation, for its controls (controls.h): which pages have been
// presented, which is the last, and where a key asked to go. The classic run leaves `enabled`
// false, and its keys keep their five old meanings alone.
struct PageBook {
    bool enabled = false;
    std::vector<bool> presented;  // presented[n - 1]: page n has stood at its prompt
    int last_page = 0;            // the page the text ends on; 0 while not known
    bool whole = false;           // the page on screen is shown whole, not typed
    bool next_whole = false;      // the page turned to is shown whole, presented or not
    int target = 0;               // the page a turn goes to
    int start_page = 1;           // where the first start begins (--start-page)
    std::string number;           // the digits typed at this prompt
    // Typing is held (black screen, pause): the clocks' waits are no prompt.
    bool holding = false;
};

// Everything the presenter works on, for the whole run.
struct Presenter {
    PresenterState state;
    StartState start;
    ErrorTrap trap;
    int section = start_up_section;  // the ReportSection of the step running now

    console::TextScreen& screen;
    console::KeyQueue& keys;
    console::ToneService& tones;
    console::Clock& clock;
    console::TerminalPort& terminal;
    // A decoded text comes as the screen's bytes already, and the reader says so
    // (text_source::reads_screen_bytes); the classic teksti.txt has its six Latin-1 letters
    // converted by the typist.
    text_source::TextReader& reader;
    KeyLog* key_log = nullptr;        // none: the keys are not written down
    TypingLog* typing_log = nullptr;  // none: nobody follows the lines
    SpeakerLog* speaker = nullptr;    // none: no speaker's view

    // The running deadline of the delay units, so printing between units does not stretch the
    // pace (delay.cpp). None before the first unit.
    bool pace_started = false;
    console::Nanoseconds pace_deadline{0};
    // The tone service's wait count at the last unit: a wait since (for room in the ring, for
    // silence) ends the running pace, like a wait for a key.
    std::uint32_t tone_waits_seen = 0;

    // Where a text chosen while the program runs comes from (presenter/text_choice.h); none: no
    // text can be chosen.
    TextChoice* choice = nullptr;

    PageBook book;

    // Each line shown whole at its first delay unit, its other units passing as if typed: the
    // page, for a reader who asks for reduced motion. The desktop and the renderer never set it.
    bool whole_lines = false;
    // Right-to-left lines shown as written, as the page shows them (it has no FriBidi): set by
    // the tool that draws the page's pictures natively.
    bool written_order = false;

    // The header's, the prompts' and the messages' texts: the classic ones unless the run
    // was given its own title, author or language (presenter/run_texts.h).
    ScreenTexts texts;
};

// A presenter as it is at program start, working on the given records.
inline Presenter make_presenter(console::TextScreen& screen, console::KeyQueue& keys,
                                console::ToneService& tones, console::Clock& clock,
                                console::TerminalPort& terminal, text_source::TextReader& reader) {
    return Presenter{.state = {},
                     .start = {},
                     .trap = {},
                     .section = start_up_section,
                     .screen = screen,
                     .keys = keys,
                     .tones = tones,
                     .clock = clock,
                     .terminal = terminal,
                     .reader = reader,
                     .key_log = nullptr,
                     .typing_log = nullptr,
                     .speaker = nullptr,
                     .pace_started = false,
                     .pace_deadline = {},
                     .tone_waits_seen = 0,
                     .choice = nullptr,
                     .book = {},
                     .whole_lines = false,
                     .written_order = false,
                     .texts = {}};
}

// A single-precision value as an integer argument of a console call: to nearest, halves to even.
inline int to_console_int(float value) { return static_cast<int>(std::nearbyint(value)); }

// The whole program from the services' start-up to its end; returns the exit status after the
// shutdown steps (file closed, tones stopped, screen given back): 0 for an orderly end, 1 when
// the file-missing screen's key or the fatal end ended it.
int run_presenter(Presenter& presenter);

}  // namespace presenter
