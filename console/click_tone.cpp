#include "console/click_tone.h"

namespace console {

void init_tones(ToneService&) {}
void play_music(ToneService&, std::string_view) {}
void stop_tones(ToneService&) {}
bool tones_busy(const ToneService&) { return false; }
void wait_until_silent(ToneService&) {}
void start_player(ToneService&) {}
void stop_player(ToneService&) {}
void tone_tick(ToneService&) {}
std::uint16_t output_divisor(const ToneService&) { return 0; }
std::vector<ToneEntry> queued_entries(ToneService&) { return {}; }

}  // namespace console
