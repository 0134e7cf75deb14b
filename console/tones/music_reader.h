#pragma once
// The music string language: reads one command at a time, changes the settings and turns notes
// and rests into their tone records. Pure: no ring, no player, no waiting; play_music in
// tones.cpp drives it. Presenter thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/tones/tone_records.h"

namespace console {

// The records of one note or rest: the note record and, when the split leaves one, the gap.
struct NoteRecords {
    ToneEntry note;
    std::optional<ToneEntry> gap;
};

struct MusicCursor {
    std::string_view text;
    std::size_t position = 0;
};

// Skips spaces and tabs; true when nothing is left to read.
bool music_exhausted(MusicCursor& cursor);

// Reads the next command (the caller has checked that one is left) and carries it out on the
// settings. Returns the records of a note or rest, nothing for other commands. Raises error 5 as
// the language requires; the settings keep what earlier commands did.
std::optional<NoteRecords> read_music_command(MusicSettings& settings, MusicCursor& cursor);

// Pitch in Hz of note 0 (C) to 11 (B) of octave 0-6, rounded with halves up.
std::uint32_t note_pitch(int note, int octave);

// The records of a note of pitch `pitch_hz` (0: a rest) of length 1-64 with `dots` dots.
NoteRecords note_records(const MusicSettings& settings, std::uint32_t pitch_hz, int length,
                         int dots);

}  // namespace console
