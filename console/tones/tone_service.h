#pragma once
// The tone service's record: the presenter's music settings, the ring with the player that
// plays it, and the port of the tone output. Made once at start-up (the program, the page, the
// renderer, the tests), then shared by the presenter thread and the output's tick. The presenter
// reaches it through tones.h, which works the ring through tone_ring.h; the square-wave renderer
// and the backends reach it through tone_player.h.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "console/clock.h"
#include "console/tones/tone_port.h"
#include "console/tones/tone_records.h"

namespace console {

// How full the ring is, read under the player's lock: for tests and diagnostics.
struct RingFill {
    std::size_t bytes = 0;    // in use, tone_entry_size for each record
    std::uint16_t notes = 0;  // the note records among them
};

// The ring and the player that takes its records off, one tick at a time: tone_player.cpp's own
// record, reached only through the ring's side (tone_ring.h) and the output's (tone_player.h).
struct TonePlayer;

struct ToneService {
    ToneService();
    ~ToneService();
    ToneService(const ToneService&) = delete;
    ToneService& operator=(const ToneService&) = delete;

    MusicSettings settings;   // presenter thread only
    std::uint32_t waits = 0;  // presenter thread only: the waits for the player (tone_waits)
    std::unique_ptr<TonePlayer> player;  // made with the service, ended with it
    TonePort* port = nullptr;            // set by the backend; none: waits run the tick themselves
};

}  // namespace console
