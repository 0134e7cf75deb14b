#include "console/backend/sdl_audio.h"

namespace console {
namespace {

class StubOutput final : public AudioOutput {
public:
    bool has_device() const override { return false; }
    int sample_rate() const override { return 0; }
};

}  // namespace

std::unique_ptr<AudioOutput> open_audio_output(ToneService&) {
    return std::make_unique<StubOutput>();
}
std::unique_ptr<AudioOutput> open_audio_output(ToneService&, Clock&) {
    return std::make_unique<StubOutput>();
}

}  // namespace console
