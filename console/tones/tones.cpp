#include "console/tones/tones.h"

#include "common/program_error.h"
#include "console/tones/music_reader.h"
#include "console/tones/tone_player.h"
#include "console/tones/tone_ring.h"
#include "console/tones/tone_service.h"

namespace console {
namespace {

// Until the player changes after `seen`: through the backend, or, with no backend, by running
// one step here.
void wait_for_player(ToneService& tones, std::uint32_t seen) {
    ++tones.waits;
    if (tones.port) {
        tones.port->wait_for_change(seen);
    } else {
        tone_tick(tones);
    }
}

// The state of one play_music call.
struct MusicCall {
    MusicCursor cursor;
    bool tried_note = false;  // appended, or tried to append, a note record
    bool closed_before = false;
    // A note whose record went in while its gap did not: the retry from `retry_position`
    // appends only the gap.
    bool note_appended = false;
    std::size_t retry_position = 0;
};

void close_first_time(ToneService& tones, MusicCall& call) {
    if (call.closed_before) return;
    call.closed_before = true;
    if (call.tried_note) start_player(tones);
}

// A record did not fit: wait until the player makes room, starting it when it has gone quiet.
void wait_for_room(ToneService& tones, MusicCall& call) {
    close_first_time(tones, call);
    for (;;) {
        // Read first: a record taken after this look raises the count, so the wait returns.
        const std::uint32_t seen = player_changes(tones);
        if (!tones_busy(tones)) start_player(tones);
        if (has_room(tones)) return;
        wait_for_player(tones, seen);
    }
}

void play_note(ToneService& tones, MusicCall& call, std::size_t start, const NoteRecords& note) {
    call.tried_note = true;
    const bool retrying_gap = call.note_appended && call.retry_position == start;
    call.note_appended = false;
    if (!retrying_gap && !append_entry(tones, note.note)) {
        call.cursor.position = start;
        wait_for_room(tones, call);
        return;
    }
    if (note.gap && !append_entry(tones, *note.gap)) {
        call.note_appended = true;
        call.retry_position = start;
        call.cursor.position = start;
        wait_for_room(tones, call);
    }
}

}  // namespace

void init_tones(ToneService& tones) {
    open_ring(tones);
    tones.settings = MusicSettings{};
}

void play_music(ToneService& tones, std::string_view text) {
    // Without the queue buffer (before init_tones or after stop_tones) nothing can be queued.
    if (!has_queue_buffer(tones)) common::fail(common::illegal_function_call);
    MusicCall call{{text, 0}};
    while (!music_exhausted(call.cursor)) {
        const std::size_t start = call.cursor.position;
        if (const auto note = read_music_command(tones.settings, call.cursor)) {
            play_note(tones, call, start, *note);
        }
    }
    close_first_time(tones, call);
    if (tones.settings.background) return;
    for (;;) {
        const std::uint32_t seen = player_changes(tones);
        if (!tones_busy(tones)) return;
        // Records left behind by an earlier failing call, or a player that ran dry while this
        // call was held up, would otherwise keep the counts up forever.
        if (!player_active(tones) && !ring_empty(tones)) start_player(tones);
        wait_for_player(tones, seen);
    }
}

void stop_tones(ToneService& tones) { close_ring(tones); }

std::uint32_t tone_waits(const ToneService& tones) { return tones.waits; }

void wait_until_silent(ToneService& tones) {
    for (;;) {
        const std::uint32_t seen = player_changes(tones);
        if (!service_sounding(tones)) return;
        wait_for_player(tones, seen);
    }
}

void sound_beep(ToneService& tones) {
    if (!has_queue_buffer(tones)) return;
    start_beep(tones);
}

}  // namespace console
