#pragma once
// PLACEHOLDER until the tone service lands: only what the text screen's byte 7 needs.
namespace console {
struct ToneService;
// Returns when no tone of the tone service is sounding.
void wait_until_silent(ToneService& tones);
}  // namespace console
