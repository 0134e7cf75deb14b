/*
 * Reads a music string one command at a time and turns notes and rests into records of ticks and a
 * clock divisor. The caller asks music_exhausted first and then calls read_music_command, which
 * takes the command letter, its number and its dots from the cursor. Commands that only change
 * settings return nothing, and their effect stays in `settings` for the notes that follow, even if
 * a later command raises an error.
 */
#include "console/tones/music_reader.h"

#include <algorithm>
#include <array>

#include "common/program_error.h"

namespace console {
namespace {

// Octave 6, C to B, in Hz; the lower octaves halve these.
constexpr std::array<std::uint32_t, 12> top_octave_pitch = {4186, 4435, 4699, 4978, 5274, 5588,
                                                            5920, 6272, 6645, 7040, 7459, 7902};
constexpr int top_octave = 6;
constexpr int notes_per_octave = 12;
constexpr std::uint32_t duration_constant = 96'000;
constexpr std::uint32_t max_ticks = 0xFFFF;
constexpr int max_digits = 5;
constexpr int max_length = 64;
constexpr int min_tempo = 32;
constexpr int max_note_number = 84;

// Letters A-G to their note numbers within an octave.
constexpr std::array<int, 7> letter_note = {9, 11, 0, 2, 4, 5, 7};

[[noreturn]] void illegal() { common::fail(common::illegal_function_call); }

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// The next character after blanks, not taken; 0 when none is left (a NUL byte in the string is
// no command either, so it ends up raising error 5 through the command table all the same).
std::optional<char> peek(MusicCursor& cursor) {
    // Blanks are passed for good although the character itself is not taken, so a blank may stand
    // between any two characters of a command.
    while (cursor.position < cursor.text.size() && is_blank(cursor.text[cursor.position])) {
        ++cursor.position;
    }
    if (cursor.position >= cursor.text.size()) return std::nullopt;
    return upper(cursor.text[cursor.position]);
}

char take(MusicCursor& cursor) {
    // There has to be a character left: the optional is read unchecked, which is why
    // music_exhausted comes before read_music_command.
    const char c = *peek(cursor);
    ++cursor.position;
    return c;
}

// Up to five digits after blanks, then a ";" of its own is consumed. Five digits with anything
// left behind them is too long a number. Only the low eight bits of the value count.
int read_digits(MusicCursor& cursor, bool negative) {
    long value = 0;
    int digits = 0;
    // As peek skips blanks, `1 2` reads as 12. With no digit at all the value stays 0.
    for (auto c = peek(cursor); c && is_digit(*c) && digits < max_digits; c = peek(cursor)) {
        value = value * 10 + (*c - '0');
        ++digits;
        ++cursor.position;
    }
    const auto after = peek(cursor);
    // This comes before the `;` is looked at, so `12345;` fails too.
    if (digits == max_digits && after) illegal();
    if (after == ';') ++cursor.position;
    if (negative) value = -value;
    // The result lies within 0-255, which the callers' range checks build on: 300 gives 44, 256
    // gives 0 and -1 gives 255.
    return static_cast<int>(static_cast<std::uint8_t>(value & 0xFF));
}

// A command's number: none when a letter or nothing follows; otherwise signs and digits.
std::optional<int> read_number(MusicCursor& cursor) {
    auto c = peek(cursor);
    // Anything else counts as a number even without digits: `O;` sets octave 0.
    if (!c || is_letter(*c)) return std::nullopt;
    bool negative = false;
    for (; c && (*c == '+' || *c == '-'); c = peek(cursor)) {
        // Each minus flips the sign, so `--5` is 5.
        if (*c == '-') negative = !negative;
        ++cursor.position;
    }
    return read_digits(cursor, negative);
}

int required_number(MusicCursor& cursor) {
    const auto number = read_number(cursor);
    if (!number) illegal();
    return *number;
}

int read_dots(MusicCursor& cursor) {
    int dots = 0;
    for (auto c = peek(cursor); c == '.'; c = peek(cursor)) {
        ++dots;
        ++cursor.position;
    }
    return dots;
}

int check_length(int length) {
    if (length > max_length) illegal();
    return length;
}

NoteRecords read_note(MusicSettings& settings, MusicCursor& cursor, char letter) {
    int note = letter_note[letter - 'A'];
    const auto suffix = peek(cursor);
    if (suffix == '#' || suffix == '+') {
        // With no sharp on E or B and no flat on C or F, the note stays within 0-11, the range of
        // the pitch table.
        if (letter == 'E' || letter == 'B') illegal();
        ++note;
        ++cursor.position;
    } else if (suffix == '-') {
        if (letter == 'C' || letter == 'F') illegal();
        --note;
        ++cursor.position;
    }
    int length = 0;
    if (const auto c = peek(cursor); c && is_digit(*c))
        length = check_length(read_digits(cursor, false));
    // Zero stands for the length set by L, whether no digits were given or they came to 0.
    if (length == 0) length = settings.note_length;
    const int dots = read_dots(cursor);
    return note_records(settings, note_pitch(note, settings.octave), length, dots);
}

}  // namespace

// Also passes trailing blanks, so they are not mistaken for a command.
bool music_exhausted(MusicCursor& cursor) { return !peek(cursor); }

std::uint32_t note_pitch(int note, int octave) {
    const int shift = top_octave - octave;
    const std::uint32_t base = top_octave_pitch[static_cast<std::size_t>(note)];
    if (shift == 0) return base;
    // Adding half the divisor rounds to the nearest Hz: C in octave 2 is (4186 + 8) >> 4 = 262,
    // where plain shifting gives 261. Octave 6 returns earlier because its shift of 0 would make
    // the inner shift negative.
    return (base + (1u << (shift - 1))) >> shift;
}

NoteRecords note_records(const MusicSettings& settings, std::uint32_t pitch_hz, int length,
                         int dots) {
    // `length` must not be 0. The callers see to it: a note falls back on the set length, P
    // returns early and L refuses 0. Tempo 120 and length 4 give 200 units.
    std::uint32_t units =
        duration_constant / (std::uint32_t{settings.tempo} * static_cast<std::uint32_t>(length));
    // Each dot adds half of the part before: 200 units with two dots become 200 + 100 + 50 = 350.
    // The loop ends once a part halves to 0, however many dots remain.
    for (std::uint32_t part = units; dots > 0 && part > 0; --dots) {
        part /= 2;
        units += part;
    }
    std::uint32_t sounding = units;
    std::uint32_t gap = 0;
    // Only a sounding note is split. A rest is one silent record of full length, whatever the
    // articulation.
    if (pitch_hz > 0) {
        switch (settings.articulation) {
            case Articulation::normal:
                // With 200 units the note sounds for 175 and the gap lasts 25. Both divisions
                // round down, so the sum can fall short of `units`.
                sounding = units * 7 / 8;
                gap = units / 8;
                break;
            case Articulation::staccato:
                sounding = units * 3 / 4;
                gap = units / 4;
                break;
            case Articulation::legato:
                break;
        }
        sounding = std::max<std::uint32_t>(sounding, 1);
    }
    const auto ticks = [](std::uint32_t u) {
        // One and a half ticks a unit, rounded down and capped to fit 16 bits: 175 units make 262
        // ticks.
        return static_cast<std::uint16_t>(std::min(u + u / 2, max_ticks));
    };
    NoteRecords records;
    records.note = {
        1, ticks(sounding),
        pitch_hz > 0 ? static_cast<std::uint16_t>(tone_clock_hz / pitch_hz) : silent_divisor};
    if (gap > 0) records.gap = ToneEntry{0, ticks(gap), silent_divisor};
    return records;
}

std::optional<NoteRecords> read_music_command(MusicSettings& settings, MusicCursor& cursor) {
    const char command = take(cursor);
    switch (command) {
        case 'A':
        case 'B':
        case 'C':
        case 'D':
        case 'E':
        case 'F':
        case 'G':
            return read_note(settings, cursor, command);
        case 'N': {
            const int number = required_number(cursor);
            if (number > max_note_number) illegal();
            // Dots are read before the zero case, as a rest takes them too.
            const int dots = read_dots(cursor);
            if (number == 0) return note_records(settings, 0, settings.note_length, dots);
            // Numbers count from 1 at the lowest C: 84 gives note 11 of octave 6, the last one in
            // the table.
            const int note = (number - 1) % notes_per_octave;
            const int octave = (number - 1) / notes_per_octave;
            return note_records(settings, note_pitch(note, octave), settings.note_length, dots);
        }
        case 'O': {
            const int number = required_number(cursor);
            if (number > top_octave) illegal();
            settings.octave = static_cast<std::uint8_t>(number);
            return std::nullopt;
        }
        case '<':
            // At either end the octave simply stays, while O raises an error for a number out of
            // range.
            if (settings.octave > 0) --settings.octave;
            return std::nullopt;
        case '>':
            if (settings.octave < top_octave) ++settings.octave;
            return std::nullopt;
        case 'L': {
            const int number = required_number(cursor);
            // Refused because the stored length is later a divisor.
            if (number == 0) illegal();
            settings.note_length = static_cast<std::uint8_t>(check_length(number));
            return std::nullopt;
        }
        case 'T': {
            const int number = required_number(cursor);
            // Only the lower bound needs a test; read_digits already keeps the number at 255 or
            // less.
            if (number < min_tempo) illegal();
            settings.tempo = static_cast<std::uint8_t>(number);
            return std::nullopt;
        }
        case 'P': {
            const int number = check_length(required_number(cursor));
            // Read even for `P0`, which plays nothing: a dot left behind would be taken as the
            // next command and raise an error.
            const int dots = read_dots(cursor);
            if (number == 0) return std::nullopt;
            return note_records(settings, 0, number, dots);
        }
        case 'M': {
            const auto mode = peek(cursor);
            if (!mode) illegal();
            switch (*mode) {
                case 'N':
                    settings.articulation = Articulation::normal;
                    break;
                case 'L':
                    settings.articulation = Articulation::legato;
                    break;
                case 'S':
                    settings.articulation = Articulation::staccato;
                    break;
                case 'F':
                    settings.background = false;
                    break;
                case 'B':
                    settings.background = true;
                    break;
                default:
                    illegal();
            }
            // The mode letter was only peeked at and is taken here; without this step it would be
            // read as a command of its own.
            ++cursor.position;
            return std::nullopt;
        }
        // "X" (play a string variable) and "=" (a numeric variable as the number) need a
        // reference to a program variable. This program has no variables, so every such
        // reference is malformed: both raise error 5 like any other unknown command.
        default:
            illegal();
    }
}

}  // namespace console
