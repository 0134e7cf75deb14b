// PLACEHOLDER until the tone service lands.
#include "console/click_tone.h"
namespace console {
void wait_until_silent(ToneService&) {}
}  // namespace console
