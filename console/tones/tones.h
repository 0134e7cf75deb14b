#pragma once
// The tone service as the presenter uses it: music strings become tone records in a small ring,
// which the tone output plays on its own tick (tone_player.h is that side). The calls run on
// the presenter thread.

#include <cstdint>
#include <string_view>

namespace console {

struct ToneService;

// Start-up step: obtains the queue buffer (error 7 when it can't be had), empties the ring,
// leaves the player idle and sets the settings to their defaults.
void init_tones(ToneService& tones);
// Reads a music string, appends its records and starts the player; errors 5, 7 and 13.
void play_music(ToneService& tones, std::string_view text);
// Shutdown step: cuts the sound off, drops waiting records, releases the buffer.
void stop_tones(ToneService& tones);
// Raised each time play_music or wait_until_silent waits for the player (for room in the ring,
// for silence): a caller that keeps a pace starts it afresh after such a wait.
std::uint32_t tone_waits(const ToneService& tones);
// Returns when no tone of the service is sounding: no record waits in the ring or sounds (byte
// 7). The beep is none of them.
void wait_until_silent(ToneService& tones);
// The system beep of byte 7 on the desktop: one short tone through the tone output, beside the
// ring: none of its records or counts, so nothing waits for it, and a beep while one sounds
// starts it afresh. Nothing when the queue buffer is gone.
void sound_beep(ToneService& tones);

}  // namespace console
