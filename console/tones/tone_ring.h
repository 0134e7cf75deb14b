#pragma once
// The ring's side of the tone service: what tones.cpp does to the ring and the player on the
// presenter thread (the tick that takes the records off is tone_player.h's). Only
// tone_player.cpp takes the player's lock.

#include <vector>

#include "console/tones/tone_records.h"
#include "console/tones/tone_service.h"

namespace console {

// The ring. Its buffer is obtained and released on the presenter thread only, which may look at
// it without the lock; its fill is read from any thread.
bool has_queue_buffer(const ToneService& tones);
bool has_room(const ToneService& tones);
bool ring_empty(const ToneService& tones);
// True while at least two note records wait or at least two ticks of the sounding one are left:
// what a caller that plays in the foreground waits out. Read without the lock, on any thread.
bool tones_busy(const ToneService& tones);
// Obtains the queue buffer when there is none (error 7 when it can't be had), empties the ring
// and leaves the player idle. An output may already tick meanwhile.
void open_ring(ToneService& tones);
// Cuts the sound off, drops the waiting records and releases the buffer.
void close_ring(ToneService& tones);
// Appends a whole record in one step against the tick; false when the ring has no room.
bool append_entry(ToneService& tones, const ToneEntry& entry);
// The records waiting in the ring, oldest first, and how full it is, each read under the
// player's lock: for tests and diagnostics.
std::vector<ToneEntry> queued_entries(ToneService& tones);
RingFill ring_fill(ToneService& tones);

// Sounds the system beep for beep_ticks ticks from the next one, beside the ring's records;
// switches an idle player on for it.
void start_beep(ToneService& tones);
// True while a record of the ring sounds or waits: the beep alone is no tone of the service.
bool service_sounding(const ToneService& tones);
// Switches an idle player on; the output stays silent until the first tick takes a record.
void start_player(ToneService& tones);
// Switches the player off and empties the ring.
void stop_player(ToneService& tones);

}  // namespace console
